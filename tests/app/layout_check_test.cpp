// The layout check on small interfaces with one fault planted in each, and the text measure it
// shares with the window.

#include <gtest/gtest.h>

#include <algorithm>

#include "LayoutCheck.h"
#include "TextMetrics.h"
#include "ui/ui_fixture.h"

using namespace trovanix;
using namespace trovanix::app;

namespace {

// A screen with a title and two buttons side by side, well apart, inside a 1920x1080 screen.
std::string scene(const std::string& extra) {
    // The two raw strings close around `extra`, which lands in UI Root's child list right after
    // Home, so it must be empty or begin with a comma. Added objects are siblings of Home, hence
    // paths such as "UI Root/Extra". Positions are offsets from the middle with y upwards: Play
    // spans x -450 to -150 and Quit 150 to 450, both y -50 to 50.
    return R"({"objects": [
      {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
      {"name": "UI Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Home", "components": [{"type": "Sprite", "width": 1920, "height": 1080}], "children": [
          {"name": "Title", "position": [0, 400, 0], "components": [{"type": "Label", "text": "Trovanix", "width": 600, "height": 90, "depth": 1}]},
          {"name": "Play", "position": [-300, 0, 0], "components": [{"type": "Button", "width": 300, "height": 100, "depth": 1}],
           "children": [{"name": "Label", "components": [{"type": "Label", "text": "Play", "width": 260, "height": 70, "depth": 2}]}]},
          {"name": "Quit", "position": [300, 0, 0], "components": [{"type": "Button", "width": 300, "height": 100, "depth": 1}],
           "children": [{"name": "Label", "components": [{"type": "Label", "text": "Quit", "width": 260, "height": 70, "depth": 2}]}]}
        ]}
        )" + extra + R"(
      ]}
    ]})";
}

class LayoutCheckTest : public trovanix::testing::UiTest {
protected:
    // Loads the base scene plus `extra` and runs the check under the state name "fixture". The
    // scene is built in here, so a test whose `screens` must point at its objects cannot use this
    // helper and does the steps itself.
    std::vector<LayoutFinding> check(const std::string& extra, const LayoutScreens& screens = {}) {
        UISystem::of(*e).screenSize = {1920, 1080};
        loadJson(scene(extra));
        return CheckLayout(*e, "fixture", screens, TextMetrics::Interface());
    }
};

// The baseline for the other tests: since the plain scene gives no findings, a finding elsewhere
// comes from what that test added.
TEST_F(LayoutCheckTest, AScreenLaidOutWellHasNoFindings) {
    ASSERT_TRUE(TextMetrics::Interface().loaded()) << "the interface font is missing";
    const auto found = check("");
    for (const auto& f : found) ADD_FAILURE() << DescribeFinding(f);
}

