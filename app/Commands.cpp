#include "Commands.h"

#include <iostream>

#include "core/AppStart.h"
#include "platform/scene/SceneFile.h"

namespace trovanix::app {

int guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const UsageError& e) {
        std::cerr << "trovanix: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "trovanix: " << e.what() << '\n';
        return 1;
    }
}

int runBoot(AppContext& context) {
    auto engine = context.makeEngine();
    engine->LoadScene("start");
    // The start scene hands over to the menu after its first frame.
    const bool reached = engine->AdvanceUntil([&] { return engine->IsSceneLoaded(kMainMenuScene); }, 5.0);
    if (!reached) {
        const std::string why = engine->lastSceneLoadError();
        throw std::runtime_error("the main menu was not reached" + (why.empty() ? std::string() : ": " + why));
    }
    engine->Advance(0.1);
    std::cout << "Reached " << kMainMenuScene << " (data folder " << context.dataDir().string() << ")\n";
    engine->Quit();
    if (const auto unsaved = unsavedProgress(*engine)) throw std::runtime_error(*unsaved);
    return 0;
}

void addCommands(CLI::App& program, AppContext& context, int& status) {
    addSaveCommands(program, context, status);
    addCloudCommands(program, context, status);
    addPlayCommands(program, context, status);
    addLevelCommands(program, context, status);
}

}  // namespace trovanix::app
