// Widget events bound to named handlers, pointer routing, sliders, anchors, grids and scroll views.

#include <string>
#include <vector>

#include "ui_fixture.h"

using namespace trovanix;
using trovanix::testing::UiTest;

namespace {
// Has one method for each kind of argument a binding can pass. They all write to the same list, so
// a test can compare the order of calls across handlers as well as their values.
class Receiver : public Component {
    TROVANIX_COMPONENT(Receiver)
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    // std::to_string prints six decimals, so 0.25 becomes "0.250000" and the first four characters
    // keep "0.25".
    void Value(float v) { calls.push_back("Value " + std::to_string(v).substr(0, 4)); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Flag(bool b) { calls.push_back(b ? "Flag true" : "Flag false"); }
    void From(GameObject* o) { calls.push_back("From " + (o ? o->name() : std::string("none"))); }
};
// Counts the drags it hears, and on its first one adds a second listener to its object.
class DragCounter : public Component, public PointerHandler {
    TROVANIX_COMPONENT(DragCounter)
public:
    int drags = 0;
    bool addsAnother = false;
    void OnDrag(const PointerEvent&) override {
        ++drags;
        if (addsAnother) {
            // Cleared before the add, so later drags add no more. The new counter starts with the
            // flag off and adds none of its own.
            addsAnother = false;
            // This changes the object's component list while the event is still being sent to that
            // object.
            gameObject().AddComponent<DragCounter>();
        }
    }
};
// Shares the handler name Ping with Receiver, so a binding has to name the component to reach this
// one.
class OtherReceiver : public Component {
    TROVANIX_COMPONENT(OtherReceiver)
public:
    int pings = 0;
    void Ping() { ++pings; }
};
}  // namespace

TROVANIX_REGISTER_COMPONENT(Receiver) {}
TROVANIX_REGISTER_HANDLERS(Receiver) {
    handlers.add("Ping", &Receiver::Ping);
    handlers.add("Value", &Receiver::Value);
    handlers.add("Count", &Receiver::Count);
    handlers.add("Flag", &Receiver::Flag);
    handlers.add("From", &Receiver::From);
}
TROVANIX_REGISTER_COMPONENT(OtherReceiver) {}
TROVANIX_REGISTER_COMPONENT(DragCounter) {}
TROVANIX_REGISTER_HANDLERS(OtherReceiver) { handlers.add("Ping", &OtherReceiver::Ping); }

namespace {

// Pastes buttonEvents into the Button's own JSON object, where it must be a list of keys without a
// leading comma. The text in more goes after B among Root's children and must bring its own
// leading comma; left empty, B is the last child.
std::string scene(const std::string& buttonEvents, const std::string& more = "") {
    return R"({"objects": [
      {"name": "Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot"}], "children": [
        {"name": "Target", "components": [{"type": "Receiver"}, {"type": "OtherReceiver"}]},
        {"name": "Other"},
        {"name": "B", "position": [0, 0, 0], "components": [{"type": "Button", "width": 200, "height": 100, )" +
           buttonEvents + R"(}]})" + more + R"(
      ]}]})";
}

}  // namespace

TEST_F(UiTest, EventsCallNamedHandlersWithTheirArguments) {
    // The arguments come from the bindings. The three From bindings differ only in "object":
    // without the key the handler gets the button that sent the event, with a name it gets that
    // object, and with null it gets a null pointer, recorded as "none".
    loadJson(scene(R"("onClick": [
        {"target": "Target", "handler": "Ping"},
        {"target": "Target", "handler": "Count", "int": 3},
        {"target": "Target", "handler": "Flag", "bool": true},
        {"target": "Target", "handler": "From"},
        {"target": "Target", "handler": "From", "object": "Other"},
        {"target": "Target", "handler": "From", "object": null},
        {"target": "Target", "component": "OtherReceiver", "handler": "Ping"}],
      "onPress": [{"target": "Target", "handler": "Value", "float": 0.25}])",
                   R"(,
        {"name": "S", "position": [0, 300, 0], "components": [{"type": "Slider", "width": 400, "height": 50,
          "onValueChange": [{"target": "Target", "handler": "Value"}, {"target": "Target", "handler": "Count"}]}]})"));
    auto& r = *object("Target").GetComponent<Receiver>();
    down(1, at("B"));
    up(1);
    // onPress runs on the way down, so its value comes first; the onClick bindings then run in the
    // order they are listed.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Value 0.25", "Ping", "Count 3", "Flag true", "From B", "From Other",
                                                 "From none"}));
    // The binding that names OtherReceiver reaches that component alone, which is why the list
    // above holds only one Ping.
    EXPECT_EQ(object("Target").GetComponent<OtherReceiver>()->pings, 1);

    r.calls.clear();
    down(1, at("S", 0.75f));
    // Bindings without an argument of their own receive the slider's value. Count takes an int, so
    // 0.75 loses its fraction and arrives as 0, while the 1.0 further down arrives as 1.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Value 0.75", "Count 0"}));
    r.calls.clear();
    widget<Slider>("S").setValue(0.75f);  // no change, no event
    widget<Slider>("S").setValue(7);      // clamped to 1
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Value 1.00", "Count 1"}));
}