TEST_F(LayoutCheckTest, EachPlantedFaultIsFoundAndNamed) {
    // `first` and `second` are matched as endings of the finding's two object paths; an empty
    // `second` matches whatever the finding holds there.
    struct Case {
        const char* what;
        std::string extra;
        const char* kind;
        const char* first;   // a path ending
        const char* second;  // a path ending, or ""
    };
    // Worked positions: Extra spans x -250 to -50 and y -30 to 70, so it shares 100 by 80 with
    // Play and stays clear of Quit. Collect reaches down to y -580, past the screen's edge at
    // -540. Panel spans x -500 to -100 at depth 5, hiding the whole of Play at depth 1 and taking
    // its taps.
    const Case cases[] = {
        {"a button planted over another",
         R"(, {"name": "Extra", "position": [-150, 20, 0], "components": [{"type": "Button", "width": 200, "height": 100, "depth": 1}]})",
         "overlap", "Home/Play", "UI Root/Extra"},
        {"a text over a button's label",
         R"(, {"name": "Note", "position": [300, 0, 0], "components": [{"type": "Label", "text": "Quit now", "width": 300, "height": 60, "depth": 3}]})",
         "overlap", "Quit/Label", "UI Root/Note"},
        {"a button half below the screen",
         R"(, {"name": "Collect", "position": [0, -530, 0], "components": [{"type": "Button", "width": 300, "height": 100, "depth": 1}]})",
         "off-screen", "UI Root/Collect", ""},
        {"a long text in a narrow box",
         R"(, {"name": "Long", "position": [0, -300, 0], "components": [{"type": "Label", "text": "A new warehouse is waiting for you, come and see it now!", "width": 120, "height": 40}]})",
         "text-too-wide", "UI Root/Long", ""},
        {"a panel covering a button",
         R"(, {"name": "Panel", "position": [-300, 0, 0], "components": [{"type": "Sprite", "width": 400, "height": 300, "depth": 5, "raycastTarget": true}]})",
         "tap-blocked", "Home/Play", "UI Root/Panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = check(c.extra);
        bool seen = false;
        for (const auto& f : found) {
            // The size test comes first because the subtraction is unsigned: with a tail longer
            // than the path it would wrap, and `compare` would throw.
            const auto endsWith = [](const std::string& s, std::string_view tail) {
                return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
            };
            // An overlap has no natural first object, so the pair also counts when reported the
            // other way round. The state and rectangle are checked only for the order written in
            // the table.
            if (f.kind == c.kind && endsWith(f.first, c.first) && endsWith(f.second, c.second)) {
                seen = true;
                EXPECT_EQ(f.state, "fixture");
                EXPECT_GT(f.firstRect.width(), 0);
            } else if (f.kind == c.kind && endsWith(f.first, c.second) && endsWith(f.second, c.first)) {
                seen = true;
            }
        }
        EXPECT_TRUE(seen) << "no " << c.kind << " finding";
        for (const auto& f : found) SCOPED_TRACE(DescribeFinding(f));
    }
}

// Backdrop reaches 340 past the screen at left and right and 160 at top and bottom. Dim takes taps
// above both buttons just as Panel does in the planted faults; the difference is that it fills the
// screen.
TEST_F(LayoutCheckTest, BackdropsAndModalLayersAreNotFaults) {
    // A background larger than the screen bleeds past it; a popup's full-screen layer holds the
    // buttons behind it on purpose.
    const auto found = check(R"(,
        {"name": "Backdrop", "components": [{"type": "Sprite", "width": 2600, "height": 1400, "depth": -1}]},
        {"name": "Dim", "components": [{"type": "Sprite", "width": 1920, "height": 1080, "depth": 10, "raycastTarget": true}]})");
    for (const auto& f : found) ADD_FAILURE() << DescribeFinding(f);
}

TEST_F(LayoutCheckTest, TwoScreensShownTogetherAreFound) {
    const std::string second = R"(,
        {"name": "Garage", "components": [{"type": "Sprite", "width": 1920, "height": 1080}], "children": [
          {"name": "Tab", "position": [0, -400, 0], "components": [{"type": "Button", "width": 200, "height": 80, "depth": 1}]}]})";
    UISystem::of(*e).screenSize = {1920, 1080};
    loadJson(scene(second));
    // Built after loading, since it points at the loaded objects: first the screens that exclude
    // each other, then the one meant to be showing.
    LayoutScreens screens{{&object("Home"), &object("Garage")}, &object("Home")};
    auto found = CheckLayout(*e, "two", screens, TextMetrics::Interface());
    // Exactly one finding: Garage's Tab lies at y -440 to -360, clear of Home's controls, and the
    // two full-screen sprites are not reported as an overlap.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, "inactive-screen");
    EXPECT_NE(found[0].detail.find("UI Root/Garage"), std::string::npos) << found[0].detail;

    // Garage stays listed in `screens`, so the empty result shows that a listed screen is no fault
    // once it is inactive.
    object("Garage").SetActive(false);
    e->Step(0.02);
    EXPECT_TRUE(CheckLayout(*e, "one", screens, TextMetrics::Interface()).empty());
}

