#pragma once
// The pieces the summaries have in common (the ordinary, Extreme and Zen summaries of
// LevelSummaries, the survival and the rodeo summaries): widget helpers, the places the skip and
// continue buttons slide to, the count-up's waits and texts, and the stars a mode summary shows
// and records.

#include <optional>
#include <string>

#include "platform/math/Math.h"

namespace trovanix {

class GameObject;
class Label;
class LevelSummaries;
class PlayerDataManager;
class Sprite;
class UIManager;

namespace summary {

inline constexpr Vector3 kSkipShown{600, -365, 0};
inline constexpr Vector3 kSkipHidden{600, -2000, 0};
inline constexpr Vector3 kContinueWaiting{0, -1000, 0};
inline constexpr Vector3 kContinueShown{0, -365, 0};
inline constexpr Vector3 kPanelAbove{0, 1000, 0};  // where a summary panel starts its slide in
inline constexpr Vector3 kPanelShown{0, 67, 0};
inline constexpr int kCountUpSteps = 50;

// Shows or hides an optional object.
void show(GameObject* o, bool on);
void setText(Label* label, std::string text);
// Slides an optional object to a local position in 0.3 s, easing out.
void slide(GameObject* o, Vector3 to);
// A counted-up figure: the nearest integer, halves to even.
std::string rounded(double value);
// The label with a star's threshold: the star's first child.
Label* thresholdLabel(Sprite* star);

// A count-up wait of `seconds` at the summary's speed; none once the summary is skipped (what is
// left then runs at once).
std::optional<double> countUpWait(const LevelSummaries& summaries, double seconds);
// Step `step` of the count-up of a penalty of `count` × `each`: "-" and the figure so far, or "0"
// when there is nothing to take off.
std::string penaltyText(double count, double each, int step);

// A mode summary's start and end: the skip button slides in and the continue button waits below
// the screen; at the end the skip button slides out and the continue button in.
void buttonsAtStart(GameObject* skip, GameObject* continueButton);
void buttonsAtEnd(GameObject* skip, GameObject* continueButton);

// The stars stored for the running level (0..3).
int storedStars(const PlayerDataManager* profile);
// A mode summary's points reached `reached` stars: while counting, a star sound for each; the last
// time, the level's stored progress raised to each and the profile saved.
void starsReached(UIManager& ui, int reached, bool lastTime);

}  // namespace summary
}  // namespace trovanix