TEST_F(UiTest, BindingsToMissingHandlersFailTheSceneLoad) {
    struct Case {
        std::string binding, message;
    };
    // Each row pairs a faulty binding with the part of the error text that is particular to it;
    // the file and event names are checked for all rows in the loop.
    const Case cases[] = {
        {R"({"target": "Target", "handler": "Pnig"})", "no component of object 'Root/Target' has a handler 'Pnig'"},
        {R"({"target": "Target", "component": "Button", "handler": "Ping"})",
         "object 'Root/Target' has no component 'Button' with a handler 'Ping'"},
        {R"({"target": "Nowhere", "handler": "Ping"})", "no object 'Nowhere' in the scene"},
        {R"({"handler": "Ping"})", "a binding needs a \"target\""},
        {R"({"target": "Target", "handler": "Ping", "args": 1})", "'args': unknown key"},
    };
    for (const Case& c : cases) {
        // Prints the binding with any failure, so the failing row can be told from the others.
        SCOPED_TRACE(c.binding);
        try {
            // The scene is otherwise valid, so the binding is the only reason for the load to
            // throw.
            loadJson(scene(R"("onClick": [)" + c.binding + "]"));
            ADD_FAILURE() << "loaded";
        } catch (const SceneLoadError& err) {
            const std::string what = err.what();
            EXPECT_NE(what.find("ui.json"), std::string::npos) << what;
            EXPECT_NE(what.find("'onClick'"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

TEST_F(UiTest, PointerPressesTheTopmostActiveWidgetAndClicksOnlyWhereItWentDown) {
    // High overlaps Low and wins by depth, 5 against 1. Two widgets of depth 9 lie above both and
    // must not take the press: Hidden because it is inactive, and Label although it is active.
    // Hidden would show itself in the list as "From Hidden".
    loadJson(R"({"objects": [{"name": "Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot"}],
      "children": [
        {"name": "Target", "components": [{"type": "Receiver"}]},
        {"name": "Low", "components": [{"type": "Button", "width": 400, "height": 400, "depth": 1,
          "onPress": [{"target": "Target", "handler": "From"}], "onClick": [{"target": "Target", "handler": "Ping"}]}]},
        {"name": "High", "position": [100, 0, 0], "components": [{"type": "Button", "width": 100, "height": 100,
          "depth": 5, "onPress": [{"target": "Target", "handler": "From"}],
          "onRelease": [{"target": "Target", "handler": "Count", "int": 1}],
          "onDragStart": [{"target": "Target", "handler": "Count", "int": 2}],
          "onDragEnd": [{"target": "Target", "handler": "Count", "int": 3}],
          "onClick": [{"target": "Target", "handler": "Flag", "bool": true}]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Button", "width": 2000, "height": 2000,
          "depth": 9, "onPress": [{"target": "Target", "handler": "From"}]}]},
        {"name": "Label", "components": [{"type": "Label", "width": 2000, "height": 2000, "depth": 9}]}
      ]}]})");
    auto& r = *object("Target").GetComponent<Receiver>();
    // Released where it went down, moved under the drag threshold: a click.
    down(1, at("High"));
    // Six pixels are too few to begin a drag, so neither Count 2 nor Count 3 appears below.
    move(1, at("High") + Vector2{6, 0});
    up(1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"From High", "Count 1", "Flag true"}));
    EXPECT_FALSE(widget<Button>("High").pressed());

    // Dragged away: release and drag end, no click.
    r.calls.clear();
    down(1, at("High"));
    EXPECT_TRUE(widget<Button>("High").pressed());
    // This point is a tenth of the way in from Low's lower left corner, clear of High. High still
    // receives the drag and the release, because the pointer stays with the widget it pressed.
    move(1, at("Low", 0.1f, 0.1f));
    up(1);
    // The release is sent before the end of the drag, and Low hears nothing although the finger
    // came up over it.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"From High", "Count 2", "Count 1", "Count 3"}));

    // Two fingers hold two buttons; a finger that vanishes without an end is released.
    r.calls.clear();
    down(1, at("High"));
    down(2, at("Low", 0.1f, 0.1f));
    EXPECT_TRUE(widget<Button>("High").pressed());
    EXPECT_TRUE(widget<Button>("Low").pressed());
    // Drops both fingers without an endTouch, so the next step finds them missing rather than
    // ended.
    e->input().touches.clear();
    e->Step(0.02);
    EXPECT_FALSE(widget<Button>("High").pressed());
    EXPECT_FALSE(widget<Button>("Low").pressed());
    // Count 1 is High's release; Low binds none. Neither Flag true nor Ping follows, so a lost
    // finger does not count as a click.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"From High", "From Low", "Count 1"}));

    // The mouse is one more pointer.
    r.calls.clear();
    e->input().mouse.position = at("Low", 0.1f, 0.9f);
    e->input().mouse.leftHeld = true;
    // The button is a held state, not an event, so a step is needed while it is down and another
    // after it is let go.
    e->Step(0.02);
    e->input().mouse.leftHeld = false;
    e->Step(0.02);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"From Low", "Ping"}));
}

