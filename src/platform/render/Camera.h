#pragma once
// A view of the scene. Headless nothing is drawn: the fields are what a window program draws with,
// and the conversions between world, viewport and screen are the ones it draws by.
//
// The camera sits at its object's world position and looks along the object's forward (+Z), with
// the object's up as up (scale is ignored). Screen points are pixels of what the camera draws into
// (its `targetTexture`, else the screen `UISystem::of(engine).screenSize`), origin bottom left;
// viewport points are 0..1 of the camera's `rect`. A point's z in both is its distance in front of
// the camera along the view direction.
//
// The main camera is the enabled camera on an active object tagged "MainCamera".

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/math/Ray.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Engine;
class RenderTexture;

// Part of the target a camera draws into, as fractions of its width and height from the bottom
// left (0, 0, 1, 1 is the whole target).
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
    static void describeFields(FieldTable<ViewportRect>& t);
};

// What the camera's part of the target holds before it draws: the skybox, `backgroundColor`,
// only a cleared depth (drawn over what a lower camera drew), or nothing.
enum class CameraClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

// One explicit `Render()`: when it was asked for and with which shadow distance.
struct CameraRenderRequest {
    std::uint64_t frame = 0;
    float shadowDistance = 0;
};

class Camera : public Component {
    TROVANIX_COMPONENT(Camera)
public:
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    float fieldOfView = 60;      // degrees, vertical
    float nearClipPlane = 0.3f;  // world units in front of the camera
    float farClipPlane = 1000;
    // Width / height of the view; 0 or less: that of the camera's pixel rectangle.
    float aspect = 0;
    ViewportRect rect;
    int depth = 0;  // enabled cameras draw in rising depth; equal depths in scene order
    // Layers drawn: bit n set draws renderers on layer n (-1: every layer).
    int cullingMask = -1;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color(0.19f, 0.3f, 0.47f, 1);
    // Draws into this picture instead of the screen (a widget shows the picture); none: the screen.
    RenderTexture* targetTexture = nullptr;

    static Camera* main(Engine& engine);
    // Every enabled camera on an active object, in drawing order (depth, then scene order).
    static void allInDrawOrder(Engine& engine, std::vector<Camera*>& out);

    // Whether the camera draws a renderer on `layer` (0..31).
    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1) != 0; }

    // Pixel size of the target the camera draws into, and its own rectangle in it
    // (x, y from the bottom left; the rect is clamped to the target).
    Vector2 targetSize() const;
    void pixelRect(float& x, float& y, float& width, float& height) const;
    float aspectRatio() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // The ray from the near plane through a screen point, away from the camera: from the camera's
    // position in perspective, along the view direction in orthographic projection.
    Ray ScreenPointToRay(Vector2 screen) const;
    Ray ViewportPointToRay(Vector2 viewport) const;

    // Asks for one drawing now (the way a disabled camera draws, into its target): recorded with
    // the frame and the render settings' shadow distance, and the target's picture changes.
    void Render();
    std::uint64_t renderCount() const { return renders_; }
    const CameraRenderRequest& lastRender() const { return lastRender_; }

private:
    // Half extents of the view at distance 1 (perspective) or absolute (orthographic).
    void halfExtents(float& halfWidth, float& halfHeight) const;

    std::uint64_t renders_ = 0;
    CameraRenderRequest lastRender_;
};

}  // namespace trovanix
