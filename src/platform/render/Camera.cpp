/*
 * Converts points between world, viewport and screen, turns screen points into rays, and picks
 * which cameras draw and in what order. Viewport space is the hub: the world and screen
 * conversions are chained through it. World conversions rest on halfExtents, screen ones on
 * pixelRect, and the two meet in aspectRatio, which falls back on the pixel rectangle. Everything
 * is worked out afresh from the public fields and the transform, so a changed field counts from
 * the next call.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Light.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"

namespace trovanix {

void ViewportRect::describeFields(FieldTable<ViewportRect>& t) {
    t.add("x", &ViewportRect::x);
    t.add("y", &ViewportRect::y);
    t.add("width", &ViewportRect::width);
    t.add("height", &ViewportRect::height);
}

Camera* Camera::main(Engine& engine) {
    for (GameObject* o : engine.FindGameObjectsWithTag("MainCamera"))
        if (Camera* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

void Camera::allInDrawOrder(Engine& engine, std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : engine.FindObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    // Must stay a stable sort: std::sort could swap cameras of equal depth and change which one
    // draws on top.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

Vector2 Camera::targetSize() const {
    if (targetTexture) return {static_cast<float>(targetTexture->width), static_cast<float>(targetTexture->height)};
    return UISystem::of(engine()).screenSize;
}

void Camera::pixelRect(float& x, float& y, float& width, float& height) const {
    const Vector2 size = targetSize();
    // The edges are clamped, not the width: x 0.75 with width 0.5 on an 800 pixel target gives x
    // 600 and width 200.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    x = x0 * size.x;
    y = y0 * size.y;
    width = std::max(0.0f, x1 - x0) * size.x;
    height = std::max(0.0f, y1 - y0) * size.y;
}

float Camera::aspectRatio() const {
    if (aspect > 0) return aspect;
    float x, y, w, h;
    pixelRect(x, y, w, h);
    // An empty rectangle gives 1, so the division never meets a zero height.
    return h > 0 && w > 0 ? w / h : 1.0f;
}

void Camera::halfExtents(float& halfWidth, float& halfHeight) const {
    halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * kDeg2Rad);
    halfWidth = halfHeight * aspectRatio();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    // With a 90 degree field of view, a point 5 up and 10 ahead has ny 5 / (1 * 10) = 0.5, so
    // viewport y 0.75. Behind the camera z is negative and mirrors x and y, so callers must check
    // the sign of the returned z.
    const Vector3 v = transform().rotation().inverse() * (world - transform().position());
    float hw, hh;
    halfExtents(hw, hh);
    float sx = hw, sy = hh;
    if (!orthographic) {
        // A point in the camera's own plane has no projection: take it a hair in front.
        const float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
        sx *= z;
        sy *= z;
    }
    // A view of zero size puts the point at the centre, 0.5, instead of dividing by zero.
    const float nx = sx != 0 ? v.x / sx : 0.0f, ny = sy != 0 ? v.y / sy : 0.0f;
    return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    float hw, hh;
    halfExtents(hw, hh);
    const float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
    // In perspective the view widens with distance, so at z 0 every viewport point lands on the
    // camera's position.
    const float scale = orthographic ? 1.0f : viewport.z;
    const Vector3 v{nx * hw * scale, ny * hh * scale, viewport.z};
    return transform().position() + transform().rotation() * v;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    float x, y, w, h;
    pixelRect(x, y, w, h);
    return {x + viewport.x * w, y + viewport.y * h, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    float x, y, w, h;
    pixelRect(x, y, w, h);
    return {w > 0 ? (screen.x - x) / w : 0.0f, h > 0 ? (screen.y - y) / h : 0.0f, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector2 viewport) const {
    const Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) return Ray(onNear, transform().forward());
    // Needs a near plane other than 0, or both points coincide and the direction has no length.
    return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    // The z of 0 is dropped, as the ray starts from the near plane.
    const Vector3 v = ScreenToViewportPoint({screen.x, screen.y, 0});
    return ViewportPointToRay({v.x, v.y});
}

void Camera::Render() {
    ++renders_;
    lastRender_ = {engine().time().frameCount(), RenderSettings::of(engine()).shadowDistance};
    if (targetTexture) targetTexture->markDrawn();
}

TROVANIX_REGISTER_COMPONENT(Camera) {
    fields.add("orthographic", &Camera::orthographic);
    fields.add("orthographicSize", &Camera::orthographicSize);
    fields.add("fieldOfView", &Camera::fieldOfView);
    fields.add("nearClipPlane", &Camera::nearClipPlane);
    fields.add("farClipPlane", &Camera::farClipPlane);
    fields.add("aspect", &Camera::aspect);
    fields.add("rect", &Camera::rect);
    fields.add("depth", &Camera::depth);
    fields.add("cullingMask", &Camera::cullingMask);
    fields.add("clearFlags", &Camera::clearFlags);
    fields.add("backgroundColor", &Camera::backgroundColor);
    fields.add("targetTexture", &Camera::targetTexture);
}

}  // namespace trovanix