TEST_F(UiTest, AHeldObjectsHandlersFollowItsComponentsAsTheyChange) {
    loadJson(R"({"objects": [{"name": "Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot"}],
      "children": [{"name": "Pad", "components": [{"type": "Button", "width": 400, "height": 400},
                                                  {"type": "DragCounter"}]}]}]})");
    GameObject& pad = object("Pad");
    auto& first = *pad.GetComponent<DragCounter>();
    first.addsAnother = true;
    down(1, at("Pad"));
    // Twenty pixels are enough to begin a drag, where six in the test above were not.
    move(1, at("Pad") + Vector2{20, 0});  // the drag begins: the first hears it and adds a second
    std::vector<DragCounter*> counters = pad.GetComponents<DragCounter>();
    // Stops the test here if the second counter is absent, since the lines below index it.
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_EQ(first.drags, 1);
    EXPECT_EQ(counters[1]->drags, 1) << "added during the send, it hears the same event";
    move(1, at("Pad") + Vector2{40, 0});
    EXPECT_EQ(first.drags, 2);
    EXPECT_EQ(counters[1]->drags, 2);
    first.setEnabled(false);
    move(1, at("Pad") + Vector2{60, 0});
    EXPECT_EQ(first.drags, 2) << "a disabled handler hears nothing";
    EXPECT_EQ(counters[1]->drags, 3);
    // The pointer in counters must not be used after this, so the last check asks the object for
    // its components again.
    e->Destroy(*counters[1]);
    first.setEnabled(true);
    // Lets the destruction take effect before the next move. The finger stays still, so no drag is
    // sent: first goes from 2 to 3 by the move alone.
    e->Step(0.02);
    move(1, at("Pad") + Vector2{80, 0});
    EXPECT_EQ(first.drags, 3);
    EXPECT_EQ(pad.GetComponents<DragCounter>().size(), 1u) << "the destroyed one is gone, and heard nothing";
    up(1);
}

