// The banner queue (one on screen, the newest waiting one next, slide in, hold, slide out, strike
// through) and the delivery ticks, which are removed once they have done their job.

#include "platform/ui/Tween.h"
#include "session/session_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {
// Looks the banner up afresh on each call, because the object changes as the queue moves on. It is
// null when nothing is on screen.
GameObject* currentBanner(SessionLevel& level) { return level.ui->banners().current(); }
// Dereferences the current banner without a check, so call it only while one is on screen; the
// tests assert or wait for that first.
float bannerY(SessionLevel& level) { return currentBanner(level)->transform().localPosition().y; }
}  // namespace

// A goes on screen at once because nothing is ahead of it. The other three wait and are taken from
// the back of the list, so the order of display is A, D, C, B, not the order of the calls.
TEST(SessionBanners, BannersQueuedBehindOneAreShownNewestFirstEachForItsFullTime) {
    SessionLevel level;
    level.ui->ShowChallengeCompletedPopup("A", "", "", false);
    level.ui->ShowChallengeCompletedPopup("B", "", "", false);
    level.ui->ShowChallengeCompletedPopup("C", "", "", false);
    level.ui->ShowChallengeCompletedPopup("D", "", "", false);
    // The waiting list keeps the order of the calls and leaves out the banner already on screen.
    EXPECT_EQ(level.ui->banners().waiting(), (std::vector<std::string>{"B", "C", "D"}));
    ASSERT_NE(currentBanner(level), nullptr);
    EXPECT_EQ(currentBanner(level)->parent(), &level.ui->gameObject());
    EXPECT_FLOAT_EQ(bannerY(level), 500);

    // Each banner: slides in over 0.5 s, starts out 3 s after it came, is gone 0.5 s later, and
    // the next one comes at once.
    std::vector<std::string> order;
    for (int cycle = 0; cycle < 4; ++cycle) {
        SCOPED_TRACE(cycle);
        // A new banner is recognised by its name differing from the last one recorded, so the
        // queued names must differ from their neighbours. In the first cycle nothing is recorded
        // yet and A itself satisfies the condition.
        auto next = [&] { return currentBanner(level) && (order.empty() || level.bannerName(*currentBanner(level)) != order.back()); };
        // The previous cycle stopped at 3.47 s, just short of the 3.5 s at which its banner goes,
        // so the next one is due within a few hundredths of a second.
        ASSERT_TRUE(level.e->AdvanceUntil(next, 0.05, 0.01));
        GameObject* const banner = currentBanner(level);
        const double t0 = level.e->time().timeAsDouble();
        // Times are measured from the banner's arrival, and only the remainder is run: at(2.97)
        // after at(0.55) runs about 2.42 s. Any overshoot of one step is therefore made up in the
        // next instead of adding up.
        auto at = [&](double t) { level.run(t0 + t - level.e->time().timeAsDouble()); };
        order.push_back(level.bannerName(*banner));
        EXPECT_GT(bannerY(level), 400);
        at(0.55);
        EXPECT_FLOAT_EQ(bannerY(level), 0) << "slid in within 0.5 s";
        at(2.97);
        EXPECT_FLOAT_EQ(bannerY(level), 0) << "held until 3 s after it came";
        at(3.3);
        EXPECT_GT(bannerY(level), 300);
        at(3.47);
        EXPECT_EQ(currentBanner(level), banner) << "still leaving";
        EXPECT_EQ(level.bannerCount(), 1);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "D", "C", "B"}));
    // The last cycle left B still sliding out at about 3.47 s. This takes it to about 3.57 s, past
    // the end of its exit, with nothing left to follow.
    level.run(0.1);
    EXPECT_FALSE(level.ui->banners().showing());
    EXPECT_EQ(level.bannerCount(), 0) << "every banner is removed once it has left the screen";
    EXPECT_TRUE(level.ui->banners().waiting().empty());
    EXPECT_EQ(level.e->services().getOrCreate<UiSound>().history().countOf("challenge_completed"), 4u);
    EXPECT_TRUE(level.e.logSink->contains(LogLevel::Info, "ShowPopup Called... D"));
}