TEST_F(LayoutCheckTest, TappableControlsAreInReadingOrderAndReachable) {
    UISystem::of(*e).screenSize = {1920, 1080};
    loadJson(scene(R"(,
        {"name": "Top", "position": [500, 300, 0], "components": [{"type": "Button", "width": 200, "height": 80, "depth": 1}]},
        {"name": "Hidden", "position": [300, 0, 0], "components": [{"type": "Sprite", "width": 400, "height": 200, "depth": 5, "raycastTarget": true}]},
        {"name": "Gone", "position": [0, -2000, 0], "components": [{"type": "Button", "width": 200, "height": 80}]})"));
    std::vector<std::string> names;
    for (Widget* w : TappableControls(*e)) names.push_back(w->gameObject().name());
    // Top comes first for its height, though it is loaded after Home. Quit is missing because
    // Hidden covers x 100 to 500 above it, and Gone lies far below the screen.
    EXPECT_EQ(names, (std::vector<std::string>{"Top", "Play"}));
}

TEST(TextMetrics, FitsATextToItsBoxDownToTheReadableSize) {
    const TextMetrics& m = TextMetrics::Interface();
    ASSERT_TRUE(m.loaded());
    const float w40 = m.width("Garage", 40);
    EXPECT_GT(w40, 60);
    // Width grows in proportion to size, and a text of several lines is as wide as its widest
    // line.
    EXPECT_NEAR(m.width("Garage", 80), 2 * w40, 0.01f);
    EXPECT_NEAR(m.width("Garage\nCareer and more", 40), m.width("Career and more", 40), 0.01f);

    // A short text keeps the size its box's height gives.
    TextFit f = m.fit("Play", 400, 100, 17);
    // A box 100 high gives size 62 to one line; two lines get 50 each and so 31, as checked below.
    EXPECT_FLOAT_EQ(f.size, 62);
    EXPECT_LE(f.width, 400);
    // A longer one is made smaller to fit the width...
    f = m.fit("Settings and controls", 300, 100, 17);
    EXPECT_LT(f.size, 62);
    // Shrinking aims at 96% of the box's width, here 288 of 300, which leaves a small margin at
    // the sides.
    EXPECT_NEAR(f.width, 300 * 0.96f, 0.5f);
    // ...but not below the readable size, where it runs over its box.
    f = m.fit("A new warehouse is waiting for you!", 120, 40, 17);
    EXPECT_FLOAT_EQ(f.size, 17);
    EXPECT_GT(f.width, 120);
    // Two lines share the height.
    EXPECT_FLOAT_EQ(m.fit("One\nTwo", 400, 100, 17).size, 31);
    // A sentence in a box with room for lines is broken at its spaces rather than shrunk.
    const std::string help = "Deliver every pallet to its point and park in the finish zone to end the level";
    // The same sentence in a low box is the yardstick: it stays on one line there and has to
    // shrink, so the taller box must give both more lines and a larger size.
    const TextFit one = m.fit(help, 600, 40, 17);
    EXPECT_EQ(one.lines, 1);
    f = m.fit(help, 600, 200, 17);
    EXPECT_GT(f.lines, 1);
    EXPECT_GT(f.size, one.size);
    EXPECT_LE(f.width, 600 * 0.96f + 0.5f);
    EXPECT_LE(f.height, 200);
    // Turning the breaks back into spaces must give the sentence again: each break replaces one
    // space, and no character is lost or added.
    std::string joined = f.text;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, help);
    // A single word is never broken.
    EXPECT_EQ(m.fit("Supercalifragilistic", 100, 200, 17).lines, 1);
    EXPECT_TRUE(m.covers("Trovanix Ünïcode Кириллица"));
}

TEST(TextMetrics, MarkupIsNotMeasured) {
    std::string out;
    bool strike = false;
    CleanLabelText("[FF0000]Sale[-] [s]$100[/s]", out, strike);
    EXPECT_EQ(out, "Sale $100");
    EXPECT_TRUE(strike);
    // `out` and `strike` are reused on purpose: the call must replace the old text and clear the
    // flag the first call set. Brackets that hold no known tag stay in the text.
    CleanLabelText("[not a tag] x", out, strike);
    EXPECT_EQ(out, "[not a tag] x");
    EXPECT_FALSE(strike);
}

}  // namespace
