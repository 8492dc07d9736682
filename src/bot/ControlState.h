#pragma once
// What a driver asks of the driving controls for one physics step: which controls its fingers
// hold and where. Values are whole percent so that a recorded script replays them exactly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace trovanix::bot {

// How the player steers in the running level: the on-screen wheel and the gamepad's stick take
// an angle (ControlState::wheel), the arrow buttons are held or not (left, right).
enum class Steering { Wheel, Buttons, Stick };

struct ControlState {
    bool forward = false;  // the forward pedal is held ...
    bool brake = false;    // ... the reverse pedal
    bool left = false;     // arrow buttons (buttons scheme)
    bool right = false;
    bool up = false;  // fork buttons
    bool down = false;
    std::int8_t pedal = 0;    // forward pedal travel, 0..100 %
    std::int8_t reverse = 0;  // reverse pedal travel, 0..100 %
    std::int8_t wheel = 0;    // on-screen wheel (or stick), -100..100 % of its range, clockwise positive

    bool operator==(const ControlState&) const = default;
};

// A recorded run: the control states of consecutive physics steps, counted from the first step
// after the start popup closed, and what the run was played with.
// One file of the data folder a run started from.
struct StartFile {
    std::string name;  // a plain file name: letters, digits, '.', '_', '-', not starting with '.'
    std::vector<std::uint8_t> bytes;
    bool operator==(const StartFile&) const = default;
};

struct ControlScript {
    std::string level;       // scene name
    std::string difficulty;  // "normal", "hard", ...
    std::uint64_t seed = 1;
    double fixedDeltaTime = 0.02;
    // The data folder's files as the run found them (the save, the preferences, ...): a replay starts
    // from them, so it plays the same level whatever the folder holds by then. Unset in scripts
    // written before they were carried.
    std::optional<std::vector<StartFile>> startFiles;
    std::vector<ControlState> steps;
    // The steps after which the driver started the next round of pallet pressure, in order: its
    // choice, not the level's, so a replay takes it from here.
    std::vector<std::size_t> nextRoundAfter;
};

// The most a script carries: files and the bytes of one.
inline constexpr std::size_t kMaxStartFiles = 64;
inline constexpr std::size_t kMaxStartFileBytes = 4u << 20;
bool IsStartFileName(std::string_view name);

// The file format, one line per step after a header:
//
//   trovanix-controls 1
//   level 1
//   difficulty normal
//   seed 1
//   dt 0.02
//   files 2
//   file prefs.json 64            (the name and the byte count, then the bytes
//   data eyJ...                    in base64, 76 characters a line)
//   file trovanix.dat 4195
//   data AAEC...
//   steps 4210
//   # forward brake left right up down pedal reverse wheel
//   1 0 0 0 0 0 90 0 -12
//   next-round
//   ...
//
// A "next-round" line: after the step before it, the driver started the next round (pallet
// pressure's button between rounds).
// Lines starting with "#" are comments. Throws ScriptError naming the line on bad input. A script
// is read whole from a file of at most kMaxScriptFileSize bytes; no line is longer than
// kMaxScriptLineLength characters (a step takes about 25).
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxScriptFileSize = 64u << 20;  // a million steps and more
inline constexpr std::size_t kMaxScriptLineLength = 4096;

void WriteControlScript(std::ostream& out, const ControlScript& script);
ControlScript ReadControlScript(std::istream& in, const std::string& sourceName);

}  // namespace trovanix::bot
