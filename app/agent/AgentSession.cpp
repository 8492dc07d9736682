#include "AgentSession.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "../Commands.h"
#include "bot/ControlPanel.h"
#include "bot/ControlState.h"
#include "bot/DrivingBot.h"
#include "bot/LevelRun.h"
#include "core/AppStart.h"
#include "core/Settings.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "level/PosterPanel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix::app {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Answer = nlohmann::ordered_json;

namespace {

// A failure of one request: answered as {"error": ...}, the session goes on.
class RequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int kMaxFramesPerStep = 100000;
constexpr int kTapFinger = 90;

Answer vec(Vector3 v) { return Answer::array({v.x, v.y, v.z}); }

const Json* member(const Json& request, const char* key) {
    auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
}

std::string textField(const Json& request, const char* key, std::string fallback) {
    const Json* v = member(request, key);
    if (!v) return fallback;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
    throw RequestError(std::string("'") + key + "' must be a text");
}

double numberField(const Json& request, const char* key, double fallback, double min, double max) {
    const Json* v = member(request, key);
    if (!v) return fallback;
    if (!v->is_number()) throw RequestError(std::string("'") + key + "' must be a number");
    const double d = v->get<double>();
    if (!(d >= min && d <= max))
        throw RequestError(std::string("'") + key + "' must be from " + std::to_string(min) + " to " + std::to_string(max));
    return d;
}

// The named control states of a recorded script, from a request's "controls".
bot::ControlState readControls(const Json* controls) {
    bot::ControlState s;
    if (!controls) return s;
    if (!controls->is_object()) throw RequestError("'controls' must be an object of control states");
    for (auto it = controls->begin(); it != controls->end(); ++it) {
        const std::string& name = it.key();
        const Json& v = it.value();
        auto flag = [&](bool& out) {
            if (!v.is_boolean()) throw RequestError("control '" + name + "' must be true or false");
            out = v.get<bool>();
        };
        auto percent = [&](std::int8_t& out, int lo) {
            if (!v.is_number()) throw RequestError("control '" + name + "' must be a number");
            const double d = v.get<double>();
            if (!(d >= lo && d <= 100)) throw RequestError("control '" + name + "' must be from " + std::to_string(lo) + " to 100");
            out = static_cast<std::int8_t>(std::lround(d));
        };
        if (name == "forward") flag(s.forward);
        else if (name == "brake") flag(s.brake);
        else if (name == "left") flag(s.left);
        else if (name == "right") flag(s.right);
        else if (name == "up") flag(s.up);
        else if (name == "down") flag(s.down);
        else if (name == "pedal") percent(s.pedal, 0);
        else if (name == "reverse") percent(s.reverse, 0);
        else if (name == "wheel") percent(s.wheel, -100);
        else
            throw RequestError("unknown control '" + name +
                               "' (forward, brake, left, right, up, down, pedal, reverse, wheel)");
    }
    return s;
}

GameObject* findObject(Engine& engine, const std::string& path) {
    for (Scene* scene : engine.loadedScenes())
        if (GameObject* o = scene->find(path)) return o;
    return nullptr;
}

// A poster found: the level waits under its panel until the panel's button claims it.
bool posterShown(Engine& engine) {
    const PosterCollectPanel* panel = engine.FindObjectOfType<PosterCollectPanel>();
    return panel && panel->_posterCollectPanel && panel->_posterCollectPanel->activeInHierarchy();
}

std::string widgetText(const GameObject& object) {
    if (auto* label = object.GetComponent<Label>()) return label->text;
    for (auto* child : object.children())
        if (child->activeInHierarchy())
            if (auto* label = child->GetComponent<Label>(); label && !label->text.empty()) return label->text;
    return {};
}

}  // namespace

AgentSession::AgentSession(AppContext& context) : context_(context) {
    // Every reset starts from the profile the session was started with: a copy of the data
    // folder when one is given, else none at all (a first start).
    char pattern[] = "/tmp/trovanix-agent-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("agent: cannot make a temporary folder");
    seedData_ = fs::path(pattern) / "start";
    dataDir_ = fs::path(pattern) / "game";
    fs::create_directories(seedData_);
    if (!context.options.dataDir.empty() && fs::exists(context.options.dataDir))
        for (const auto& entry : fs::directory_iterator(context.options.dataDir))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), seedData_ / entry.path().filename());
}

AgentSession::~AgentSession() {
    bot_.reset();
    panel_.reset();
    if (engine_) engine_->Quit();
    engine_.reset();
    std::error_code ec;
    fs::remove_all(seedData_.parent_path(), ec);
}

Engine& AgentSession::engine() const {
    if (!engine_) throw RequestError("no game yet: send {\"op\":\"boot\"} or {\"op\":\"play\", ...} first");
    return *engine_;
}

