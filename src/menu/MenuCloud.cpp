/*
 * Runs the cloud save from the menu: one sync at start-up, and the sync, save and load buttons
 * later on. Button actions share one path: the busy line goes up, a request goes to the
 * CloudSaveManager, and its callbacks take the line down and show a toast or an error. Save and
 * load also sign in first through signInAndTransfer. When a cloud action brought new data into the
 * local profile, the rest of the menu is refreshed from it through the start flow.
 */
#include "menu/MenuCloud.h"

#include <memory>

#include "cloud/CloudSaveManager.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {
// Null labels are skipped, so a scene without the widget still runs the flow. Setting a text also
// makes the label's object visible, so hiding it again is the caller's job.
void setLabel(Label* label, const std::string& text) {
    if (!label) return;
    label->SetText(text);
    show(&label->gameObject(), true);
}
}  // namespace

void MenuCloud::describeFields(FieldTable<MenuCloud>& f) {
    f.add("SyncingLabelOnLoadingScreen", &MenuCloud::SyncingLabelOnLoadingScreen);
    f.add("_cloudBusyLabel", &MenuCloud::_cloudBusyLabel);
    f.add("_cloudToast", &MenuCloud::_cloudToast);
    f.add("_cloudToastLabel", &MenuCloud::_cloudToastLabel);
    f.add("_loadConfirmationPopup", &MenuCloud::_loadConfirmationPopup);
    f.add("_syncReadyButtons", &MenuCloud::_syncReadyButtons);
    f.add("_syncNotReadyButtons", &MenuCloud::_syncNotReadyButtons);
    f.add("cloudWarningPanel", &MenuCloud::cloudWarningPanel);
    f.add("cloudWarningText", &MenuCloud::cloudWarningText);
}

void MenuCloud::describeHandlers(PartHandlerTable<MenuCloud>& h) {
    h.add("OnSyncButtonPressed", &MenuCloud::OnSyncButtonPressed);
    h.add("OnSaveToCloudButtonPressed", &MenuCloud::OnSaveToCloudButtonPressed);
    h.add("OnLoadFromCloudButtonPressed", &MenuCloud::OnLoadFromCloudButtonPressed);
    h.add("OnLoadFromCloud_Yes", &MenuCloud::OnLoadFromCloud_Yes);
    h.add("OnLoadFromCloud_No", &MenuCloud::OnLoadFromCloud_No);
    h.add("RefreshCloudUI", &MenuCloud::RefreshCloudUI);
    h.add("HideCloudToast", &MenuCloud::HideCloudToast);
}

// Looked up anew on each call and null when the engine has no instance, so each caller needs a
// branch for having no manager.
CloudSaveManager* MenuCloud::cloud() const {
    return CloudSaveManager::HasInstance(engine()) ? CloudSaveManager::Instance(engine()) : nullptr;
}

std::string MenuCloud::text(const char* key) const { return Localization::of(engine()).Get(key); }

// ---- Start-up -------------------------------------------------------------------------------

