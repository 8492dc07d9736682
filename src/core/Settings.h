#pragma once
// The profile's settings table: 30 whole numbers, each index one setting that the settings screen,
// the pause panel, the driving controls and the level read and write with the same meaning.
// Indices not named here carry no setting.

#include <cstddef>

namespace trovanix::settings {

inline constexpr std::size_t kCount = 30;

inline constexpr int kSoundEffects = 0;        // 0 off, 1 on (the sound-effect volume)
inline constexpr int kMusic = 1;               // 0 off, 1 on (the music volume)
inline constexpr int kControlScheme = 2;       // ControlScheme below
inline constexpr int kLanguage = 4;            // 0..16, the language table's entry
inline constexpr int kDifficulty = 6;          // 0 Normal, 1 Hard, 2 Easy, 3 Zen, 4 Extreme
inline constexpr int kGraphicsQuality = 7;     // 0 Ultra, 1 High, 2 Medium, 3 Low
inline constexpr int kAntiAliasing = 8;        // 0 two samples per pixel, 1 off
inline constexpr int kSteeringSensitivity = 17;  // 0 normal, 1 high
inline constexpr int kFrameRateLimit = 18;     // 0 30, 1 60, 2 100, 3 120, 4 144 frames a second
inline constexpr int kSkipParking = 20;        // 0 off, 1 on
inline constexpr int kInvertVerticalAxis = 21;  // 0 off, 1 on
inline constexpr int kChaseCamera = 22;        // 0 off, 1 on: the chase view joins the camera cycle

// Values of kControlScheme.
inline constexpr int kSchemeWheel = 0;
inline constexpr int kSchemeButtons = 1;
inline constexpr int kSchemeGamepad = 2;

}  // namespace trovanix::settings
