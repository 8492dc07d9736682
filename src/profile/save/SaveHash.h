#pragma once
// SHA-256 through OpenSSL's libcrypto, as lower-case hexadecimal text.

#include <string>
#include <string_view>

namespace trovanix {

// 64 lower-case hex digits of SHA-256 over the bytes of `text` (UTF-8 as stored).
std::string ComputeHash(std::string_view text);

}  // namespace trovanix
