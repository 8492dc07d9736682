/*
 * Moves a linear factor between 0 and 1 each frame, eases it and hands the result to OnUpdate,
 * which each subclass turns into a position, rotation, scale, alpha or colour. The Begin functions
 * reuse or add the component, take the object's present value as `from`, set `to`, and call start,
 * which shows the first value at once. With style Once, Update disables the tween at its end and
 * then raises the finish callbacks; Loop and PingPong do not end by themselves.
 */
#include "platform/ui/Tween.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"

namespace trovanix {

// Clamps t first, so input outside 0..1 gives an end value. At t = 0.5 EaseIn gives about 0.29 and
// EaseOut about 0.71; at t = 0.25 EaseInOut gives about 0.09 and SmoothStep about 0.16.
float easeFactor(TweenEase ease, float t) {
    t = clamp01(t);
    switch (ease) {
        case TweenEase::Linear: return t;
        case TweenEase::EaseIn: return 1.0f - std::sin(0.5f * kPi * (1.0f - t));
        case TweenEase::EaseOut: return std::sin(0.5f * kPi * t);
        case TweenEase::EaseInOut: return t - std::sin(2.0f * kPi * t) / (2.0f * kPi);
        case TweenEase::SmoothStep: return t * t * (3.0f - 2.0f * t);
    }
    return t;
}

// Keeps factor_, so turning a tween round halfway continues from where it is. The delay is counted
// again in full.
void Tween::Play(bool forwardDirection) {
    forward_ = forwardDirection;
    delayLeft_ = delay;
    setEnabled(true);
}

// Depends on forward_: a reversed tween goes back to 1, not 0. It does not enable the tween.
void Tween::ResetToBeginning() {
    factor_ = forward_ ? 0.0f : 1.0f;
    delayLeft_ = delay;
    OnUpdate(easeFactor(ease, factor_));
}

void Tween::Sample(float linearFactor) {
    factor_ = clamp01(linearFactor);
    OnUpdate(easeFactor(ease, factor_));
}

void Tween::Update() {
    const Time& time = engine().time();
    float dt = ignoreTimeScale ? time.unscaledDeltaTime() : time.deltaTime();
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The part of the frame left after the delay goes into the motion: with 0.01 s of delay
        // left and a 0.016 s frame, the tween advances by 0.006 s.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    // Without a duration one step covers the whole range, which also avoids dividing by zero.
    const float step = duration > 0 ? dt / duration : 1.0f;
    factor_ += forward_ ? step : -step;
    bool done = false;
    switch (style) {
        case TweenStyle::Once:
            // Frame times are floats: a hair short of the end is the end.
            if (forward_ ? factor_ >= 1.0f - 1e-5f : factor_ <= 1e-5f) {
                factor_ = forward_ ? 1.0f : 0.0f;
                done = true;
            }
            break;
        case TweenStyle::Loop:
            // Keeps the overshoot, so 1.25 goes on at 0.25. Exactly 1 is left alone and shows the
            // end value.
            if (factor_ > 1.0f) factor_ -= std::floor(factor_);
            // The reverse case: -0.25 goes on at 0.75.
            if (factor_ < 0.0f) factor_ += std::ceil(-factor_);
            break;
        case TweenStyle::PingPong:
            if (factor_ > 1.0f) {
                // Reflects the overshoot off the end: 1.1 becomes 0.9, now moving backward.
                factor_ = 2.0f - factor_;
                forward_ = false;
            } else if (factor_ < 0.0f) {
                factor_ = -factor_;
                forward_ = true;
            }
            // A frame longer than a whole pass can still be outside after one reflection, as 3.5
            // gives -1.5.
            factor_ = clamp01(factor_);
            break;
    }
    OnUpdate(easeFactor(ease, factor_));
    if (!done) return;
    // Disabled before the callbacks run, so a callback that calls Play leaves the tween running.
    setEnabled(false);
    invokeAll(onFinished, &gameObject());
    if (finished) finished();
}

namespace {
// Every widget of the object (a control is often a slider or button with its sprite).
template <class F>
void forEachWidget(GameObject& object, F&& apply) {
    const auto& components = object.components();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (!components[i]->destroyed())
            if (auto* w = dynamic_cast<Widget*>(components[i].get())) apply(*w);
}

// An object's existing T is taken over instead of adding a second one that would write the same
// value. Only duration, delay and style are reset: ease, ignoreTimeScale and the finish callbacks
// stay from the earlier use.
template <class T>
T& beginTween(GameObject& object, float duration) {
    T* t = object.GetComponent<T>();
    if (!t) t = &object.AddComponent<T>();
    t->duration = duration;
    t->delay = 0;
    t->style = TweenStyle::Once;
    return *t;
}
template <class T>
void start(T& t) {
    // Play comes first because ResetToBeginning uses the direction; a tween last played in reverse
    // would otherwise start at its end.
    t.Play(true);
    t.ResetToBeginning();
    // The finish callbacks then run inside Begin, before the caller gets the tween back.
    if (t.duration <= 0) t.Update();  // no duration: at the end at once
}
}  // namespace

// ---- Position --------------------------------------------------------------------------------

TweenPosition& TweenPosition::Begin(GameObject& object, float duration, Vector3 target) {
    auto& t = beginTween<TweenPosition>(object, duration);
    // Must be set before start, which writes `from` to the object straight away.
    t.from = object.transform().localPosition();
    t.to = target;
    start(t);
    return t;
}

void TweenPosition::OnUpdate(float e) { transform().setLocalPosition(from + (to - from) * e); }

TROVANIX_REGISTER_COMPONENT(TweenPosition) {
    Tween::describeTweenFields(fields);
    fields.add("from", &TweenPosition::from);
    fields.add("to", &TweenPosition::to);
}

// ---- Rotation --------------------------------------------------------------------------------

TweenRotation& TweenRotation::Begin(GameObject& object, float duration, Quaternion target) {
    auto& t = beginTween<TweenRotation>(object, duration);
    t.from = object.transform().localRotation();
    // Normalized here because OnUpdate writes `to` unchanged at the end.
    t.to = target.normalized();
    start(t);
    return t;
}

void TweenRotation::OnUpdate(float e) {
    // The end is the target exactly, not the interpolation's rounding of it.
    transform().setLocalRotation(e >= 1.0f ? to : e <= 0.0f ? from : Quaternion::slerp(from, to, e));
}

TROVANIX_REGISTER_COMPONENT(TweenRotation) {
    Tween::describeTweenFields(fields);
    fields.add("from", &TweenRotation::from);
    fields.add("to", &TweenRotation::to);
}

// ---- Scale -----------------------------------------------------------------------------------

TweenScale& TweenScale::Begin(GameObject& object, float duration, Vector3 target) {
    auto& t = beginTween<TweenScale>(object, duration);
    t.from = object.transform().localScale();
    t.to = target;
    start(t);
    return t;
}

void TweenScale::OnUpdate(float e) { transform().setLocalScale(from + (to - from) * e); }

TROVANIX_REGISTER_COMPONENT(TweenScale) {
    Tween::describeTweenFields(fields);
    fields.add("from", &TweenScale::from);
    fields.add("to", &TweenScale::to);
}

// ---- Alpha -----------------------------------------------------------------------------------

TweenAlpha& TweenAlpha::Begin(GameObject& object, float duration, float target) {
    auto& t = beginTween<TweenAlpha>(object, duration);
    const Widget* w = object.GetComponent<Widget>();
    // One widget supplies the start value but OnUpdate writes to all of the object's widgets, so
    // the others take on its alpha when the tween starts.
    t.from = w ? w->alpha() : 1.0f;
    t.to = target;
    start(t);
    return t;
}

void TweenAlpha::OnUpdate(float e) {
    const float a = from + (to - from) * e;
    forEachWidget(gameObject(), [a](Widget& w) { w.setAlpha(a); });
}

TROVANIX_REGISTER_COMPONENT(TweenAlpha) {
    Tween::describeTweenFields(fields);
    fields.add("from", &TweenAlpha::from);
    fields.add("to", &TweenAlpha::to);
}

// ---- Colour ----------------------------------------------------------------------------------

TweenColor& TweenColor::Begin(GameObject& object, float duration, Color target) {
    auto& t = beginTween<TweenColor>(object, duration);
    const Widget* w = object.GetComponent<Widget>();
    t.from = w ? w->color : Color::white();
    t.to = target;
    start(t);
    return t;
}

// Blends all four channels, alpha included.
void TweenColor::OnUpdate(float e) {
    const Color c{from.r + (to.r - from.r) * e, from.g + (to.g - from.g) * e, from.b + (to.b - from.b) * e,
                  from.a + (to.a - from.a) * e};
    forEachWidget(gameObject(), [c](Widget& w) { w.color = c; });
}

TROVANIX_REGISTER_COMPONENT(TweenColor) {
    Tween::describeTweenFields(fields);
    fields.add("from", &TweenColor::from);
    fields.add("to", &TweenColor::to);
}

}  // namespace trovanix
