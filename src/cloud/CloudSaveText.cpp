/*
 * Describes a caught exception for the log by asking the C++ runtime for the name of its dynamic
 * type and appending its message.
 */
#include "cloud/CloudSaveText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace trovanix {

std::string DescribeException(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // If demangling fails, the raw type name is used, so the description still has a type.
    const std::string type = status == 0 && demangled ? demangled.get() : mangled;
    return type + ": " + e.what();
}

}  // namespace trovanix
