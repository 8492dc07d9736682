#pragma once
// `trovanix agent`: the game as an environment a script drives one request at a time. Each line
// on standard input is one JSON request; each answer is one JSON line on standard output (logs go
// to standard error). docs/agent.md is the full reference; in short:
//
//   {"op":"boot"}                                   a fresh game, booted to the main menu
//   {"op":"play","level":"3","difficulty":"hard","seed":7,"max_seconds":600,"reward":{...}}
//                                                   a fresh game with the level loaded as `trovanix
//                                                   play` loads it (a reset); "reward" overrides
//                                                   entries of the reward table
//   {"op":"step","frames":N,"controls":{"forward":true,"pedal":80,"wheel":-20}}
//                                                   holds the controls for N frames (one physics step
//                                                   each); answers the observation, the reward and
//                                                   whether the level ended ("ended": completed or
//                                                   failed) or was cut at max_seconds ("cut"); it
//                                                   stops at the frame the level ends. With
//                                                   "driver":"bot" the play command's driver chooses
//                                                   (it closes the popups and claims the poster too)
//   {"op":"bot_action"}                             the bot's controls for the coming frame, without
//                                                   running it
//   {"op":"snapshot"} / {"op":"restore","snapshot":T}  a token for the episode as it stands / the
//                                                   episode put back exactly there
//   {"op":"press","widget":"PATH"}                  a tap on a widget (object path or unique name)
//   {"op":"widgets"}                                the visible widgets a tap can reach
//   {"op":"observe"}                                the observation
//   {"op":"quit"}
//
// Any request may carry an "id" (a whole number or a short text): the answer carries it back,
// errors too, so that a client can tell answers apart. A request line longer than
// kMaxRequestBytes is refused. `step` and `observe` answer "vector", the observation as a
// fixed-size list of numbers (its entries are in docs/agent.md, its version in "vector_version").
//
// `step` and `observe` take "image":{"width":W,"height":H,"format":"png"|"rgb"}: the answer's
// "image" is a picture of the camera's view (base64 of a PNG, or of raw RGB rows top row first),
// drawn by the program's PictureSource; with "ui":true the interface (screens, popups, the head-up
// display) is drawn over it as the window shows it. The headless program has none and answers an error naming
// the program that draws them (trovanix-desktop agent).
//
// When a tap confirms the game's own quit (the menu's quit dialog), the answer carries "quit":true
// and the session ends as after {"op":"quit"} (the program exits with status 0).
//
// A bad request is answered with {"error":"..."} and the session goes on. The same requests give
// the same answers, byte for byte: every reset starts from the same profile and the given seed.
// That is also how `restore` works: a snapshot is the list of requests that changed the episode
// since its reset, and restoring plays them again in a fresh game (the engine's physics state is
// not copied; the run is deterministic, so the replay arrives at the same state).
// Answers are written straight into one reused text (JsonText): an observation allocates nothing
// once that text has grown to size.

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "../AppContext.h"

namespace trovanix {
class Engine;
namespace bot {
class LevelRun;
}  // namespace bot
class Camera;
class CollectibleObject;
class Forklift_Controller;
class GameObject;
class LevelManager;
class PosterCollectPanel;
class RodeoLevelManager;
class SurvivalManager;
class UIManager;
}  // namespace trovanix

namespace trovanix::app {

class JsonText;

// The longest request line the agent reads; a longer one is answered with an error and skipped.
inline constexpr std::size_t kMaxRequestBytes = 65536;
// The version of the observation vector's layout (docs/agent.md), and its length.
inline constexpr int kVectorVersion = 1;
inline constexpr int kVectorPalletSlots = 8;
inline constexpr int kVectorRays = 16;
inline constexpr int kVectorHeader = 32;
inline constexpr int kVectorPalletEntries = 11;
inline constexpr int kVectorSize = kVectorHeader + kVectorPalletSlots * kVectorPalletEntries + kVectorRays;

// What an observation's picture asks for.
struct PictureRequest {
    int width = 0, height = 0;
    bool png = true;  // else raw RGB rows, top row first
    bool ui = false;   // the interface drawn over the view, as the window shows it
    // Counts the session's resets: a new value means a new engine (nothing drawn for the last one
    // may be kept).
    std::uint64_t episode = 0;
};

// Draws pictures of the camera's view for the agent; the window program has one.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // The picture of the engine's view as the request asks (PNG bytes or RGB rows) into `bytes`.
    // Throws std::runtime_error naming what failed; the session goes on.
    virtual void draw(Engine& engine, const PictureRequest& request, std::vector<std::uint8_t>& bytes) = 0;
};

class AgentSession {
public:
    // `pictures` draws the pictures observations ask for; none: such requests get an error.
    explicit AgentSession(AppContext& context, PictureSource* pictures = nullptr);
    ~AgentSession();
    AgentSession(const AgentSession&) = delete;
    AgentSession& operator=(const AgentSession&) = delete;

    // The answer to one request line, without its line end; valid until the next call. `quit` is
    // set by {"op":"quit"}.
    const std::string& handle(std::string_view line, bool& quit);
    // The observation's text alone (an answer's "observation"); valid until the next call. Throws
    // std::runtime_error before a boot or play.
    const std::string& observation();

