/*
 * Makes a private temporary folder for each test and starts an engine on a data folder inside it,
 * with the log captured from then on.
 */
#include "support/TestEngine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace trovanix::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovanix-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from '" + pattern + "': " + std::strerror(errno));
    // mkdtemp has replaced the X's in place, so `pattern` now holds the real name.
    root_ = pattern;
    path_ = root_ / "dir";
    std::filesystem::create_directory(path_);
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

TestEngine::TestEngine(EngineOptions options) {
    if (options.dataDir.empty()) options.dataDir = dir.path() / "data";
    std::filesystem::create_directories(options.dataDir);
    engine = std::make_unique<Engine>(std::move(options));
    engine->log().addSink(logSink);
}

}  // namespace trovanix::testing
