// A controller's screens and popups, toggles, and the scroll view that rests on pages.

#include <string>
#include <vector>

#include "platform/ui/Screens.h"
#include "ui_fixture.h"

using namespace trovanix;
using trovanix::testing::UiTest;

namespace {
// Records the events it receives, in order, so a test can compare both their values and their
// number. Scenes connect widgets to it through the handler names registered below.
class ToggleReceiver : public Component {
    TROVANIX_COMPONENT(ToggleReceiver)
public:
    std::vector<std::string> calls;
    void Flag(bool b) { calls.push_back(b ? "on" : "off"); }
    void Page(int p) { calls.push_back("page " + std::to_string(p)); }
};
}  // namespace

// Registration lets a scene name this type in its JSON; the body is empty because there are no
// fields to read from there.
TROVANIX_REGISTER_COMPONENT(ToggleReceiver) {}
TROVANIX_REGISTER_HANDLERS(ToggleReceiver) {
    // These strings must match the "handler" entries in the scenes.
    handlers.add("Flag", &ToggleReceiver::Flag);
    handlers.add("Page", &ToggleReceiver::Page);
}

namespace {

// Six plain objects under one root, sorted into screens, popups and an object hidden on change.
// Only `activeSelf` is examined, so no widgets are needed.
class ScreensTest : public UiTest {
protected:
    void SetUp() override {
        // Home and Bar start out active, the other four hidden.
        loadJson(R"({"objects": [{"name": "Root", "children": [
          {"name": "Home"}, {"name": "Settings", "active": false}, {"name": "Play", "active": false},
          {"name": "Bar"}, {"name": "HelpA", "active": false}, {"name": "HelpB", "active": false}]}]})");
        for (const char* n : {"Home", "Settings", "Play"}) screens.addScreen(&object(n));
        screens.addPopup(&object("HelpA"));
        screens.addPopup(&object("HelpB"));
        screens.addHiddenOnChange(&object("Bar"));
        screens.addScreen(nullptr);  // optional objects may be missing
        screens.setHome(&object("Home"));
    }
    // Lists the active objects in the fixed order of this loop, not in the order they were opened;
    // expected lists must be written the same way.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const char* n : {"Home", "Settings", "Play", "Bar", "HelpA", "HelpB"})
            if (object(n).activeSelf()) out.push_back(n);
        return out;
    }
    ScreenSet screens;
};

