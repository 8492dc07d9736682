/*
 * Switches the level between its views by turning scene objects on and off and telling the orbit
 * camera which view to take. Each SetCamera method first runs findViews, then shows or hides the
 * head cameras, the chase camera, the overlay and the driver model to match. The current mode is
 * not stored here: it is read back from the orbit camera's flags and from which objects are
 * active. The forks and rear cameras draw into one shared texture, and _forksCameraWasOn carries
 * the forks choice through first person.
 */
#include "camera/CameraModes.h"

#include <string>

#include "camera/UICameraRotateDrag.h"
#include "core/AppStart.h"
#include "core/LevelIds.h"
#include "core/Settings.h"
#include "profile/PlayerDataManager.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/EventBinding.h"

namespace trovanix {

namespace {
// Null is ignored, so the modes can pass on views that the scene doesn't have.
void show(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}
GameObject* findAnywhere(Engine& engine, std::string_view name) {
    for (Scene* s : engine.loadedScenes())
        if (GameObject* o = s->find(name)) return o;
    return nullptr;
}
}  // namespace

void CameraModes::Start() {
    findViews();
    // A configured model wins; otherwise the first holder that wears one ends the loop, and
    // holders without a driver are passed over.
    if (!_currentDriverModel)
        for (const DriverModelHolder* holder : engine().FindObjectsOfType<DriverModelHolder>(true))
            if ((_currentDriverModel = holder->currentDriverModel())) break;
    if (_renderTexture) _renderTexture->Release();  // the last level's picture is gone
}

void CameraModes::findViews() {
    // The views live in the level scene; looked up again when objects came or went.
    Engine& e = engine();
    // The searches by name run only when the structure version has moved on; ToggleForksCamera
    // sets _foundAt to 0 to force one.
    if (_foundAt == e.structureVersion()) return;
    _foundAt = e.structureVersion();
    if (!_cameraScript || _cameraScript->destroyed()) _cameraScript = e.FindObjectOfType<UICameraRotateDrag>(true);
    // Only a newly found forks camera replaces the old one, while the chase camera and the worn
    // driver below become null when their objects are gone.
    if (GameObject* f = findAnywhere(e, "CameraForks")) _cameraForks = f;
    if (!_headCamera) _headCamera = findAnywhere(e, "HeadCamera");
    if (!_headCameraRear) _headCameraRear = findAnywhere(e, "HeadCameraRear");
    _chaseCamera = findAnywhere(e, "ChaseCamera");
    _wornDriver = findAnywhere(e, "Forklift/Body/Cab/Driver/Models");
    // Repeated at each lookup, since a camera from a newly loaded scene has not been pointed at
    // the overlay's texture yet.
    aimIntoOverlay(_cameraForks);
    aimIntoOverlay(_headCameraRear);
}

void CameraModes::aimIntoOverlay(GameObject* cameraObject) {
    if (!cameraObject || !_renderTexture) return;
    if (Camera* c = cameraObject->GetComponent<Camera>()) c->targetTexture = _renderTexture;
}

void CameraModes::playClick() {
    if (!_clickSound.valid()) return;
    if (SoundManager* sound = engine().FindObjectOfType<SoundManager>()) sound->PlaySelectedSound(_clickSound, 0);
}

// Also serves as the test for being outside first person, because SetCameraFPP hides the driver
// model.
bool CameraModes::driverVisible() const {
    if (const GameObject* driver = driverModel()) return driver->activeSelf();
    return !(_cameraScript && _cameraScript->FppCamera());  // no model: visible unless in first person
}

bool CameraModes::forksCameraOn() const { return _cameraForks && _cameraForks->activeSelf(); }

// ---- Modes ----------------------------------------------------------------------------------

void CameraModes::ToggleCamerasWidget() {
    findViews();
    playClick();
    if (!_cameraScript) return;
    // The chase view has to be tested first: underneath it the orbit camera is in its isometric
    // view, so its flags alone would lead on to the top view.
    if (chaseShown()) SetCameraIso();
    else if (_cameraScript->FppCamera()) {
        if (chaseOffered() && _chaseCamera) SetCameraChase();
        else SetCameraIso();
    } else if (_cameraScript->TopCamera()) SetCameraFPP();
    else SetCameraTop();
}

bool CameraModes::chaseShown() const { return _chaseCamera && _chaseCamera->activeSelf(); }

bool CameraModes::chaseOffered() const {
    const PlayerDataManager* profile = engine().FindObjectOfType<PlayerDataManager>();
    return profile && profile->GetPlayerSettings(settings::kChaseCamera) == 1;
}

void CameraModes::SetCameraChase() {
    findViews();
    playClick();
    // The orbit camera goes back to its isometric view underneath; the chase camera draws over it.
    if (_cameraScript) _cameraScript->SetIsoViewKeepYawSmooth();
    // With the forks camera off the overlay could only hold the rear view, which belongs to first
    // person.
    if (!forksCameraOn()) show(_mirrorOverlay, false);
    show(_headCamera, false);
    show(_headCameraRear, false);
    ShowDriver();
    show(_handIconInFPPView, false);
    show(_chaseCamera, true);
}

void CameraModes::SetCameraTop() {
    findViews();
    playClick();
    show(_chaseCamera, false);
    if (_cameraScript) _cameraScript->SetTopViewKeepYawSmooth();
    if (!forksCameraOn()) show(_mirrorOverlay, false);
    show(_headCamera, false);
    show(_headCameraRear, false);
    ShowDriver();
    show(_handIconInFPPView, false);
}

void CameraModes::SetCameraFPP() {
    findViews();
    playClick();
    show(_chaseCamera, false);
    if (_cameraScript) _cameraScript->SetFppView();
    show(_headCamera, true);
    HideDriver();
    // The flag sits in the profile and is set as the hint is shown, so later switches skip it;
    // without a profile there is no hint.
    if (PlayerDataManager* profile = engine().FindObjectOfType<PlayerDataManager>();
        profile && !profile->_freeCameraIndicatorWasShown) {
        profile->_freeCameraIndicatorWasShown = true;
        show(_handIconInFPPView, true);
    }
}

void CameraModes::SetCameraIso() {
    findViews();
    playClick();
    show(_chaseCamera, false);
    if (_cameraScript) _cameraScript->SetIsoViewKeepYawSmooth();
    if (!forksCameraOn() && !_forksCameraWasOn) show(_mirrorOverlay, false);
    // Switching the forks camera off in first person leaves _forksCameraWasOn set, so the return
    // to the isometric view turns it on again here. The overlay is left alone above for the same
    // reason.
    if (_forksCameraWasOn) {
        EnableForksCamera();
        engine().log().info("here");
    }
    show(_headCamera, false);
    show(_headCameraRear, false);
    ShowDriver();
    show(_handIconInFPPView, false);
}

// ---- Forks camera ---------------------------------------------------------------------------

void CameraModes::ToggleForksCamera() {
    if (_forksCameraStillLocked) return;
    if (_talkingManagerDialogueWindow && _talkingManagerDialogueWindow->activeInHierarchy()) return;
    _foundAt = 0;  // "CameraForks" is looked up again; the old one stays when it is gone
    findViews();
    if (_cameraForks) {
        if (_cameraForks->activeSelf()) {
            show(_cameraForks, false);
            show(_ForksCameraButton, true);
            if (driverVisible()) {
                show(_mirrorOverlay, false);
                _forksCameraWasOn = false;
            } else {
                show(_headCameraRear, true);  // first person: the overlay shows the rear view now
            }
        } else {
            show(_ForksCameraButton, false);
            show(_mirrorOverlay, true);
            show(_cameraForks, true);
            _forksCameraWasOn = true;
            // The rear camera draws into the same texture, so the two must not be on together.
            show(_headCameraRear, false);
        }
    }
    SaveTemporaryElements();
}

// Sets the state instead of flipping it, with no lock or dialogue check and no saving, so
// LoadTemporaryElements can use it while the button is still locked.
void CameraModes::EnableForksCamera() {
    findViews();
    if (!_cameraForks) return;
    show(_cameraForks, true);
    show(_mirrorOverlay, true);
    show(_ForksCameraButton, false);
    _forksCameraWasOn = true;
}

// Leaves _forksCameraWasOn as it was, so a later SetCameraIso may turn the camera on again.
void CameraModes::DisableForksCamera() {
    findViews();
    if (!_cameraForks) return;
    show(_cameraForks, false);
    show(_ForksCameraButton, true);
    if (driverVisible()) {
        show(_mirrorOverlay, false);
    } else {
        show(_mirrorOverlay, true);
        show(_headCameraRear, true);
    }
}

void CameraModes::ShowDriver() { show(driverModel(), true); }
void CameraModes::HideDriver() { show(driverModel(), false); }

// ---- Preferences ----------------------------------------------------------------------------

void CameraModes::LoadTemporaryElements(int levelId) {
    Engine& e = engine();
    e.log().info("LoadTemporaryElements(), level id = " + std::to_string(levelId));
    Preferences& prefs = e.prefs();
    // Without a stored choice the forks camera is left as it stands. In the tutorial a stored 1
    // still ends with the camera off.
    if (prefs.HasKey("cameraForks")) {
        const int on = prefs.GetInt("cameraForks");
        if (levelId == kTutorialLevelId) DisableForksCamera();
        else if (on == 1) EnableForksCamera();
        else if (on == 0) DisableForksCamera();
    }
    // This sets the size shown now. The orbit camera eases towards its own targetZoom, which its
    // Awake reads from the same key, so the two places must keep using one key.
    if (prefs.HasKey("cameraDistance"))
        if (Camera* main = Camera::main(e)) main->orthographicSize = prefs.GetFloat("cameraDistance");
}

void CameraModes::SaveTemporaryElements() {
    Preferences& prefs = engine().prefs();
    prefs.SetInt("cameraForks", forksCameraOn() ? 1 : 0);
    // This is the size on screen, which may still be easing towards the zoom the player asked for.
    if (Camera* main = Camera::main(engine())) prefs.SetFloat("cameraDistance", main->orthographicSize);
    prefs.Save();
}

TROVANIX_REGISTER_COMPONENT(CameraModes) {
    fields.add("_mirrorOverlay", &CameraModes::_mirrorOverlay);
    fields.add("_renderTexture", &CameraModes::_renderTexture);
    fields.add("_ForksCameraButton", &CameraModes::_ForksCameraButton);
    fields.add("_handIconInFPPView", &CameraModes::_handIconInFPPView);
    fields.add("_talkingManagerDialogueWindow", &CameraModes::_talkingManagerDialogueWindow);
    fields.add("_currentDriverModel", &CameraModes::_currentDriverModel);
    fields.add("_clickSound", &CameraModes::_clickSound);
}

TROVANIX_REGISTER_HANDLERS(CameraModes) {
    handlers.add("ToggleCamerasWidget", &CameraModes::ToggleCamerasWidget);
    handlers.add("SetCameraTop", &CameraModes::SetCameraTop);
    handlers.add("SetCameraFPP", &CameraModes::SetCameraFPP);
    handlers.add("SetCameraIso", &CameraModes::SetCameraIso);
    handlers.add("SetCameraChase", &CameraModes::SetCameraChase);
    handlers.add("ToggleForksCamera", &CameraModes::ToggleForksCamera);
    handlers.add("EnableForksCamera", &CameraModes::EnableForksCamera);
    handlers.add("DisableForksCamera", &CameraModes::DisableForksCamera);
    handlers.add("ShowDriver", &CameraModes::ShowDriver);
    handlers.add("HideDriver", &CameraModes::HideDriver);
}

}  // namespace trovanix
