#pragma once
// What the driving controls ask of the forklift they drive. Kept in one place so that the controls
// build on their own; UIManagerLinks.cpp binds these to Forklift_Controller where that type is part
// of the build. The camera is reached through its interface, FollowCamera.

namespace trovanix {

class Engine;
class GameObject;
class Forklift_Controller;

namespace controls_link {

// True when the forklift type is linked in.
bool forkliftLinked();

GameObject* objectOf(Forklift_Controller& forklift);
GameObject* arrowOf(Forklift_Controller& forklift);
GameObject* reverseTargetOf(Forklift_Controller& forklift);
void activateControl(Forklift_Controller& forklift);
void deactivateControl(Forklift_Controller& forklift);
void toggleRotation(Forklift_Controller& forklift);
void toggleRotationFront(Forklift_Controller& forklift);

}  // namespace controls_link
}  // namespace trovanix
