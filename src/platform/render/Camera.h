#pragma once
// A view of the scene. Headless nothing is drawn; the state is what a renderer would draw with.
// The main camera is the enabled camera on an active object tagged "MainCamera".

#include "platform/scene/Component.h"

namespace trovanix {

class Engine;

class Camera : public Component {
    TROVANIX_COMPONENT(Camera)
public:
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    float fieldOfView = 60;      // degrees, vertical
    float aspect = 16.0f / 9.0f;  // width / height
    int depth = 0;               // cameras draw in rising depth

    static Camera* main(Engine& engine);
};

}  // namespace trovanix
