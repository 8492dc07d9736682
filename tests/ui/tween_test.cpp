// Tweens of position, scale, alpha and colour: easing, time base, restart, reverse, finish.

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Tween.h"
#include "ui_fixture.h"

using namespace trovanix;
using trovanix::testing::UiTest;

namespace {
// Keeps the name of the sender of each call, so one list shows both how often a fade reported its
// end and which object it came from.
class FadeWatcher : public Component {
    TROVANIX_COMPONENT(FadeWatcher)
public:
    std::vector<std::string> finishedBy;
    // A null sender is recorded as an empty string instead of being dereferenced.
    void Done(GameObject* sender) { finishedBy.push_back(sender ? sender->name() : ""); }
};
}  // namespace

TROVANIX_REGISTER_COMPONENT(FadeWatcher) {}
TROVANIX_REGISTER_HANDLERS(FadeWatcher) { handlers.add("Done", &FadeWatcher::Done); }

TEST(TweenEase, CurvesStartAtZeroEndAtOneAndBendTheStatedWay) {
    for (TweenEase ease : {TweenEase::Linear, TweenEase::EaseIn, TweenEase::EaseOut, TweenEase::EaseInOut}) {
        EXPECT_NEAR(easeFactor(ease, 0), 0, 1e-6);
        EXPECT_NEAR(easeFactor(ease, 1), 1, 1e-6);
    }
    EXPECT_LT(easeFactor(TweenEase::EaseIn, 0.5f), 0.5f);
    EXPECT_GT(easeFactor(TweenEase::EaseOut, 0.5f), 0.5f);
    EXPECT_NEAR(easeFactor(TweenEase::EaseInOut, 0.5f), 0.5f, 1e-6);
    // The ease-out curve is a quarter sine wave: at half the time it has covered sin(45°), about
    // 0.707 of the way.
    EXPECT_NEAR(easeFactor(TweenEase::EaseOut, 0.5f), std::sin(kPi / 4), 1e-6);
}

TEST_F(UiTest, PositionTweenEasesOutAndReportsItsEnd) {
    GameObject& banner = e->CreateObject("Banner");
    banner.transform().setLocalPosition({0, 500, 0});
    int finished = 0;
    // The tween takes the banner's present position, y = 500, as its start, so the position has to
    // be set before this call.
    auto& t = TweenPosition::Begin(banner, 0.5f, {0, 0, 0});
    t.ease = TweenEase::EaseOut;
    t.finished = [&] { ++finished; };
    // 0.25 s is not a multiple of the 0.02 s step, so a single 0.01 s step makes up the rest and
    // lands on exactly half of the 0.5 s duration.
    e->Advance(0.24, 0.02);
    e->Step(0.01);  // 0.25 s
    // About 0.707 of the way from 500 to 0 is done, which leaves y near 146.4.
    EXPECT_NEAR(banner.transform().localPosition().y, 500 * (1 - std::sin(kPi / 4)), 0.05);
    EXPECT_TRUE(t.playing());
    e->Advance(0.3, 0.02);
    EXPECT_FLOAT_EQ(banner.transform().localPosition().y, 0);
    EXPECT_FALSE(t.playing());
    EXPECT_EQ(finished, 1);
    // Time that passes after the end must not report the end a second time.
    e->Advance(0.3, 0.02);
    EXPECT_EQ(finished, 1);

    // Back the same way, then restart from the beginning.
    t.PlayReverse();
    // The reverse run reports its end as well, which takes the count to 2.
    e->Advance(0.6, 0.02);
    EXPECT_FLOAT_EQ(banner.transform().localPosition().y, 500);
    EXPECT_EQ(finished, 2);
    t.PlayForward();
    t.ResetToBeginning();
    EXPECT_FLOAT_EQ(banner.transform().localPosition().y, 500);
    e->Advance(0.6, 0.02);
    EXPECT_FLOAT_EQ(banner.transform().localPosition().y, 0);
}

TEST_F(UiTest, TweensRunOnUnscaledTimeOnlyWhenAsked) {
    GameObject& a = e->CreateObject("A");
    GameObject& b = e->CreateObject("B");
    auto& ta = TweenScale::Begin(a, 1.0f, {2, 2, 2});
    auto& tb = TweenScale::Begin(b, 1.0f, {2, 2, 2});
    // Only b is tied to the time scale; a keeps the default, which ignores it.
    tb.ignoreTimeScale = false;
    e->time().setTimeScale(0);
    e->Advance(0.5, 0.02);
    // With the scale at 0, a still gets 0.5 s of its 1 s and grows from 1 to 1.5, while b has not
    // moved.
    EXPECT_NEAR(a.transform().localScale().x, 1.5f, 1e-3);
    EXPECT_FLOAT_EQ(b.transform().localScale().x, 1.0f);
    e->time().setTimeScale(1);
    // One more second covers the 0.5 s that a has left and the whole run of b.
    e->Advance(1.0, 0.02);
    EXPECT_FALSE(ta.playing());
    EXPECT_FALSE(tb.playing());
    EXPECT_FLOAT_EQ(b.transform().localScale().x, 2.0f);
}

TEST_F(UiTest, AlphaAndColourTweensChangeEveryWidgetOfTheirObject) {
    // The fade is disabled in the scene so that loading does not start it; its "from" of 0 must
    // leave the widgets alone until then.
    loadJson(R"({"objects": [{"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Watcher", "components": [{"type": "FadeWatcher"}]},
        {"name": "Pedal", "components": [{"type": "Slider"}, {"type": "Sprite"},
          {"type": "TweenAlpha", "enabled": false, "from": 0, "to": 1, "duration": 0.2,
           "onFinished": [{"target": "Watcher", "handler": "Done"}]}]},
        {"name": "Count", "components": [{"type": "Label", "color": "#FF0000"}]}
      ]}]})");
    GameObject& pedal = object("Pedal");
    auto& fade = *pedal.GetComponent<TweenAlpha>();
    e->Advance(0.5, 0.02);
    EXPECT_FLOAT_EQ(widget<Sprite>("Pedal").alpha(), 1);  // never started
    fade.PlayForward();
    fade.ResetToBeginning();
    // The reset writes the starting alpha at once, with no step in between, and to both widgets of
    // the object.
    EXPECT_FLOAT_EQ(widget<Slider>("Pedal").alpha(), 0);
    EXPECT_FLOAT_EQ(widget<Sprite>("Pedal").alpha(), 0);
    e->Advance(0.1, 0.02);
    EXPECT_NEAR(widget<Sprite>("Pedal").alpha(), 0.5f, 1e-3);
    e->Advance(0.2, 0.02);
    EXPECT_FLOAT_EQ(widget<Sprite>("Pedal").alpha(), 1);
    EXPECT_FLOAT_EQ(widget<Slider>("Pedal").alpha(), 1);
    // A single entry shows that the fade reported once, with its own object as the sender.
    EXPECT_EQ(object("Watcher").GetComponent<FadeWatcher>()->finishedBy, std::vector<std::string>{"Pedal"});

    auto& fadeBack = TweenColor::Begin(object("Count"), 0.5f, Color::white());
    fadeBack.ease = TweenEase::EaseIn;
    e->Advance(0.6, 0.02);
    EXPECT_EQ(widget<Label>("Count").color, Color::white());
}
