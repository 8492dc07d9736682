#pragma once
// A light. Headless nothing is lit: the fields are what a window program lights the scene with.
// A directional light shines along its object's forward (+Z) from everywhere; a point light from
// its object's position up to `range`; a spot light along its forward within `spotAngle`. The
// component's enabled flag on an active object switches it on.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Camera;
class Engine;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
    TROVANIX_COMPONENT(Light)
public:
    LightType type = LightType::Directional;
    Color color = Color(1, 1, 1, 1);
    float intensity = 1;
    float range = 10;      // world units (point and spot)
    float spotAngle = 30;  // degrees, the full cone (spot)
    LightShadows shadows = LightShadows::None;
    int cullingMask = -1;  // layers lit, as a camera's culling mask

    bool isLit() const { return isActiveAndEnabled(); }
};

// Settings every camera draws with (one set per engine).
struct RenderSettings {
    static RenderSettings& of(Engine& engine);
    Color ambientColor = Color(0.2f, 0.2f, 0.2f, 1);
    // World units from a camera up to which shadows are drawn; 0 draws none.
    float shadowDistance = 50;
    // A window program's way to read back what a camera drew: RGBA bytes, rows from the top, into
    // `rgba` (width x height x 4); false when it cannot. Unset headless.
    std::function<bool(const Camera&, int width, int height, std::vector<std::uint8_t>& rgba)> readPixels;
};

}  // namespace trovanix
