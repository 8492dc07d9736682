#pragma once
// The layout check of one shown state of the interface: what a player sees laid out wrong.
//   overlap          two visible texts or controls overlap (a text is its ink, a control its box)
//   off-screen       a drawn widget lies partly outside the screen (one wholly outside is parked
//                    there, as these screens put away what slides out, and is not drawn)
//   text-too-wide    a text does not fit its box even at the smallest readable size
//   tap-blocked      a shown, enabled control whose centre a tap cannot reach (another is on top)
//   inactive-screen  a widget drawn from a screen that is not the active one (two screens shown)
// Call it with the tweens at rest: a widget sliding in is off the screen on the way.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UIRoot.h"

namespace trovanix {
class Engine;
class GameObject;
class Widget;
}  // namespace trovanix

namespace trovanix::app {

class TextMetrics;

struct LayoutFinding {
    std::string kind;
    std::string state;  // the state's name: how it was reached
    std::string first, second;  // object paths (second empty when one widget is enough)
    UIRect firstRect, secondRect;  // screen pixels, origin bottom left
    std::string detail;
};

// The screens of a menu: a widget under one of them that is not `active` is drawn from a screen
// that is not the active one.
struct LayoutScreens {
    std::vector<const GameObject*> screens;
    const GameObject* active = nullptr;
};

std::vector<LayoutFinding> CheckLayout(Engine& engine, std::string_view state, const LayoutScreens& screens,
                                       const TextMetrics& metrics);

// What a player can do now, as a text: the active scene's name and the paths of the controls a tap
// reaches. Two states with the same signature offer the same taps.
std::string ShownSignature(Engine& engine);

// The controls a tap reaches now (shown, enabled, centre on the screen and the topmost there), in
// reading order: top to bottom, then left to right.
std::vector<Widget*> TappableControls(Engine& engine);

// One line naming a finding: "overlap in STATE: A [x0,y0 x1,y1] and B [..]: detail".
std::string DescribeFinding(const LayoutFinding& f);

}  // namespace trovanix::app