TEST_F(ScreensTest, ShowingAScreenHidesEveryOtherScreenPopupAndChangeHiddenObject) {
    screens.OpenPopup(&object("HelpA"));
    screens.Show(&object("Settings"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Settings"}));
    EXPECT_EQ(screens.current(), &object("Settings"));
    // Bar does not come back with Home: changing screens hides it but never shows it again.
    screens.ShowHome();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Home"}));
    screens.HideAll();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(screens.current(), nullptr);
    // A screen hidden from outside is no longer the current one.
    screens.Show(&object("Play"));
    // The set is not told about this change, so current() has to take the object's real state into
    // account.
    object("Play").SetActive(false);
    EXPECT_EQ(screens.current(), nullptr);
}

TEST_F(ScreensTest, BackTargetsAreChosenByTheButtonsName) {
    int actions = 0;
    // A back target is either an object to show or an action to run; the action here has to show
    // its screen itself.
    screens.setBack("Button_BackToPlay", &object("Play"));
    screens.setBack("Button_BackToHome", [&] {
        ++actions;
        screens.ShowHome();
    });
    screens.Show(&object("Settings"));
    EXPECT_TRUE(screens.Back("Button_BackToPlay"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Play"}));
    EXPECT_TRUE(screens.Back("Button_BackToHome"));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Home"}));
    // An unknown name is reported with false and leaves the screen as it is.
    EXPECT_FALSE(screens.Back("Button_Elsewhere"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Home"}));
    // A name set again replaces its target.
    screens.setBack("Button_BackToPlay", &object("Settings"));
    screens.Back("Button_BackToPlay");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Settings"}));
}

TEST_F(ScreensTest, PopupsToggleOneAtATimeAboveTheScreen) {
    // Showing Home also hides Bar, so the lists below hold just the screen and its popup.
    screens.ShowHome();
    // The result tells whether the popup is open afterwards.
    EXPECT_TRUE(screens.TogglePopup(&object("HelpA")));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Home", "HelpA"}));
    EXPECT_TRUE(screens.TogglePopup(&object("HelpB")));  // the other one closes
    EXPECT_EQ(shown(), (std::vector<std::string>{"Home", "HelpB"}));
    EXPECT_FALSE(screens.TogglePopup(&object("HelpB")));  // pressed again: closed
    EXPECT_EQ(shown(), (std::vector<std::string>{"Home"}));
    EXPECT_FALSE(screens.anyPopupOpen());
}

TEST_F(UiTest, TogglesFlipAndGroupsActAsRadioButtons) {
    // The toggles are 100 wide and at least 200 apart, so a tap hits exactly one. In the group, B
    // alone reports to the receiver, which lets the checks below count its events.
    loadJson(R"({"objects": [{"name": "Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot"}],
      "children": [
        {"name": "R", "components": [{"type": "ToggleReceiver"}]},
        {"name": "Check", "active": true},
        {"name": "T", "position": [-600, 0, 0], "components": [{"type": "Toggle", "width": 100, "height": 100,
          "checkmark": "Check", "onValueChange": [{"target": "R", "handler": "Flag"}]}]},
        {"name": "Off", "position": [-300, 0, 0], "components": [{"type": "Toggle", "width": 100, "height": 100,
          "interactable": false, "onValueChange": [{"target": "R", "handler": "Flag"}]}]},
        {"name": "Group", "children": [
          {"name": "A", "position": [0, 0, 0], "components": [{"type": "Toggle", "width": 100, "height": 100,
            "group": 1, "value": true}]},
          {"name": "B", "position": [200, 0, 0], "components": [{"type": "Toggle", "width": 100, "height": 100,
            "group": 1, "onValueChange": [{"target": "R", "handler": "Flag"}]}]},
          {"name": "C", "position": [400, 0, 0], "components": [{"type": "Toggle", "width": 100, "height": 100,
            "group": 2, "value": true}]}]}
      ]}]})");
    auto& r = *object("R").GetComponent<ToggleReceiver>();
    EXPECT_FALSE(object("Check").activeSelf());  // the checkmark follows the state from the start
    // A press and release on the widget's own position, with the same finger throughout.
    auto tap = [&](const char* name) {
        down(1, at(name));
        up(1);
    };
    tap("T");
    EXPECT_TRUE(widget<Toggle>("T").value());
    EXPECT_TRUE(object("Check").activeSelf());
    tap("T");
    EXPECT_FALSE(widget<Toggle>("T").value());
    EXPECT_FALSE(object("Check").activeSelf());
    // This toggle has the same handler as T, so had it reacted, a third call would appear in the
    // list.
    tap("Off");
    EXPECT_FALSE(widget<Toggle>("Off").value());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"on", "off"}));

    r.calls.clear();
    tap("B");
    EXPECT_TRUE(widget<Toggle>("B").value());
    EXPECT_FALSE(widget<Toggle>("A").value());
    EXPECT_TRUE(widget<Toggle>("C").value());  // another group
    tap("B");  // an on radio button stays on
    EXPECT_TRUE(widget<Toggle>("B").value());
    // B is switched off by the tap on A and reports it, although B itself was not touched. The
    // second tap on B added no call, so the list is one "on" and one "off".
    tap("A");
    EXPECT_FALSE(widget<Toggle>("B").value());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"on", "off"}));
    // Set this way, the group is left with nothing on, which a tap on the active button cannot
    // achieve.
    widget<Toggle>("A").setValueSilently(false);
    EXPECT_FALSE(widget<Toggle>("A").value());
    EXPECT_EQ(r.calls.size(), 2u);
}