void AgentSession::reset(std::uint64_t seed) {
    bot_.reset();
    panel_.reset();
    if (engine_) engine_->Quit();
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
    fs::create_directories(dataDir_);
    for (const auto& entry : fs::directory_iterator(seedData_)) fs::copy_file(entry.path(), dataDir_ / entry.path().filename());
    AppContext episode = context_;
    episode.options.dataDir = dataDir_.string();
    episode.options.seed = seed;
    engine_ = episode.makeEngine();
    panel_ = std::make_unique<bot::ControlPanel>(*engine_);
    levelId_ = -1;
    playStart_ = 0;
}

nlohmann::ordered_json AgentSession::handle(std::string_view line, bool& quit) {
    quit = false;
    try {
        Json request;
        try {
            request = Json::parse(line);
        } catch (const Json::parse_error& e) {
            throw RequestError(std::string("not a JSON request: ") + e.what());
        }
        if (!request.is_object()) throw RequestError("a request is a JSON object with an \"op\"");
        const std::string op = textField(request, "op", "");
        if (op == "quit") {
            quit = true;
            return Answer{{"ok", true}};
        }
        if (op == "boot") return boot(request);
        if (op == "play") return play(request);
        if (op == "step") return step(request);
        if (op == "press") return press(request);
        if (op == "widgets") return widgets();
        if (op == "observe") {
            if (member(request, "image"))
                throw RequestError("pictures need the desktop renderer, which this build does not include");
            return Answer{{"observation", observe()}};
        }
        throw RequestError(op.empty() ? "the request has no \"op\"" : "unknown op '" + op + "' (boot, play, step, press, widgets, observe, quit)");
    } catch (const RequestError& e) {
        return Answer{{"error", e.what()}};
    } catch (const UsageError& e) {
        return Answer{{"error", e.what()}};
    } catch (const std::exception& e) {
        return Answer{{"error", std::string("the game failed: ") + e.what()}};
    }
}

nlohmann::ordered_json AgentSession::boot(const Json& request) {
    reset(static_cast<std::uint64_t>(numberField(request, "seed", 1, 0, 9007199254740992.0)));
    Engine& e = engine();
    e.LoadScene("start");
    if (!e.AdvanceUntil([&] { return e.IsSceneLoaded(kMainMenuScene); }, 5.0))
        throw RequestError("the main menu was not reached: " + e.lastSceneLoadError());
    e.Advance(0.1);
    last_ = counters();
    return Answer{{"ok", true}, {"observation", observe()}};
}

nlohmann::ordered_json AgentSession::play(const Json& request) {
    std::string scene;
    int id = 0;
    resolveLevel(textField(request, "level", "1"), EngineOptions{}.contentDir, scene, id);
    std::optional<int> difficulty;
    if (const Json* d = member(request, "difficulty")) {
        if (!d->is_string() || !(difficulty = bot::DifficultyFromName(d->get<std::string>())))
            throw RequestError("'difficulty' must be one of normal, hard, easy, zen, extreme");
    }
    const auto seed = static_cast<std::uint64_t>(numberField(request, "seed", 1, 0, 9007199254740992.0));
    maxSeconds_ = numberField(request, "max_seconds", 600, 1, 86400);
    Rewards rewards;
    const std::string scheme = textField(request, "reward", "delivered");
    std::size_t at = 0;
    while (at <= scheme.size()) {
        const std::size_t plus = scheme.find('+', at);
        const std::string part = scheme.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
        if (part == "delivered") rewards.delivered = true;
        else if (part == "time") rewards.time = true;
        else if (part == "crashes") rewards.crashes = true;
        else if (part == "challenges") rewards.challenges = true;
        else throw RequestError("'reward': unknown scheme '" + part + "' (delivered, time, crashes, challenges, joined by +)");
        if (plus == std::string::npos) break;
        at = plus + 1;
    }

    reset(seed);
    rewards_ = rewards;
    Engine& e = engine();
    // As the menu starts a level: its id and the chosen difficulty go into the profile first.
    PlayerDataManager& profile = *PlayerDataManager::Instance(e);
    profile.SetLevelId(id);
    if (difficulty) profile.ChangePlayerSettings(settings::kDifficulty, *difficulty);
    e.LoadScene(scene);
    levelId_ = id;
    frame();  // the interface takes its state (start popup, locked controls)
    playStart_ = e.time().timeAsDouble();
    last_ = counters();
    return Answer{{"ok", true}, {"observation", observe()}};
}

void AgentSession::frame() {
    Engine& e = engine();
    e.Step(e.time().fixedDeltaTime());
}

