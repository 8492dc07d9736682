#pragma once
// One level played headless from start to summary, as the menu would start it: the profile's
// level id and difficulty are set, the level scene is loaded (with its interface beside it) on
// the physics backend the caller has given the engine (the program gives it Bullet), and the
// engine runs in frames of one physics step each. A driver
// gives the controls for every step: the driving bot, or a recorded script. The run closes the
// start popup through its button, skips the summary's count-up through its button, and reads
// the summary's figures once it has finished.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bot/ControlState.h"

namespace trovanix {
class Engine;
class PosterCollectPanel;
class UIManager;
}

namespace trovanix::bot {

struct PlayOptions {
    std::string scene;     // the level's scene name
    int levelId = 1;
    std::optional<int> difficulty;  // the profile setting settings::kDifficulty; none: as the profile has it
    double maxSeconds = 600;        // of game time
    // A recorded run to replay; none: the bot drives.
    const ControlScript* replay = nullptr;
    // Receives the run's control states when set.
    ControlScript* record = nullptr;
    // Progress lines (pallets picked up and delivered, the finish, the summary).
    std::function<void(std::string_view)> progress;
    // The bot's own account of what it does (phases, positions); unset: none.
    std::function<void(std::string_view)> botTrace;
    // After the summary, leave for the menu by the summary's continue button, as a player does, and
    // run the menu until it has credited the level's pending rewards.
    bool leaveForMenu = false;
};

struct PlaySummary {
    std::string level;
    int difficulty = 0;
    std::string difficultyName;
    float time = 0;  // the level timer, seconds
    int delivered = 0;
    int toDeliver = 0;
    int crashes = 0;
    float timePenalty = 0;  // the crashed props' configured penalties, summed
    int stars = 0;
    float score = 0;
    float experience = 0;
    float cash = 0;  // the level's cash and the challenges' cash, as handed to the pending rewards
    float letters = 0;
    // The challenge lines the level's record holds after the run ("letters", "time", "poster",
    // "hard_letters", "hard_time", "crashes", "extreme"); on a fresh profile, those this run earned.
    std::vector<std::string> challenges;
    bool finished = false;  // the summary ran to its end
    // Training and the tutorial (their summaries have no stars): the level's task was done.
    bool completed = false;
    std::string stopReason;  // why the run stopped without a summary
    bool leftForMenu = false;  // the menu was reached and settled (leaveForMenu)
    double gameSeconds = 0;
    std::uint64_t physicsSteps = 0;
};

// "normal", "hard", "easy", "zen", "extreme" (settings 0..4); none for anything else.
std::optional<int> DifficultyFromName(std::string_view name);
const char* DifficultyName(int difficulty);

class ControlPanel;
class DrivingBot;
class ModeDriver;

// A run taken frame by frame (for programs that measure the frames); PlayLevel below runs it
// through. Each frame is the driver's decision (touches on the controls), one engine frame of
// one physics step, and the report of what changed.
class LevelRun {
public:
    // The engine must be fresh (no scene loaded); it is left with the level loaded.
    LevelRun(Engine& engine, const PlayOptions& options);
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    // Sets up the profile as the menu does and loads the level. Throws std::runtime_error (or
    // SceneLoadError) when there is no physics world or the level cannot be loaded.
    void start();
    // Takes over the level already loaded (one the menu started): the run counts from this frame.
    void adopt();

    // What the driver does in the coming frame. Decided once a frame: asking again in the same
    // frame gives the same choice without deciding anew (the bot moves on only once a frame).
    struct Choice {
        ControlState controls;           // held for the frame (all released outside driving)
        const char* tap = nullptr;       // the handler of the button it taps (a popup's, the summary's)
        bool driving = false;            // the driver has the controls
        bool over = false;               // the run is over (see finish() for why)
        bool apply = true;               // the controls are touched (not once the run has stopped)
        bool releaseAll = false;         // every finger is lifted first (the summary's first frame)
    };
    const Choice& choose();
    // Decides (choose) and touches the controls for the next frame; false when the run is over.
    bool decide();
    // The fingers on the level's interface, for a caller that touches the controls itself.
    ControlPanel& panel() { return *panel_; }
    // One engine frame.
    void advance();
    // Reports what the frame changed.
    void observe();
    bool frame() {
        if (!decide()) return false;
        advance();
        observe();
        return true;
    }
    PlaySummary finish();
    // Presses the summary's continue button until the menu is loaded, then runs the menu until it
    // has opened its screen and credited the pending rewards it credits there (at most `maxSeconds`
    // of game time); false when it did not get so far.
    bool leaveForMenu(double maxSeconds = 30);

    const DrivingBot& bot() const;
    // True once the driver has the controls (the start popup is closed).
    bool driving() const { return driving_; }

private:
    void say(double t, const std::string& line);
    void finishTraining(const UIManager& ui, PlaySummary& s);

    Engine& engine_;
    PlayOptions o_;
    PlaySummary summary_;
    std::unique_ptr<ControlPanel> panel_;
    std::unique_ptr<DrivingBot> bot_;
    std::unique_ptr<ModeDriver> mode_;  // rodeo, pallet pressure: the mode's own driver
    double dt_ = 0.02;
    double start_ = 0;
    std::uint64_t firstStep_ = 0;
    bool driving_ = false;
    bool announced_ = false;
    Choice choice_;
    std::uint64_t choiceFrame_ = 0;
    bool chosen_ = false;
    std::size_t scriptStep_ = 0;
    std::size_t nextRoundMark_ = 0;  // the replay's next "next-round" mark
    std::vector<bool> picked_;
    int delivered_ = 0;
    bool finishShown_ = false;
    bool summaryShown_ = false;
    bool posterShown_ = false;
    const PosterCollectPanel* posterPanel_ = nullptr;
    int letters_ = 0;
};

// Plays the level from start to summary (or until it stops).
PlaySummary PlayLevel(Engine& engine, const PlayOptions& options);

}  // namespace trovanix::bot