// With a second line the name goes into NameAbove and Name is hidden; with an empty one it is the
// other way round, as the second banner shows.
TEST(SessionBanners, SecondLineStrikesTheNameThroughAfterTwoSecondsAndIconsShowTheKind) {
    SessionLevel level;
    level.ui->ShowChallengeCompletedPopup("Letters", "icon_letters", "Completed", true);
    GameObject& banner = *currentBanner(level);
    Label& above = *banner.findChild("NameAbove")->GetComponent<Label>();
    EXPECT_FALSE(banner.findChild("Name")->activeSelf());
    EXPECT_EQ(above.text, "Letters");
    EXPECT_EQ(banner.findChild("AdditionalText")->GetComponent<Label>()->text, "Completed");
    // The sprite shown is not the second argument, icon_letters; with the last argument true it is
    // challenge_hard.
    EXPECT_EQ(banner.findChild("Icon")->GetComponent<Sprite>()->spriteName, "challenge_hard");
    level.run(1.9);
    EXPECT_EQ(above.text, "Letters");
    // The two runs bracket the two seconds: the text is plain at 1.9 s and struck through at 2.1
    // s.
    level.run(0.2);
    EXPECT_EQ(above.text, "[s]Letters[/s]");
    EXPECT_EQ(above.color, Color(0.3f, 0.8f, 0.3f, 1));

    // Brings the total to 4.1 s, beyond the 3.5 s a banner lasts, so the next popup comes up at
    // once instead of waiting. The references to the first banner must not be used from here on.
    level.run(2);
    level.ui->ShowChallengeCompletedPopup("Plain", "", "", false);
    GameObject& plain = *currentBanner(level);
    EXPECT_TRUE(plain.findChild("Name")->activeSelf());
    EXPECT_FALSE(plain.findChild("NameAbove")->activeSelf());
    EXPECT_FALSE(plain.findChild("Icon")->activeSelf());
}

// The popup is dropped, not queued: neither a current banner nor a banner object exists after the
// call.
TEST(SessionBanners, RandomLevelsShowNone) {
    SessionLevelOptions o;
    o.scene = "Random_2";
    o.levelId = 189;
    SessionLevel level(o);
    level.ui->ShowChallengeCompletedPopup("A", "", "", false);
    EXPECT_FALSE(level.ui->banners().showing());
    EXPECT_EQ(level.bannerCount(), 0);
}

TEST(SessionBanners, ManyBannersAndTicksLeaveNothingBehind) {
    SessionLevel level;
    // Taken before the first popup, so that one banner or tick left behind in the 60 rounds makes
    // the final count differ.
    const std::size_t children = level.ui->gameObject().children().size();
    GameObject& point = level.point(0);
    for (int i = 0; i < 60; ++i) {
        level.ui->ShowChallengeCompletedPopup("Banner", "", "", false);
        level.ui->ShowTickAfterPalletDelivered(point);
        // Four seconds outlast both the banner's 3.5 s and the tick, which is gone by 1.6 s, so
        // each round starts with an empty screen.
        level.run(4.0, 0.1);
    }
    level.run(3, 0.1);
    EXPECT_EQ(level.ui->gameObject().children().size(), children);
}

TEST(SessionTicks, TickStandsOverItsAnchorAndGoesOnceFaded) {
    SessionLevel level;
    // Searches the children on every call, because the tick is removed during the test and a
    // stored pointer could not show that.
    auto tick = [&]() -> GameObject* {
        for (GameObject* c : level.ui->gameObject().children())
            if (c->name() == "TickTemplate") return c;
        return nullptr;
    };
    level.ui->ShowTickAfterPalletDelivered(level.point(1));
    ASSERT_NE(tick(), nullptr);
    // The widget belongs to the tick, so it is read only after an assertion that the tick still
    // exists, and not after the last run.
    Widget& w = *tick()->GetComponent<Widget>();
    EXPECT_EQ(w.anchor.target, &level.point(1));
    EXPECT_FLOAT_EQ(w.width, 400);
    EXPECT_FLOAT_EQ(w.height, 400);
    level.run(0.9);
    ASSERT_NE(tick(), nullptr);
    EXPECT_FLOAT_EQ(w.alpha(), 1) << "fully shown for its first second";
    // The checks fall at 0.9 s, 1.3 s and 1.6 s: before the fade, in the middle of it, and after
    // the tick has been removed.
    level.run(0.4);
    ASSERT_NE(tick(), nullptr);
    EXPECT_LT(w.alpha(), 1);
    EXPECT_GT(w.alpha(), 0);
    level.run(0.3);
    EXPECT_EQ(tick(), nullptr) << "removed once faded out";
}
