#pragma once
// A fresh engine per test with a capturing log and a temporary data folder.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/Engine.h"

namespace trovanix::testing {

// A folder of its own under the system's temporary directory, removed with the object. The engine
// also writes beside a data folder (the legacy save "<folder>.dat", the cloud slots
// "<folder>-cloud"), so path() sits inside a private parent made with a name never used before:
// those neighbours go with the parent, and no later test finds them beside a folder of its own.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

struct TestEngine {
    TempDir dir;
    std::shared_ptr<CapturingSink> logSink = std::make_shared<CapturingSink>();
    std::unique_ptr<Engine> engine;

    explicit TestEngine(EngineOptions options = {});
    Engine* operator->() { return engine.get(); }
    Engine& operator*() { return *engine; }
};

}  // namespace trovanix::testing
