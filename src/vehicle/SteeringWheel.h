#pragma once
// The on-screen steering wheel: dragging around its centre turns it (clockwise positive) up to
// ±maxAngle; released, it returns to the centre by wheelFreeSpeed degrees a frame. Sits on the
// wheel's sprite, which also gives it the screen area it is pressed in.

#include <limits>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/UISystem.h"

namespace trovanix {

class Sprite;

class SteeringWheel : public Component, public PointerHandler {
    TROVANIX_COMPONENT(SteeringWheel)
public:
    float maxAngle = 500;
    float wheelFreeSpeed = 10;
    float centerDeadZoneRadius = 5;
    float defaultAlpha = 0.5f;
    float activeAlpha = 1;
    bool Interactable = true;
    float wheelAngle = 0;
    float wheelTempAngle = 0;
    float wheelNewAngle = 0;
    bool isHold = false;
    Vector2 wheelCenter{};
    Vector2 touchPos{};
    GameObject* wheelRect = nullptr;
    Color col = Color::white();
    Sprite* sprite = nullptr;

    // wheelAngle / maxAngle to two decimals (halves to even): -1..1.
    float GetInput() const;
    // wheelAngle rounded down.
    int GetAngle() const;
    bool isPressed() const { return _isTouching; }
    bool isDragging() const { return _isDragging; }

    // Unsigned angle in degrees (0..180) between two vectors; 0 when either is degenerate.
    static float angleBetween(Vector2 from, Vector2 to);

    void Start() override;
    void Update() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

private:
    void projectCenter();
    bool _isDragging = false;
    bool _isTouching = false;
    float _touchDelay = 0.1f;
    float _touchDelayCurrent = 0;
    const Widget* widget_ = nullptr;  // its own widget, found at Start
    // The angle the wheel's image was last turned to (none yet).
    float shownAngle_ = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace trovanix
