#pragma once
// The level's view modes and the picture-in-picture overlay, switched from the in-level interface:
// the player cycles isometric orbit → top-down → first person (from the driver's seat) → isometric,
// with the chase view from behind the forklift ("ChaseCamera") after first person while the profile's
// chase camera setting is on (off by default);
// the forks camera shows in the overlay while it is on, and in first person with the forks camera
// off the overlay shows the rear view. The forks camera choice and the zoom are kept between levels
// in the preferences "cameraForks" and "cameraDistance". It sits on "UI Root" of the interface; the
// orbit camera, the forks camera "CameraForks" and the first-person cameras "HeadCamera" and
// "HeadCameraRear" are found in the loaded scenes.

#include <cstdint>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace trovanix {

class RenderTexture;
class UICameraRotateDrag;

// What the view modes ask of the forklift's driver (the customization that dresses it lives in a
// room above): the model of the driver it wears now, none for a holder that wears no driver.
class DriverModelHolder {
public:
    virtual ~DriverModelHolder() = default;
    virtual GameObject* currentDriverModel() const = 0;
};

class CameraModes : public Component {
    TROVANIX_COMPONENT(CameraModes)
public:
    // ---- Configuration ----
    GameObject* _mirrorOverlay = nullptr;      // the overlay that shows the picture below
    RenderTexture* _renderTexture = nullptr;   // what the forks and rear cameras draw into
    GameObject* _ForksCameraButton = nullptr;  // the button's normal look
    GameObject* _handIconInFPPView = nullptr;  // the one-time first-person hint
    GameObject* _talkingManagerDialogueWindow = nullptr;  // a tutorial dialogue
    // Hidden in first person; none configured: the model the level's driver holder wears at start.
    GameObject* _currentDriverModel = nullptr;
    AudioClip _clickSound;

    // ---- Handlers ----
    void ToggleCamerasWidget();
    void SetCameraTop();
    void SetCameraFPP();
    void SetCameraIso();
    void SetCameraChase();
    bool chaseShown() const;
    void ToggleForksCamera();
    void EnableForksCamera();
    void DisableForksCamera();
    void ShowDriver();
    void HideDriver();

    // At level start: the stored forks-camera choice (off in the tutorial, level 0) and zoom.
    void LoadTemporaryElements(int levelId);
    // After a forks-camera toggle and before the summary: both preferences, written to disk.
    void SaveTemporaryElements();
    // The forks camera button works once the level has begun (the tutorial unlocks it itself).
    void UnlockForksCamera() { _forksCameraStillLocked = false; }
    bool forksCameraLocked() const { return _forksCameraStillLocked; }
    bool forksCameraOn() const;
    bool forksCameraWasOn() const { return _forksCameraWasOn; }
    GameObject* cameraForks() const { return _cameraForks; }
    UICameraRotateDrag* orbitCamera() const { return _cameraScript; }

    void Start() override;

private:
    void findViews();
    void playClick();
    bool driverVisible() const;
    void aimIntoOverlay(GameObject* cameraObject);

    UICameraRotateDrag* _cameraScript = nullptr;
    GameObject* _cameraForks = nullptr;
    GameObject* _headCamera = nullptr;
    GameObject* _headCameraRear = nullptr;
    GameObject* _chaseCamera = nullptr;
    GameObject* _wornDriver = nullptr;  // the forklift's driver models, found with the views
    GameObject* driverModel() const { return _currentDriverModel ? _currentDriverModel : _wornDriver; }
    bool chaseOffered() const;
    bool _forksCameraWasOn = false;
    bool _forksCameraStillLocked = true;
    std::uint64_t _foundAt = 0;
};

}  // namespace trovanix