// A view of three pages, each 1000 wide, whose content starts at x = 50. Page p therefore rests at
// 50 - 1000p, so page 2 is at -1950; the start offset must survive the paging.
class PagedTest : public UiTest {
protected:
    void SetUp() override {
        loadJson(R"({"objects": [{"name": "Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot"}],
          "children": [
            {"name": "R", "components": [{"type": "ToggleReceiver"}]},
            {"name": "View", "components": [{"type": "PagedScrollView", "width": 1000, "height": 600,
              "content": "Content", "movement": 0, "pageCount": 3, "pageSize": [1000, 0], "snapSeconds": 0.2,
              "onPageChange": [{"target": "R", "handler": "Page"}]}],
              "children": [{"name": "Content", "position": [50, 0, 0]}]}
          ]}]})");
    }
    PagedScrollView& view() { return widget<PagedScrollView>("View"); }
    float contentX() { return object("Content").transform().localPosition().x; }
    // A drag of dx screen pixels (the root maps one unit to one pixel here) in steps, then released.
    void drag(float dx) {
        // The drag moves in four equal parts, so -200 passes through -50, -100 and -150 before the
        // finger lifts.
        const Vector2 p = at("View");
        down(1, p);
        for (int i = 1; i <= 4; ++i) move(1, {p.x + dx * static_cast<float>(i) / 4, p.y});
        up(1);
    }
    void settle() {
        // Twenty steps of 0.02 s make 0.4 s, twice the snap time of 0.2 s.
        for (int i = 0; i < 20; ++i) e->Step(0.02);
    }
    std::vector<std::string>& calls() { return object("R").GetComponent<ToggleReceiver>()->calls; }
};

TEST_F(PagedTest, ADragPastTheFlickFractionMovesOnePageAndAShortOneSnapsBack) {
    // The drags below are given in pixels but judged as parts of a page, which holds only while
    // one unit is one pixel.
    ASSERT_EQ(view().root()->pixelsPerUnit(), 1.0f);
    drag(-100);  // 10 % of a page: back to page 0
    EXPECT_EQ(view().page(), 0);
    EXPECT_TRUE(view().snapping());
    settle();
    EXPECT_FLOAT_EQ(contentX(), 50);
    drag(-200);  // 20 %: on to page 1
    EXPECT_EQ(view().page(), 1);
    settle();
    EXPECT_FALSE(view().snapping());
    EXPECT_FLOAT_EQ(contentX(), 50 - 1000);
    // From page 1 this puts the content 2400 from its start, or 2.4 pages, and the nearest page is
    // 2.
    drag(-1400);  // far past the next page: the nearest one
    settle();
    EXPECT_EQ(view().page(), 2);
    drag(-300);  // past the last page: stays on it
    settle();
    EXPECT_EQ(view().page(), 2);
    EXPECT_FLOAT_EQ(contentX(), 50 - 2000);
    // Dragging to the right goes back, here by 30 % of a page from page 2 to page 1.
    drag(300);
    settle();
    EXPECT_EQ(view().page(), 1);
    // Three entries for six drags: snapping back, or staying on the last page, sends no event.
    EXPECT_EQ(calls(), (std::vector<std::string>{"page 1", "page 2", "page 1"}));
}

TEST_F(PagedTest, SetPageGlidesOnUnscaledTimeOrJumps) {
    e->time().setTimeScale(0);  // a paused game still pages
    view().SetPage(2);
    // Half of the 0.2 s glide has passed. The checks ask only that the content is somewhere
    // between the two pages, so they hold for whatever easing is used.
    e->Step(0.1);
    const float halfway = contentX();
    EXPECT_LT(halfway, 50.0f);
    EXPECT_GT(halfway, 50.0f - 2000.0f);
    settle();
    EXPECT_FLOAT_EQ(contentX(), 50 - 2000);
    // The jump is complete when the call returns; the position is checked without another step.
    view().SetPage(-4, true);  // clamped, at once
    EXPECT_EQ(view().page(), 0);
    EXPECT_FLOAT_EQ(contentX(), 50);
    view().SetPage(0);  // no change, no event
    EXPECT_EQ(calls(), (std::vector<std::string>{"page 2", "page 0"}));
}

}  // namespace
