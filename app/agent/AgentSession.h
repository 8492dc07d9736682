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
//                                                   whether the level ended or was cut. With
//                                                   "driver":"bot" the driving bot chooses the controls
//                                                   (the answer's "controls" are its last frame's)
//   {"op":"press","widget":"PATH"}                  a tap on a widget (object path or unique name)
//   {"op":"widgets"}                                the visible widgets a tap can reach
//   {"op":"observe"}                                the observation
//   {"op":"quit"}
//
// A bad request is answered with {"error":"..."} and the session goes on. The same requests give
// the same answers, byte for byte: every reset starts from the same profile and the given seed.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "../AppContext.h"

namespace trovanix {
class Engine;
namespace bot {
class ControlPanel;
class DrivingBot;
}
}  // namespace trovanix

namespace trovanix::app {

class AgentSession {
public:
    explicit AgentSession(AppContext& context);
    ~AgentSession();
    AgentSession(const AgentSession&) = delete;
    AgentSession& operator=(const AgentSession&) = delete;

    // The answer to one request line; `quit` is set by {"op":"quit"}.
    nlohmann::ordered_json handle(std::string_view line, bool& quit);

private:
    struct Rewards {
        bool delivered = false, time = false, crashes = false, challenges = false;
    };
    struct Counters {
        double delivered = 0, timer = 0, crashes = 0;
        int challenges = 0;
    };

    nlohmann::ordered_json boot(const nlohmann::json& request);
    nlohmann::ordered_json play(const nlohmann::json& request);
    nlohmann::ordered_json step(const nlohmann::json& request);
    nlohmann::ordered_json press(const nlohmann::json& request);
    nlohmann::ordered_json widgets() const;
    nlohmann::ordered_json observe() const;

    void reset(std::uint64_t seed);
    Engine& engine() const;
    Counters counters() const;
    bool levelEnded() const;
    void frame();

    AppContext& context_;
    std::filesystem::path dataDir_;   // a fresh copy of the session's starting profile per reset
    std::filesystem::path seedData_;  // the profile every reset starts from
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<bot::ControlPanel> panel_;
    std::unique_ptr<bot::DrivingBot> bot_;  // made when a step first asks for it
    Rewards rewards_;
    Counters last_;
    int levelId_ = -1;
    double playStart_ = 0;
    double maxSeconds_ = 600;
};

// Reads requests from `in` until {"op":"quit"} or the end of the input.
int runAgent(AppContext& context, std::istream& in, std::ostream& out);

}  // namespace trovanix::app
