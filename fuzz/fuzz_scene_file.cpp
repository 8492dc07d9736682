// Feeds arbitrary text to the scene loader as a scene file (templates come from the game's data/
// folder). Besides crashes, sanitizer reports, stack overflows and runaway memory it checks that a
// refused file says which file it is, and that a loaded scene can run a frame and be unloaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"

using namespace trovanix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    EngineOptions options;  // no data folder: nothing is written
    Engine engine(options);
    engine.log().setMinimumLevel(LogLevel::Error);
    engine.registerSceneBuilder("fuzz", [&](Scene& s) { SceneFileLoader(engine).loadText(s, text, "fuzz.json"); });
    try {
        engine.LoadScene("fuzz");
    } catch (const SceneLoadError& e) {
        if (std::string_view(e.what()).rfind("fuzz.json", 0) != 0) __builtin_trap();
        return 0;
    }
    engine.Step(0.02);
    engine.Quit();
    return 0;
}
