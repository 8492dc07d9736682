#include "support/TestEngine.h"

#include <atomic>
#include <random>
#include <unistd.h>

namespace trovanix::testing {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("trovanix-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestEngine::TestEngine(EngineOptions options) {
    if (options.dataDir.empty()) options.dataDir = dir.path() / "data";
    std::filesystem::create_directories(options.dataDir);
    engine = std::make_unique<Engine>(std::move(options));
    engine->log().addSink(logSink);
}

}  // namespace trovanix::testing
