#pragma once
// What the driving controls ask of the forklift they drive and of the orbit camera that follows
// it. Kept in one place so that the controls build on their own; UIManagerLinks.cpp binds these to
// Forklift_Controller and UICameraRotateDrag where those types are part of the build.

namespace trovanix {

class Engine;
class GameObject;
class Forklift_Controller;
class UICameraRotateDrag;

namespace controls_link {

// True when the forklift and camera types are linked in.
bool forkliftLinked();
bool cameraLinked();

GameObject* objectOf(Forklift_Controller& forklift);
GameObject* arrowOf(Forklift_Controller& forklift);
GameObject* reverseTargetOf(Forklift_Controller& forklift);
void activateControl(Forklift_Controller& forklift);
void deactivateControl(Forklift_Controller& forklift);
void toggleRotation(Forklift_Controller& forklift);
void toggleRotationFront(Forklift_Controller& forklift);

UICameraRotateDrag* findCamera(Engine& engine);
void follow(UICameraRotateDrag& camera, GameObject& target, bool snapInstantly);
void setGamepadZoom(UICameraRotateDrag& camera, int direction);
void setGamepadRotate(UICameraRotateDrag& camera, int direction);

}  // namespace controls_link
}  // namespace trovanix
