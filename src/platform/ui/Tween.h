#pragma once
// Tweens of an object's local position, local rotation, local scale, widget alpha and widget colour. A tween is a
// component that plays while it is enabled: forward from `from` to `to` over `duration` seconds
// (after `delay`), or in reverse. Once it finishes it disables itself, raises `onFinished` and calls
// `finished`. It runs on unscaled time when `ignoreTimeScale` is set, else on game time.

#include <functional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventBinding.h"

namespace trovanix {

class Widget;

// SmoothStep is 3t² - 2t³: it starts and ends at rest.
enum class TweenEase { Linear, EaseIn, EaseOut, EaseInOut, SmoothStep };
enum class TweenStyle { Once, Loop, PingPong };

// The eased factor of a linear one, 0..1.
float easeFactor(TweenEase ease, float t);

class Tween : public Component {
public:
    float duration = 1;
    float delay = 0;
    TweenEase ease = TweenEase::Linear;
    TweenStyle style = TweenStyle::Once;
    bool ignoreTimeScale = true;
    std::vector<EventBinding> onFinished;
    std::function<void()> finished;

    // Linear progress 0..1 and the direction it moves in.
    float factor() const { return factor_; }
    bool forward() const { return forward_; }
    bool playing() const { return enabled(); }

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forwardDirection);
    // Back to the start of the current direction, shown at once.
    void ResetToBeginning();
    // Shows the tween at a linear progress.
    void Sample(float linearFactor);

    void Update() override;

    template <class T>
    static void describeTweenFields(FieldTable<T>& fields);

protected:
    virtual void OnUpdate(float eased) = 0;

private:
    float factor_ = 0;
    float delayLeft_ = 0;
    bool forward_ = true;
};

class TweenPosition : public Tween {
    TROVANIX_COMPONENT(TweenPosition)
public:
    Vector3 from{}, to{};
    // Starts a tween of the object's local position from where it is now to `target`.
    static TweenPosition& Begin(GameObject& object, float duration, Vector3 target);

protected:
    void OnUpdate(float eased) override;
};

// Turns the object's local rotation along the shortest arc (spherical interpolation).
class TweenRotation : public Tween {
    TROVANIX_COMPONENT(TweenRotation)
public:
    Quaternion from{}, to{};
    static TweenRotation& Begin(GameObject& object, float duration, Quaternion target);

protected:
    void OnUpdate(float eased) override;
};

class TweenScale : public Tween {
    TROVANIX_COMPONENT(TweenScale)
public:
    Vector3 from = Vector3::one(), to = Vector3::one();
    static TweenScale& Begin(GameObject& object, float duration, Vector3 target);

protected:
    void OnUpdate(float eased) override;
};

// Alpha of the widgets on the same object.
class TweenAlpha : public Tween {
    TROVANIX_COMPONENT(TweenAlpha)
public:
    float from = 1, to = 1;
    static TweenAlpha& Begin(GameObject& object, float duration, float target);

protected:
    void OnUpdate(float eased) override;
};

// Colour of the widgets on the same object.
class TweenColor : public Tween {
    TROVANIX_COMPONENT(TweenColor)
public:
    Color from = Color::white(), to = Color::white();
    static TweenColor& Begin(GameObject& object, float duration, Color target);

protected:
    void OnUpdate(float eased) override;
};

template <class T>
void Tween::describeTweenFields(FieldTable<T>& fields) {
    fields.add("duration", static_cast<float T::*>(&Tween::duration));
    fields.add("delay", static_cast<float T::*>(&Tween::delay));
    fields.add("ease", static_cast<TweenEase T::*>(&Tween::ease));
    fields.add("style", static_cast<TweenStyle T::*>(&Tween::style));
    fields.add("ignoreTimeScale", static_cast<bool T::*>(&Tween::ignoreTimeScale));
    fields.add("onFinished", static_cast<std::vector<EventBinding> T::*>(&Tween::onFinished));
}

}  // namespace trovanix