Routine MenuCloud::ResolveAdroidStartupFlow(std::function<void(bool goToTutorial)> done) {
    Log& log = engine().log();
    log.info("Startup sync START");  // a step of every start, nothing to act on
    setLabel(SyncingLabelOnLoadingScreen, text("Cloud_Syncing"));
    // Shared with the callbacks: they may arrive after this routine was stopped.
    struct Wait {
        // Polled once a frame by the loop below. If a callback has already run inside the call, or
        // there is no manager, the loop ends without waiting a frame.
        bool ended = false;
        std::optional<CloudSyncResult> result;
        std::string error;
    };
    auto wait = std::make_shared<Wait>();
    if (CloudSaveManager* manager = cloud()) {
        // A failed sync reports its error and then its result: both are kept.
        manager->TryStartupSyncOnce(
            [wait](const CloudSyncResult& r) {
                // The first result wins; a later one changes nothing.
                if (wait->result) return;
                wait->result = r;
                wait->ended = true;
            },
            [wait, &log](const std::string& error) {
                log.warning("Startup sync issue: " + error);
                // Each error is logged, but only the first is kept for startupError().
                if (wait->error.empty()) wait->error = error;
                // An error alone also ends the wait, so the loading screen is not held when no
                // result follows. The result then stays empty and is logged as "null".
                wait->ended = true;
            });
    } else {
        wait->ended = true;
    }
    while (!wait->ended) co_await trovanix::Wait::nextFrame();
    // Stored before `done` runs, so that the callback can already read startupResult() and
    // startupError().
    startupResult_ = wait->result;
    startupError_ = wait->error;
    log.info("ResolveStartupFlow result: " + (wait->result ? wait->result->ToString() : std::string("null")));
    PlayerDataManager* p = profile();
    // Read after the wait, because the sync can replace the profile and with it this flag. Without
    // a profile it is false, which is why the branch below can use `p` unchecked.
    const bool tutorial = p && p->_justCreatedFirstSave;
    log.info(std::string("_GoToTutorialFirst = ") + (tutorial ? "True" : "False"));
    show(SyncingLabelOnLoadingScreen ? &SyncingLabelOnLoadingScreen->gameObject() : nullptr, false);
    if (tutorial) p->RemoveJustCreatedSaveFlag();
    // Comes last: by now the syncing label is hidden and the flag is cleared, so whatever `done`
    // starts sees the finished state.
    done(tutorial);
}

// ---- Buttons --------------------------------------------------------------------------------

void MenuCloud::OnSyncButtonPressed() {
    ShowCloudBusy(text("Cloud_Syncing"));
    CloudSaveManager* manager = cloud();
    if (!manager) {
        // The error is shown on the same label as the busy text, so hiding has to come first; the
        // other way round the error would vanish at once.
        HideCloudBusy();
        ShowCloudError(text("Cloud_SyncFailed"));
        return;
    }
    manager->InitializeAuthenticateAndSync(
        [this, life = alive()](const CloudSyncResult& r) {
            if (life.expired()) return;
            HideCloudBusy();
            engine().log().info("SYNC UI RESULT: action=" + std::string(toString(r.Action)) + " message=" + r.Message);
            // A failure that kept the local save is still a failure: not "up to date" (the error
            // itself came through the error callback).
            if (!r.Success) {
                ShowCloudToast(text("Cloud_SyncFailed"));
                return;
            }
            switch (r.Action) {
                // These outcomes pass false: the buttons come back, but the menu is not rebuilt
                // from the profile.
                case CloudSyncAction::None:
                case CloudSyncAction::KeptLocal:
                case CloudSyncAction::KeptCloud:
                    ShowCloudToast(text("Cloud_ProgressUpToDate"));
                    RefreshUiAfterCloudAction(false);
                    break;
                case CloudSyncAction::UploadedLocalToCloud:
                    ShowCloudToast(text("Cloud_ProgressSaved"));
                    RefreshUiAfterCloudAction(false);
                    break;
                // The one sync outcome that passes true, since the local data was replaced and
                // what the menu shows is out of date.
                case CloudSyncAction::DownloadedCloudToLocal:
                    ShowCloudToast(text("Cloud_ProgressLoaded"));
                    RefreshUiAfterCloudAction(true);
                    break;
                case CloudSyncAction::Failed:
                    ShowCloudError(text("Cloud_SyncFailed"));
                    break;
            }
        },
        [this, life = alive()](const std::string& error) {
            if (life.expired()) return;
            HideCloudBusy();
            ShowCloudError(error);
        });
}

void MenuCloud::OnSaveToCloudButtonPressed() {
    signInAndTransfer("Cloud_Connecting", &CloudSaveManager::SaveCurrentLocalToCloud, "Cloud_ProgressSaved", false);
}

// Starts no transfer; it only opens the confirmation, and OnLoadFromCloud_Yes does the loading.
void MenuCloud::OnLoadFromCloudButtonPressed() { ShowCloudConfirmLoadPopup(); }
void MenuCloud::OnLoadFromCloud_No() { HideCloudConfirmLoadPopup(); }

