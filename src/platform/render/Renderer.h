#pragma once
// What draws an object: a mesh with a material and a tint. Headless nothing is drawn; the state
// is what a renderer would draw. The component's enabled flag is the renderer's on/off switch
// (an object hides when it is inactive, a renderer when it is disabled).

#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Renderer : public Component {
    TROVANIX_COMPONENT(Renderer)
public:
    // A mesh asset name, or a primitive: "box", "sphere", "cylinder", "plane".
    std::string mesh = "box";
    // Full extents of a primitive in the object's local space (a mesh asset keeps its own).
    Vector3 size = Vector3::one();
    std::string material;
    Color color = Color(1, 1, 1, 1);
    // Drawing layer 0..31: a camera draws the renderer when its culling mask has this bit.
    int layer = 0;
    // Offset of the main texture's coordinates (scrolling belts, digit strips).
    Vector2 textureOffset{};

    // Drawn now: enabled on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }
};

}  // namespace trovanix
