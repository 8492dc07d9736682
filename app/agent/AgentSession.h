#pragma once
// `trovanix agent`: the game as an environment a script drives one request at a time. Each line
// on standard input is one JSON request; each answer is one JSON line on standard output (logs go
// to standard error). Requests:
//
//   {"op":"boot"}                                   a fresh game, booted to the main menu
//   {"op":"play","level":"3","difficulty":"hard","seed":7,"max_seconds":600,"reward":"delivered"}
//                                                   a fresh game with the level loaded as the menu
//                                                   starts it (a reset)
//   {"op":"step","frames":N,"controls":{"forward":true,"pedal":80,"wheel":-20}}
//                                                   holds the controls for N frames (one physics step
//                                                   each); answers the observation, the reward and
//                                                   whether the level ended or was cut (it stops
//                                                   at the frame the level ends; one sent after
//                                                   the end runs its frames, earning nothing). With
//                                                   "driver":"bot" the driving bot chooses the controls
//                                                   (the answer's "controls" are its last frame's)
//   {"op":"press","widget":"PATH"}                  a tap on a widget (object path or unique name)
//   {"op":"widgets"}                                the visible widgets a tap can reach
//   {"op":"observe"}                                the observation
//   {"op":"quit"}
//
// `step` and `observe` take "image":{"width":W,"height":H,"format":"png"|"rgb"}: the answer's
// "image" is a picture of the camera's view (base64 of a PNG, or of raw RGB rows top row first),
// drawn by the program's PictureSource. The headless program has none and answers an error naming
// the program that draws them (trovanix-desktop agent).
//
// When a tap confirms the game's own quit (the menu's quit dialog), the answer carries "quit":true
// and the session ends as after {"op":"quit"} (the program exits with status 0).
//
// A bad request is answered with {"error":"..."} and the session goes on. The same requests give
// the same answers, byte for byte: every reset starts from the same profile and the given seed.
// Answers are written straight into one reused text (JsonText): an observation allocates nothing
// once that text has grown to size.

#include <cstdint>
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
class ControlPanel;
class DrivingBot;
}  // namespace bot
class Camera;
class Forklift_Controller;
class GameObject;
class LevelManager;
class PosterCollectPanel;
class UIManager;
}  // namespace trovanix

namespace trovanix::app {

class JsonText;

// What an observation's picture asks for.
struct PictureRequest {
    int width = 0, height = 0;
    bool png = true;  // else raw RGB rows, top row first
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

private:
    struct Rewards {
        bool delivered = false, time = false, crashes = false, challenges = false;
    };
    struct Counters {
        double delivered = 0, timer = 0, crashes = 0;
        int challenges = 0;
    };

    // The objects an observation reads, looked up again when the engine's structure changes.
    struct Found {
        std::uint64_t version = 0;
        UIManager* ui = nullptr;
        Forklift_Controller* forklift = nullptr;
        LevelManager* level = nullptr;
        PosterCollectPanel* poster = nullptr;
        Camera* camera = nullptr;
        GameObject* menuRoot = nullptr;
        // The level being played: the one `play` loaded, else the one the menu started (the
        // profile's current level); -1 outside a level.
        int levelId = -1;
        // The menu's screens (objects under its "UI Root" whose names end in "Screen", none
        // inside another), shown or not.
        std::vector<GameObject*> screens;
    };

    void dispatch(const nlohmann::json& request, bool& quit, JsonText& out);
    void boot(const nlohmann::json& request, JsonText& out);
    void play(const nlohmann::json& request, JsonText& out);
    void step(const nlohmann::json& request, JsonText& out);
    void press(const nlohmann::json& request, JsonText& out);
    void widgets(JsonText& out) const;
    void observe(JsonText& out);
    // The picture a request's "image" asks for, as the answer's "image" field; nothing without one.
    void picture(const nlohmann::json& request, JsonText& out);
    std::optional<PictureRequest> pictureRequest(const nlohmann::json& request) const;

    void reset(std::uint64_t seed);
    Engine& engine() const;
    const Found& found();
    Counters counters();
    bool levelEnded();
    void frame();

    AppContext& context_;
    PictureSource* pictures_;
    std::filesystem::path dataDir_;   // a fresh copy of the session's starting profile per reset
    std::filesystem::path seedData_;  // the profile every reset starts from
    std::filesystem::path cloudDir_;   // a fresh copy of the session's starting cloud slots per reset
    std::filesystem::path seedCloud_;  // the cloud slots every reset starts from
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<bot::ControlPanel> panel_;
    std::unique_ptr<bot::DrivingBot> bot_;  // made when a step first asks for it
    Rewards rewards_;
    Counters last_;
    int levelId_ = -1;
    std::uint64_t episode_ = 0;
    double playStart_ = 0;
    double maxSeconds_ = 600;
    Found found_;
    std::string answer_;
    std::vector<std::uint8_t> pictureBytes_;
};

// Reads requests from `in` until {"op":"quit"} or the end of the input.
int runAgent(AppContext& context, std::istream& in, std::ostream& out, PictureSource* pictures = nullptr);

}  // namespace trovanix::app