void MenuCloud::OnLoadFromCloud_Yes() {
    HideCloudConfirmLoadPopup();
    signInAndTransfer("Cloud_LoadingFromCloud", &CloudSaveManager::LoadCloudIntoLocal, "Cloud_ProgressLoaded", true);
}

// `transfer` selects the manager method to run, and `dataChanged` is handed on to
// RefreshUiAfterCloudAction on success.
void MenuCloud::signInAndTransfer(const char* busyKey, Transfer transfer, const char* doneKey, bool dataChanged) {
    ShowCloudBusy(text(busyKey));
    CloudSaveManager* manager = cloud();
    if (!manager) {
        HideCloudBusy();
        ShowCloudError(text("Cloud_SyncFailed"));
        return;
    }
    // The transfer starts only after a successful sign-in. Its callbacks carry their own copy of
    // `life` and check it again, because the menu can also go away between the sign-in and the end
    // of the transfer.
    manager->InitializeAndAuthenticate(
        [this, manager, transfer, doneKey, dataChanged, life = alive()](bool ok, const std::string& message) {
            if (life.expired()) return;
            if (!ok) {
                HideCloudBusy();
                ShowCloudError(message);
                return;
            }
            (manager->*transfer)(
                [this, doneKey, dataChanged, life] {
                    if (life.expired()) return;
                    HideCloudBusy();
                    ShowCloudToast(text(doneKey));
                    RefreshUiAfterCloudAction(dataChanged);
                },
                [this, life](const std::string& error) {
                    if (life.expired()) return;
                    HideCloudBusy();
                    ShowCloudError(error);
                });
        });
}

void MenuCloud::RefreshCloudUI() {
    CloudSaveManager* manager = cloud();
    if (manager && manager->AvailabilityState() == CloudAvailabilityState::Ready) {
        show(cloudWarningPanel, false);
        return;
    }
    if (cloudWarningText)
        cloudWarningText->SetText(manager ? manager->GetCloudAvailabilityMessage() : text("Cloud_SyncFailed"));
    show(cloudWarningPanel, true);
    SetSyncButtonActive(false);
}

// ---- Display --------------------------------------------------------------------------------

void MenuCloud::ShowCloudBusy(const std::string& busyText) {
    SetSyncButtonActive(false);
    setLabel(_cloudBusyLabel, busyText);
}

void MenuCloud::HideCloudBusy() { show(_cloudBusyLabel ? &_cloudBusyLabel->gameObject() : nullptr, false); }

// Has no timer, unlike the toast: the text stays until the label is hidden or given another text.
void MenuCloud::ShowCloudError(const std::string& errorText) { setLabel(_cloudBusyLabel, errorText); }

void MenuCloud::ShowCloudToast(const std::string& toastText) {
    if (_cloudToastLabel) _cloudToastLabel->SetText(toastText);
    show(_cloudToast, true);
    // Drops the hide still pending from an earlier toast. With toasts at 0 s and 1.5 s, the first
    // hide would otherwise cut the second toast off at 2 s instead of 3.5 s. The name must match
    // the one given to Invoke.
    menu().CancelInvoke("HideCloudToast");
    menu().Invoke("HideCloudToast", 2.0, [this] { HideCloudToast(); });
}

void MenuCloud::HideCloudToast() { show(_cloudToast, false); }
void MenuCloud::ShowCloudConfirmLoadPopup() { show(_loadConfirmationPopup, true); }
void MenuCloud::HideCloudConfirmLoadPopup() { show(_loadConfirmationPopup, false); }

// The two lists are opposites: showing one hides the other.
void MenuCloud::SetSyncButtonActive(bool active) {
    for (GameObject* b : _syncReadyButtons) show(b, active);
    for (GameObject* b : _syncNotReadyButtons) show(b, !active);
}

void MenuCloud::RefreshUiAfterCloudAction(bool dataChanged) {
    SetSyncButtonActive(true);
    if (dataChanged) menu().startFlow().RefreshAllFromPlayerData();
}

}  // namespace trovanix
