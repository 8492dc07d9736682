#pragma once
// The player's side of the cloud save in the menu: the start-up synchronisation behind the loading
// screen, the settings screen's sync, save and load buttons with their busy line, toast and load
// confirmation, and the availability notice.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/CloudSyncResult.h"
#include "menu/MenuPart.h"
#include "platform/time/Routine.h"

namespace trovanix {

class CloudSaveManager;
class Label;

class MenuCloud : public MenuPart {
public:
    // ---- Scene fields --------------------------------------------------------------------
    Label* SyncingLabelOnLoadingScreen = nullptr;
    Label* _cloudBusyLabel = nullptr;
    GameObject* _cloudToast = nullptr;
    Label* _cloudToastLabel = nullptr;
    GameObject* _loadConfirmationPopup = nullptr;
    std::vector<GameObject*> _syncReadyButtons;
    std::vector<GameObject*> _syncNotReadyButtons;
    GameObject* cloudWarningPanel = nullptr;
    Label* cloudWarningText = nullptr;

    static void describeFields(FieldTable<MenuCloud>& fields);
    static void describeHandlers(PartHandlerTable<MenuCloud>& handlers);

    // ---- Start-up ------------------------------------------------------------------------
    // Syncs once per launch behind the loading screen, then calls `done` with whether the
    // tutorial goes first (the profile was created on this start and no cloud save replaced it).
    Routine ResolveAdroidStartupFlow(std::function<void(bool goToTutorial)> done);
    const std::optional<CloudSyncResult>& startupResult() const { return startupResult_; }
    // The error the start-up sync reported on the way, if any.
    const std::string& startupError() const { return startupError_; }

    // ---- Handlers ------------------------------------------------------------------------
    void OnSyncButtonPressed();
    void OnSaveToCloudButtonPressed();
    void OnLoadFromCloudButtonPressed();
    void OnLoadFromCloud_Yes();
    void OnLoadFromCloud_No();
    void RefreshCloudUI();

    // ---- Display -------------------------------------------------------------------------
    void ShowCloudBusy(const std::string& text);
    void HideCloudBusy();
    void ShowCloudError(const std::string& text);
    void ShowCloudToast(const std::string& text);
    void HideCloudToast();
    void ShowCloudConfirmLoadPopup();
    void HideCloudConfirmLoadPopup();
    void SetSyncButtonActive(bool active);
    void RefreshUiAfterCloudAction(bool dataChanged);

private:
    // A save to or a load from the cloud slot: sign in, then the transfer; the busy label while it
    // runs, the done toast or the error after.
    using Transfer = void (CloudSaveManager::*)(std::function<void()>, std::function<void(const std::string&)>);
    void signInAndTransfer(const char* busyKey, Transfer transfer, const char* doneKey, bool dataChanged);
    CloudSaveManager* cloud() const;
    std::string text(const char* key) const;
    // Callbacks of the cloud manager may arrive after the menu scene was unloaded: they hold this
    // weakly and do nothing once it is gone.
    std::weak_ptr<int> alive() const { return life_; }
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::optional<CloudSyncResult> startupResult_;
    std::string startupError_;
};

}  // namespace trovanix
