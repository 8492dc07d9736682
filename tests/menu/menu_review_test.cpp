// The review prompt over the real menu scene: offered at the home screen once the launches and
// level ends are enough, asked once per prompt version, the store's review flow behind the rate
// buttons (and the store page when the flow cannot be had); the privacy-options entry point.

#include <algorithm>

#include "menu/menu_fixture.h"
#include "platform/services/Advertising.h"
#include "platform/services/Consent.h"
#include "platform/services/StoreReview.h"

namespace trovanix::testing {

namespace {

class MenuReviewTest : public MenuTest {
protected:
    LocalStoreReview& store() { return static_cast<LocalStoreReview&>(StoreReviewService::For(*e)); }
    void playedEnough(int sessions, int levels) {
        e->prefs().SetInt("review_sessions", sessions);
        e->prefs().SetInt("review_levels_completed", levels);
    }
    bool prompting() { return shown("_talkingManagerWidget/_talkingManagerDialogueWindow/ReviewButtons"); }
    const std::vector<std::string>& opened() { return e->device().openedUrls; }
};

}  // namespace

TEST_F(MenuReviewTest, ThePromptComesAtTheHomeScreenOnceTheyPlayedEnoughAndOnlyOnce) {
    playedEnough(3, 4);  // one level end short
    enterMenu();
    run(1);
    EXPECT_FALSE(prompting());
    EXPECT_TRUE(shown("_HomeScreen"));
    // The review request was prepared when the menu started.
    EXPECT_GE(std::count(store().requests().begin(), store().requests().end(), "request #1"), 1);

    e->prefs().SetInt("review_levels_completed", 5);
    menu->screens().Home();
    run(0.5);
    ASSERT_TRUE(prompting());
    EXPECT_FALSE(shown("_HomeScreen"));
    EXPECT_EQ(text("_talkingManagerWidget/_talkingManagerDialogueWindow/Line"),
              "Enjoying the warehouse work? A rating in the store would help us a lot.");
    EXPECT_EQ(e->prefs().GetString("review_last_request_version"), "2.0");

    press("_talkingManagerWidget/_talkingManagerDialogueWindow/ReviewButtons/Button_RateLater");
    run(0.5);
    EXPECT_FALSE(prompting());
    EXPECT_TRUE(shown("_HomeScreen"));
    menu->screens().Home();
    run(0.5);
    EXPECT_FALSE(prompting()) << "the prompt version is stored: never again";
    EXPECT_EQ(e->prefs().GetInt("review_likely_reviewed"), 0);
}

TEST_F(MenuReviewTest, RatingLaunchesThePreparedFlowAndAFailedLaunchOpensTheStorePage) {
    playedEnough(3, 5);
    enterMenu();
    run(0.5);
    ASSERT_TRUE(prompting());
    press("_talkingManagerWidget/_talkingManagerDialogueWindow/ReviewButtons/Button_RateNow");
    run(0.5);
    EXPECT_EQ(e->prefs().GetInt("review_likely_reviewed"), 1);
    // The menu's start and its normal flow each prepare a request (the second replaces the first);
    // the prepared one is launched, and the normal flow started again prepares the next.
    EXPECT_EQ(store().requests(), (std::vector<std::string>{"request #1", "request #2", "launch #2", "request #3"}));
    EXPECT_TRUE(opened().empty());
    EXPECT_FALSE(prompting());
    EXPECT_TRUE(menu->startFlow().menuFlowStarted());

    // The news section's rate button: with no request prepared and the store refusing the launch,
    // the store page opens instead.
    ServiceOutcomesOf(*e).reviewLaunchFails = true;
    menu->review().NewsRateTheGame();
    run(0.5);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened().front(), "https://example.invalid/trovanix/store");
}

TEST_F(MenuReviewTest, WithoutAPreparedRequestTheStorePageOpens) {
    ServiceOutcomesOf(*e).reviewRequestFails = true;
    enterMenu();
    run(0.5);
    EXPECT_FALSE(menu->review().prepared());
    EXPECT_TRUE(opened().empty()) << "a preparation that is not forced opens nothing";
    menu->review().RateAndReview();
    run(0.5);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.invalid/trovanix/store"});
    EXPECT_EQ(std::count_if(store().requests().begin(), store().requests().end(),
                            [](const std::string& r) { return r.rfind("launch", 0) == 0; }),
              0);
}

TEST_F(MenuReviewTest, ThePrivacyButtonShowsOnlyWhenTheServiceAsksAndOpensTheForm) {
    enterMenu();
    run(0.5);
    EXPECT_FALSE(shown("_HomeScreen/_privacyButton"));
    ServiceOutcomesOf(*e).privacyOptionsRequired = true;
    menu->screens().Home();
    run(0.1);
    ASSERT_TRUE(shown("_HomeScreen/_privacyButton"));
    press("_HomeScreen/_privacyButton");
    run(0.5);
    EXPECT_EQ(logged("Showing privacy options form."), 1u);
    EXPECT_EQ(logged("Error showing privacy options form"), 0u);
}

TEST_F(MenuReviewTest, ThePrivacyFormClosesAReviewPromptOnScreen) {
    playedEnough(3, 5);
    enterMenu();
    run(0.5);
    ASSERT_TRUE(prompting());
    menu->popups().ShowPrivacyForm();
    run(0.5);
    EXPECT_FALSE(prompting());
    EXPECT_FALSE(menu->review().prompting());
    EXPECT_EQ(logged("Showing privacy options form."), 1u);
}

}  // namespace trovanix::testing