AgentSession::Counters AgentSession::counters() const {
    Counters c;
    Engine& e = engine();
    if (auto* ui = e.FindObjectOfType<UIManager>()) {
        c.delivered = ui->flow().delivered();
        c.timer = ui->flow().levelTime();
        c.crashes = ui->flow().crashes();
    }
    if (levelId_ >= 0)
        if (auto* profile = PlayerDataManager::Instance(e))
            c.challenges = profile->GetChallenge_1_Progress(levelId_) + profile->GetChallenge_2_Progress(levelId_) +
                           profile->GetChallenge_3_Progress(levelId_) + profile->GetChallenge_4_Progress(levelId_);
    return c;
}

bool AgentSession::levelEnded() const {
    auto* ui = engine().FindObjectOfType<UIManager>();
    return ui && (ui->flow().levelFailed() || (ui->flow().summaryDisplayed() && ui->summaries().figures().finished));
}

nlohmann::ordered_json AgentSession::step(const Json& request) {
    Engine& e = engine();
    const int frames = static_cast<int>(numberField(request, "frames", 1, 1, kMaxFramesPerStep));
    if (const Json* f = member(request, "frames"); f && !f->is_number_integer())
        throw RequestError("'frames' must be a whole number");
    bot::ControlState controls = readControls(member(request, "controls"));
    const std::string driver = textField(request, "driver", "controls");
    if (driver != "controls" && driver != "bot") throw RequestError("'driver' must be \"controls\" or \"bot\"");
    const bool byBot = driver == "bot";
    if (byBot && member(request, "controls")) throw RequestError("a step driven by the bot takes no 'controls'");
    if (byBot && !bot_) bot_ = std::make_unique<bot::DrivingBot>(e);
    double reward = 0;
    bool ended = levelEnded(), cut = false;
    int ran = 0;
    for (; ran < frames && !ended && !cut; ++ran) {
        if (panel_->attach()) {
            if (byBot) controls = bot_->step(panel_->steering());
            panel_->apply(controls);
        }
        frame();
        const Counters now = counters();
        if (rewards_.delivered) reward += now.delivered - last_.delivered;
        if (rewards_.time) reward -= now.timer - last_.timer;
        if (rewards_.crashes) reward -= now.crashes - last_.crashes;
        if (rewards_.challenges) reward += now.challenges - last_.challenges;
        last_ = now;
        ended = levelEnded();
        cut = levelId_ >= 0 && e.time().timeAsDouble() - playStart_ >= maxSeconds_;
    }
    // The fingers stay where the controls put them: the next step moves them on from there, as a
    // player's would (lifting them between steps would press every pedal anew).
    const Answer held{{"forward", controls.forward}, {"brake", controls.brake}, {"left", controls.left},
                      {"right", controls.right},     {"up", controls.up},       {"down", controls.down},
                      {"pedal", controls.pedal},     {"reverse", controls.reverse}, {"wheel", controls.wheel}};
    return Answer{{"frames", ran},   {"reward", reward},          {"ended", ended},
                  {"cut", cut && !ended}, {"controls", held}, {"observation", observe()}};
}

nlohmann::ordered_json AgentSession::press(const Json& request) {
    Engine& e = engine();
    const std::string path = textField(request, "widget", "");
    if (path.empty()) throw RequestError("'widget' names the object path or unique name of a widget");
    GameObject* object = findObject(e, path);
    if (!object) throw RequestError("no object '" + path + "' in the loaded scenes");
    auto* widget = object->GetComponent<Widget>();
    if (!widget) throw RequestError("'" + path + "' is not a widget");
    if (!widget->visible()) throw RequestError("widget '" + path + "' is not shown");
    // A tap where a finger would touch it: down in one frame, up in the next. Only the topmost
    // widget under a finger takes it (one sliding in, or under a popup, is not reached yet).
    const Vector2 at = widget->screenCenter();
    const Vector2 screen = UISystem::of(e).screenSize;
    if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y)
        throw RequestError("widget '" + path + "' is off the screen now (sliding in or out)");
    const Widget* top = UISystem::of(e).hitTest(at);
    if (!top || &top->gameObject() != object)
        throw RequestError("widget '" + path + "' cannot be reached at its centre now" +
                           (top ? " ('" + top->gameObject().path() + "' is on top)" : std::string(" (nothing takes a tap there)")));
    e.input().beginTouch(kTapFinger, at);
    frame();
    e.input().endTouch(kTapFinger);
    frame();
    last_ = counters();
    return Answer{{"ok", true}, {"observation", observe()}};
}

