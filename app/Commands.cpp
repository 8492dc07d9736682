#include "Commands.h"

#include <iostream>

#include "core/AppStart.h"
#include "menu/mainMenuManager.h"
#include "core/LevelIds.h"
#include "platform/scene/SceneFile.h"

namespace trovanix::app {

// UsageError is caught first because it is a std::exception too: in the other order bad input
// would return 1 instead of 2.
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

void resolveLevel(const std::string& text, const std::filesystem::path& content, std::string& scene, int& id) {
    std::string error;
    const std::optional<LevelChoice> level = ResolveLevel(text, content, error);
    if (!level) throw UsageError(error);
    // Assigned only after the check, so a refused level leaves the caller's scene and id as they
    // were.
    scene = level->scene;
    id = level->id;
}

int runBoot(AppContext& context) {
    auto engine = context.makeEngine();
    // A start or menu scene that cannot be loaded ends the boot with its one line below.
    engine->setSceneLoadErrorsLogged(false);
    engine->LoadScene("start");
    // The start scene hands over to the menu after its first frame; the menu syncs with the cloud
    // behind its loading screen, then starts the tutorial (first start) or opens its screen.
    const bool reached = engine->AdvanceUntil([&] { return engine->IsSceneLoaded(kMainMenuScene); }, 5.0);
    if (!reached) {
        const std::string why = engine->lastSceneLoadError();
        throw std::runtime_error("the main menu was not reached" + (why.empty() ? std::string() : ": " + why));
    }
    engine->setSceneLoadErrorsLogged(true);
    mainMenuManager* menu = nullptr;
    const auto settled = [&] {
        menu = engine->FindObjectOfType<mainMenuManager>();
        if (!menu) return engine->activeSceneName() != kMainMenuScene;  // the tutorial took over
        const MenuStartFlow& flow = menu->startFlow();
        return flow.menuFlowStarted() || (flow.tutorialStarted() && !flow.tutorialMissing() &&
                                          engine->activeSceneName() != kMainMenuScene);
    };
    if (!engine->AdvanceUntil(settled, 30.0)) throw std::runtime_error("the menu did not finish its start");
    std::cout << "Reached " << kMainMenuScene << " (data folder " << context.dataDir().string() << ")\n";
    bool syncFailed = false;
    if (menu) {
        const auto& sync = menu->cloud().startupResult();
        const std::string& error = menu->cloud().startupError();
        if (!error.empty()) std::cout << "Start-up sync error: " << error << '\n';
        std::cout << "Start-up sync: " << (sync ? sync->ToString() : error.empty() ? std::string("none") : "failed") << '\n';
        // A transfer that was tried and failed (not a cloud that is out of reach, which keeps the
        // local save as the game does) fails the boot.
        syncFailed = (sync && sync->Action == CloudSyncAction::Failed) || (!sync && !error.empty());
        if (menu->startFlow().tutorialMissing())
            std::cout << "First start: the tutorial level \"" << kTutorialScene << "\" is not in the content; the menu opened instead\n";
        if (menu->review().prompting()) std::cout << "Opened the review prompt over the home screen\n";
        else std::cout << "Opened " << menu->screens().currentScreenName() << '\n';
    } else {
        std::cout << "First start: opened the tutorial level \"" << engine->activeSceneName() << "\"\n";
    }
    // The menu's first moments (the bars' count-up) before the app is closed.
    engine->Advance(0.1);
    engine->Quit();
    if (const auto unsaved = unsavedProgress(*engine)) throw std::runtime_error(*unsaved);
    return syncFailed ? 1 : 0;
}

void addCommands(CLI::App& program, AppContext& context, int& status) {
    addSaveCommands(program, context, status);
    addCloudCommands(program, context, status);
    addPlayCommands(program, context, status);
    addLevelCommands(program, context, status);
    addLevelList(program, context, status);
    addAgentCommands(program, context, status);
    addUiCommands(program, context, status);
}

}  // namespace trovanix::app