TEST_F(UiTest, SliderValueFollowsThePointerAlongItsDirection) {
    // H drives Bar as its foreground, V uses direction 3 and starts at 0.5, and Off does not
    // accept input.
    loadJson(R"({"objects": [{"name": "Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot"}],
      "children": [
        {"name": "Bar", "components": [{"type": "Sprite", "width": 10, "height": 10}]},
        {"name": "H", "position": [0, 300, 0], "components": [{"type": "Slider", "width": 400, "height": 50,
          "foreground": "Bar"}]},
        {"name": "V", "position": [-500, 0, 0], "components": [{"type": "Slider", "direction": 3, "width": 50,
          "height": 400, "value": 0.5}]},
        {"name": "Off", "position": [500, 0, 0], "components": [{"type": "Slider", "width": 50, "height": 400,
          "interactable": false}]}
      ]}]})");
    EXPECT_FLOAT_EQ(widget<Slider>("V").value(), 0.5f);
    // The press alone sets the value, without a drag: a quarter of the way along H gives 0.25, and
    // the foreground sprite's fill follows it.
    down(1, at("H", 0.25f));
    EXPECT_FLOAT_EQ(widget<Slider>("H").value(), 0.25f);
    EXPECT_FLOAT_EQ(widget<Sprite>("Bar").fillAmount, 0.25f);
    // Only the horizontal part of the position counts for H, so 300 pixels of height do not change
    // the 0.9.
    move(1, at("H", 0.9f) + Vector2{0, 300});  // off the slider, still dragging it
    EXPECT_NEAR(widget<Slider>("H").value(), 0.9f, 1e-5);
    // Half a width past the right end is held at 1.
    move(1, at("H", 1.5f));
    EXPECT_FLOAT_EQ(widget<Slider>("H").value(), 1.0f);
    up(1);
    down(1, at("V", 0.5f, 0.2f));
    // The point is 0.2 of the height above the bottom edge; measured from the top that is 1 - 0.2
    // = 0.8.
    EXPECT_NEAR(widget<Slider>("V").value(), 0.8f, 1e-5);  // top to bottom
    up(1);
    // Off has the default horizontal direction, so if it took this press in its middle its value
    // would become 0.5.
    down(1, at("Off", 0.5f, 0.7f));
    EXPECT_FLOAT_EQ(widget<Slider>("Off").value(), 0);
}

TEST_F(UiTest, AnchorsFollowTheScreenOtherWidgetsAndSceneObjects) {
    loadJson(R"({"objects": [
      {"name": "Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot", "fitHeight": true}],
       "children": [
        {"name": "Corner", "components": [{"type": "Sprite", "anchor": {"relativeLeft": 1, "relativeRight": 1,
          "relativeBottom": 0, "relativeTop": 0, "left": -230, "right": -50, "bottom": 60, "top": 360}}]},
        {"name": "Full", "components": [{"type": "Sprite", "anchor": {"target": null}}]},
        {"name": "Around", "components": [{"type": "Sprite", "anchor": {"target": "Corner", "left": -10,
          "right": 10, "bottom": -10, "top": 10}}]},
        {"name": "Over", "components": [{"type": "Sprite", "anchor": {"target": "Crate", "left": -200,
          "bottom": -100, "right": 200, "top": 300}}]}
      ]},
      {"name": "Crate", "position": [1000, 500, 0]}
    ]})");
    UIRect r = widget("Corner").rect();
    // The root's units have their origin at the centre of the screen, so 1920 by 1080 spans -960
    // to 960 and -540 to 540. Corner hangs on the right and bottom edges: 960 - 230 = 730, 960 -
    // 50 = 910, -540 + 60 = -480 and -540 + 360 = -180.
    EXPECT_FLOAT_EQ(r.xMin, 730);
    EXPECT_FLOAT_EQ(r.xMax, 910);
    EXPECT_FLOAT_EQ(r.yMin, -480);
    EXPECT_FLOAT_EQ(r.yMax, -180);
    // An anchor whose target is null and which has no offsets stretches the widget over the whole
    // screen.
    EXPECT_FLOAT_EQ(widget("Full").width, 1920);
    r = widget("Around").rect();
    // Around is Corner's rectangle grown by 10 on each side: 730 - 10 = 720 and -180 + 10 = -170.
    // It therefore depends on Corner being placed first.
    EXPECT_FLOAT_EQ(r.xMin, 720);
    EXPECT_FLOAT_EQ(r.yMax, -170);
    // A scene object as the default projection sees it: world x, y as pixels.
    r = widget("Over").screenRect();
    // The crate stands at 1000, 500 and the offsets are added to that point: 1000 - 200 = 800 on
    // the left and 500 + 300 = 800 at the top.
    EXPECT_FLOAT_EQ(r.xMin, 800);
    EXPECT_FLOAT_EQ(r.yMax, 800);

    // A wider screen at the same height: the corner moves out with the screen edge.
    UISystem::of(*e).screenSize = {2400, 1080};
    // Gives the anchors a step to run against the new size before the rectangles are read.
    e->Step(0.02);
    // The right edge now lies at 2400 / 2 = 1200 units. With the height unchanged a unit is still
    // one pixel, so the margin is 50 in both measures.
    EXPECT_FLOAT_EQ(widget("Corner").rect().xMax, 1200 - 50);
    EXPECT_FLOAT_EQ(widget("Corner").screenRect().xMax, 2400 - 50);
    // Fit-width on a half-size screen: one unit is half a pixel, the layout keeps its units.
    object("Root").GetComponent<UIRoot>()->fitWidth = true;
    object("Root").GetComponent<UIRoot>()->fitHeight = false;
    UISystem::of(*e).screenSize = {960, 540};
    e->Step(0.02);
    // Fitting the width keeps the layout 1920 units wide, so the edge is again at 960 - 50 = 910.
    EXPECT_FLOAT_EQ(widget("Corner").rect().xMax, 910);
    // At 960 / 1920 = 0.5 pixels for a unit, the margin of 50 units takes 25 pixels.
    EXPECT_FLOAT_EQ(widget("Corner").screenRect().xMax, 960 - 25);
}