nlohmann::ordered_json AgentSession::widgets() const {
    Answer list = Answer::array();
    for (Widget* w : engine().FindObjectsOfType<Widget>()) {
        if (!w->visible() || !w->raycastTarget) continue;
        const UIRect r = w->screenRect();
        list.push_back(Answer{{"path", w->gameObject().path()},
                              {"kind", std::string(w->typeName())},
                              {"text", widgetText(w->gameObject())},
                              {"rect", Answer::array({r.xMin, r.yMin, r.xMax, r.yMax})}});
    }
    return Answer{{"widgets", list}};
}

nlohmann::ordered_json AgentSession::observe() const {
    Engine& e = engine();
    Answer o;
    o["scene"] = e.activeSceneName();
    o["frame"] = e.time().frameCount();
    o["time"] = e.time().timeAsDouble();

    if (auto* ui = e.FindObjectOfType<UIManager>()) {
        Answer level{{"id", levelId_ >= 0 ? Answer(levelId_) : Answer(nullptr)},
                     {"timer", ui->flow().levelTime()},
                     {"delivered", ui->flow().delivered()},
                     {"to_deliver", ui->flow().toDeliver()},
                     {"crashes", ui->flow().crashes()},
                     {"controls_locked", ui->controls().locked()},
                     {"summary_shown", ui->flow().summaryDisplayed()},
                     {"poster_shown", posterShown(e)},
                     {"failed", ui->flow().levelFailed()}};
        const auto& f = ui->summaries().figures();
        if (f.finished)
            level["summary"] = Answer{{"stars", f.starsReached}, {"score", f.score}, {"experience", f.experience},
                                      {"cash", f.cash}, {"letters", f.letters}};
        o["level"] = level;
    } else {
        o["level"] = nullptr;
    }

    if (auto* forklift = e.FindObjectOfType<Forklift_Controller>()) {
        Transform& t = forklift->gameObject().transform();
        float speed = 0;
        if (auto* body = forklift->gameObject().GetComponent<Rigidbody>()) speed = body->velocity.magnitude();
        o["forklift"] = Answer{{"position", vec(t.position())}, {"rotation", vec(t.eulerAngles())},
                               {"speed", speed}, {"fork_height", forklift->measuredForkHeight()}};
    } else {
        o["forklift"] = nullptr;
    }

    Answer pallets = Answer::array(), points = Answer::array();
    Answer finish = nullptr;
    if (auto* lm = e.FindObjectOfType<LevelManager>()) {
        for (std::size_t i = 0; i < lm->_pallets.size(); ++i) {
            palletBase* p = lm->_pallets[i];
            if (!p) continue;
            // The pallet's body moves; its root stays where the level put it.
            auto* body = p->gameObject().GetComponentInChildren<paletaDolna>(true);
            Transform& t = body ? body->gameObject().transform() : p->gameObject().transform();
            const bool delivered = i < lm->_palletsDeliveryStatus.size() && lm->_palletsDeliveryStatus[i];
            pallets.push_back(Answer{{"name", p->gameObject().name()},
                                     {"position", vec(t.position())},
                                     {"rotation", vec(t.eulerAngles())},
                                     {"picked", body && body->_picked},
                                     {"delivered", delivered}});
        }
        for (GameObject* point : lm->_palletsDeliveryLocations)
            if (point) points.push_back(Answer{{"name", point->name()}, {"position", vec(point->transform().position())}});
        if (GameObject* f = lm->_finishLocation)
            finish = Answer{{"position", vec(f->transform().position())}, {"shown", f->activeInHierarchy()}};
    }
    o["pallets"] = pallets;
    o["delivery_points"] = points;
    o["finish"] = finish;

    if (Camera* camera = Camera::main(e)) {
        Transform& t = camera->gameObject().transform();
        o["camera"] = Answer{{"position", vec(t.position())}, {"rotation", vec(t.eulerAngles())},
                             {"orthographic", camera->orthographic}};
    } else {
        o["camera"] = nullptr;
    }

    // The menu's visible screens: its objects under "UI Root" that are shown and end in "Screen".
    if (Scene* menu = e.findScene(kMainMenuScene)) {
        Answer screens = Answer::array();
        if (GameObject* root = menu->find("UI Root"))
            for (GameObject* child : root->children()) {
                const std::string& n = child->name();
                if (child->activeInHierarchy() && n.size() >= 6 && n.compare(n.size() - 6, 6, "Screen") == 0)
                    screens.push_back(n);
            }
        o["menu"] = Answer{{"screens", screens}};
    } else {
        o["menu"] = nullptr;
    }
    return o;
}

int runAgent(AppContext& context, std::istream& in, std::ostream& out) {
    AgentSession session(context);
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << session.handle(line, quit).dump() << '\n';
        out.flush();
    }
    return 0;
}

}  // namespace trovanix::app