    // The session's temporary folder (removed with the session).
    const std::filesystem::path& folder() const { return folder_; }

private:
    // What each event of an episode pays (docs/agent.md, "Rewards").
    struct RewardTable {
        double delivery = 1;    // a pallet, checkpoint or rodeo target delivered (-1 taken off again)
        double crash = -0.25;   // each crash the level counts
        double finish = 1;      // the level completed (summary, training completed)
        double parking = 1;     // completed by parking in the finish zone
        double failure = -1;    // the level failed (or a training summary not completed)
        double time = 0;        // per second of the level timer
    };
    struct Counters {
        double delivered = 0, timer = 0, crashes = 0;
    };
    // One pallet as the observation shows it: the level manager's, a rodeo's or a dropped one.
    struct PalletView {
        GameObject* root = nullptr;
        GameObject* body = nullptr;  // the moving body (the pallet's root stays where placed)
        bool picked = false;
        bool delivered = false;
        GameObject* point = nullptr;  // its own delivery point
        int pointIndex = -1;
    };

    // The objects an observation reads, looked up again when the engine's structure changes.
    struct Found {
        std::uint64_t version = 0;
        UIManager* ui = nullptr;
        Forklift_Controller* forklift = nullptr;
        LevelManager* level = nullptr;
        RodeoLevelManager* rodeo = nullptr;
        SurvivalManager* survival = nullptr;
        PosterCollectPanel* poster = nullptr;
        Camera* camera = nullptr;
        GameObject* menuRoot = nullptr;
        GameObject* forkliftRoot = nullptr;
        // The level being played: the one `play` loaded, else the one the menu started (the
        // profile's current level); -1 outside a level.
        int levelId = -1;
        // The menu's screens (objects under its "UI Root" whose names end in "Screen", none
        // inside another), shown or not.
        std::vector<GameObject*> screens;
        std::vector<CollectibleObject*> collectibles;  // letters and the poster, in scene order
        std::vector<PalletView> pallets;               // poses and states filled by pallets()
        std::vector<GameObject*> points;               // the level's delivery points
        GameObject* finish = nullptr;
    };

    void dispatch(const nlohmann::json& request, bool& quit, JsonText& out);
    void boot(const nlohmann::json& request, JsonText& out);
    void play(const nlohmann::json& request, JsonText& out);
    void step(const nlohmann::json& request, JsonText& out);
    void botAction(JsonText& out);
    void snapshot(JsonText& out);
    void restore(const nlohmann::json& request, JsonText& out);
    void press(const nlohmann::json& request, JsonText& out);
    void widgets(JsonText& out) const;
    void observe(JsonText& out);
    void vector(JsonText& out);
    void episodeFields(JsonText& out);
    // The picture a request's "image" asks for, as the answer's "image" field; nothing without one.
    void picture(const nlohmann::json& request, JsonText& out);
    std::optional<PictureRequest> pictureRequest(const nlohmann::json& request) const;

    void reset(std::uint64_t seed);
    Engine& engine() const;
    const Found& found();
    void refreshPallets();
    // The play command's driver for the level being played (made for each new interface); none
    // outside a level.
    bot::LevelRun* run();
    Counters counters();
    bool levelEnded();
    // Runs one frame, adds what it paid to `reward` and settles the episode's end.
    void frame(double* reward = nullptr);
    void frameOnly();
    // Requests that change the episode are kept, in order, for snapshots.
    void remember(const nlohmann::json& request);

    AppContext& context_;
    PictureSource* pictures_;
    std::filesystem::path folder_;     // the session's temporary folder
    std::filesystem::path dataDir_;   // a fresh copy of the session's starting profile per reset
    std::filesystem::path seedData_;  // the profile every reset starts from
    std::filesystem::path cloudDir_;   // a fresh copy of the session's starting cloud slots per reset
    std::filesystem::path seedCloud_;  // the cloud slots every reset starts from
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<bot::LevelRun> run_;
    UIManager* runUi_ = nullptr;  // the interface run_ was made for
    RewardTable rewards_;
    Counters last_;
    int levelId_ = -1;
    std::uint64_t episode_ = 0;
    double playStart_ = 0;
    double maxSeconds_ = 600;
    // The episode: its return and steps so far, how it ended ("completed", "failed", "cut"; empty
    // while it runs), whether it ended parked, and the finish zone's state in the last frame.
    double return_ = 0;
    std::int64_t length_ = 0;
    std::string outcome_;
    bool parked_ = false;
    bool finishWasShown_ = false;
    // Since the episode's reset: the requests that changed it (snapshots copy them).
    std::vector<nlohmann::json> log_;
    bool replaying_ = false;
    std::deque<std::pair<std::uint64_t, std::vector<nlohmann::json>>> snapshots_;
    std::uint64_t nextSnapshot_ = 1;
    Found found_;
    std::string answer_;
    std::vector<std::uint8_t> pictureBytes_;
    std::vector<float> vector_;
};

// Removes the agent folders in `temp` whose session's process is gone (killed outright).
void removeStaleFolders(const std::filesystem::path& temp);

// Reads requests from `in` until {"op":"quit"} or the end of the input. A terminating signal
// (SIGTERM, SIGINT, SIGHUP) removes the session's temporary folder before the program ends; a
// closed standard output (SIGPIPE) ends the session the same way; temporary folders left by
// sessions that were killed outright are removed when the next one starts.
int runAgent(AppContext& context, std::istream& in, std::ostream& out, PictureSource* pictures = nullptr);

}  // namespace trovanix::app