TEST_F(UiTest, GridLaysOutActiveChildrenAndScrollViewMovesItsContent) {
    loadJson(R"({"objects": [{"name": "Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot"}],
      "children": [
        {"name": "G", "components": [{"type": "Grid", "cellWidth": 100, "cellHeight": 50, "maxPerLine": 2}],
         "children": [{"name": "a"}, {"name": "off", "active": false}, {"name": "b"}, {"name": "c"}]},
        {"name": "View", "components": [{"type": "ScrollView", "width": 500, "height": 500, "content": "Content",
          "movement": 1, "scrollRange": [0, 300]}]},
        {"name": "Content", "position": [0, 10, 0]}
      ]}]})");
    // Two cells fit on a line, each 100 by 50, and lines run downwards. The inactive child takes
    // no cell, so b follows a directly and c wraps to the second line.
    EXPECT_EQ(object("a").transform().localPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(object("b").transform().localPosition(), (Vector3{100, 0, 0}));
    EXPECT_EQ(object("c").transform().localPosition(), (Vector3{0, -50, 0}));
    object("off").SetActive(true);
    // Asks for a new layout, which the following step carries out.
    object("G").GetComponent<Grid>()->repositionNow = true;
    e->Step(0.02);
    // Once active, the child takes its place in child order: a and off fill the first line, b and
    // c the second.
    EXPECT_EQ(object("off").transform().localPosition(), (Vector3{100, 0, 0}));
    EXPECT_EQ(object("c").transform().localPosition(), (Vector3{100, -50, 0}));

    down(1, at("View"));
    move(1, at("View") + Vector2{40, 200});
    // Movement 1 scrolls vertically only: the 40 sideways are dropped, and the 200 upwards are
    // added to the content's starting height of 10.
    EXPECT_EQ(object("Content").transform().localPosition(), (Vector3{0, 210, 0}));
    move(1, at("View") + Vector2{40, 900});
    // The offset is counted from where the content started and is held within scrollRange, so 900
    // pixels of drag give 300.
    EXPECT_EQ(widget<ScrollView>("View").scrollOffset(), (Vector2{0, 300}));
    up(1);
    widget<ScrollView>("View").ResetPosition();
    // The reset goes back to the position from the scene, y = 10, not to zero, and does so without
    // a step.
    EXPECT_EQ(object("Content").transform().localPosition(), (Vector3{0, 10, 0}));
}
