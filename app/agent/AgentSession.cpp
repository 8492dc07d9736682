#include "AgentSession.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "../Commands.h"
#include "JsonText.h"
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

namespace {

// A failure of one request: answered as {"error": ...}, the session goes on.
class RequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int kMaxFramesPerStep = 100000;
constexpr std::int64_t kMaxSeed = std::int64_t{1} << 53;  // the whole numbers a JSON reader keeps exactly
constexpr int kMaxPictureSide = 4096;
constexpr int kTapFinger = 90;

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

// A whole number from `min` to `max` (a seed, a count of frames): 2.5 is refused rather than cut
// to 2, so that a request never runs other than it reads.
std::int64_t wholeNumberField(const Json& request, const char* key, std::int64_t fallback, std::int64_t min,
                              std::int64_t max) {
    const Json* v = member(request, key);
    if (!v) return fallback;
    const double d = numberField(request, key, 0, static_cast<double>(min), static_cast<double>(max));
    if (!v->is_number_integer() && d != std::floor(d)) throw RequestError(std::string("'") + key + "' must be a whole number");
    return static_cast<std::int64_t>(d);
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
bool posterShown(const PosterCollectPanel* panel) {
    return panel && panel->_posterCollectPanel && panel->_posterCollectPanel->activeInHierarchy();
}

// The first enabled camera tagged "MainCamera", as Camera::main finds it.
Camera* mainCamera(Engine& engine) {
    Camera* found = nullptr;
    engine.forEachObject([&](GameObject& o) {
        if (found || !o.activeInHierarchy() || o.tag() != "MainCamera") return;
        if (Camera* c = o.GetComponent<Camera>(); c && c->enabled()) found = c;
    });
    return found;
}

std::string widgetText(const GameObject& object) {
    if (auto* label = object.GetComponent<Label>()) return label->text;
    for (auto* child : object.children())
        if (child->activeInHierarchy())
            if (auto* label = child->GetComponent<Label>(); label && !label->text.empty()) return label->text;
    return {};
}

}  // namespace

AgentSession::AgentSession(AppContext& context, PictureSource* pictures) : context_(context), pictures_(pictures) {
    // Every reset starts from the profile the session was started with: a copy of the data
    // folder when one is given, else none at all (a first start).
    // In the temporary folder the environment names ($TMPDIR, else /tmp).
    std::string pattern = (fs::temp_directory_path() / "trovanix-agent-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("agent: cannot make a temporary folder in " + fs::temp_directory_path().string());
    seedData_ = fs::path(pattern) / "start";
    dataDir_ = fs::path(pattern) / "game";
    // The cloud slots too: a game syncs with them, and a reset's fresh profile must never reach
    // the player's own (--cloud-dir); the episode sees a copy of them.
    seedCloud_ = fs::path(pattern) / "start-cloud";
    cloudDir_ = fs::path(pattern) / "cloud";
    const auto copyFiles = [](const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        if (from.empty() || !fs::exists(from)) return;
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
    };
    copyFiles(context.options.dataDir, seedData_);
    copyFiles(context.options.cloudDir, seedCloud_);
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
    for (const auto& [start, folder] : {std::pair{seedData_, dataDir_}, std::pair{seedCloud_, cloudDir_}}) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(start)) fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    AppContext episode = context_;
    episode.options.dataDir = dataDir_.string();
    episode.options.cloudDir = cloudDir_.string();
    episode.options.seed = seed;
    engine_ = episode.makeEngine();
    panel_ = std::make_unique<bot::ControlPanel>(*engine_);
    levelId_ = -1;
    playStart_ = 0;
    found_ = Found{};
    ++episode_;
}

const AgentSession::Found& AgentSession::found() {
    Engine& e = engine();
    if (found_.version == e.structureVersion()) return found_;
    found_.version = e.structureVersion();
    found_.ui = e.FindObjectOfType<UIManager>();
    found_.forklift = e.FindObjectOfType<Forklift_Controller>();
    found_.level = e.FindObjectOfType<LevelManager>();
    found_.poster = e.FindObjectOfType<PosterCollectPanel>();
    found_.camera = mainCamera(e);
    const Scene* menu = e.findScene(kMainMenuScene);
    found_.menuRoot = menu ? menu->find("UI Root") : nullptr;
    found_.levelId = -1;
    // The fingers and the bot hold the widgets and the level of the interface they were made
    // for: once it is gone (back to the menu, a restart), fresh ones for the next.
    if (panel_ && panel_->attached() && panel_->ui() != found_.ui) {
        bot_.reset();
        panel_ = std::make_unique<bot::ControlPanel>(e);
    }
    if (found_.ui) {
        if (levelId_ >= 0) found_.levelId = levelId_;
        else if (const PlayerDataManager* profile = PlayerDataManager::Instance(e)) found_.levelId = profile->LevelId();
    }
    found_.screens.clear();
    if (found_.menuRoot) {
        // Depth first in the hierarchy's order, so the list keeps one order from run to run.
        auto walk = [&](auto& self, GameObject& o) -> void {
            for (GameObject* child : o.children()) {
                if (child->name().ends_with("Screen")) found_.screens.push_back(child);
                else self(self, *child);
            }
        };
        walk(walk, *found_.menuRoot);
    }
    return found_;
}

const std::string& AgentSession::handle(std::string_view line, bool& quit) {
    quit = false;
    answer_.clear();
    std::string why;
    try {
        Json request;
        try {
            request = Json::parse(line);
        } catch (const Json::parse_error& e) {
            throw RequestError(std::string("not a JSON request: ") + e.what());
        }
        if (!request.is_object()) throw RequestError("a request is a JSON object with an \"op\"");
        JsonText out(answer_);
        out.beginObject();
        dispatch(request, quit, out);
        out.endObject();
        return answer_;
    } catch (const RequestError& e) {
        why = e.what();
    } catch (const UsageError& e) {
        why = e.what();
    } catch (const std::exception& e) {
        why = std::string("the game failed: ") + e.what();
    }
    // A request that fails half way answers the error alone.
    answer_.clear();
    JsonText(answer_).beginObject().field("error", why).endObject();
    return answer_;
}

const std::string& AgentSession::observation() {
    answer_.clear();
    JsonText out(answer_);
    observe(out);
    return answer_;
}

void AgentSession::dispatch(const Json& request, bool& quit, JsonText& out) {
    const std::string op = textField(request, "op", "");
    if (op == "quit") {
        quit = true;
        out.field("ok", true);
    } else if (op == "boot") {
        boot(request, out);
    } else if (op == "play") {
        play(request, out);
    } else if (op == "step") {
        step(request, out);
    } else if (op == "press") {
        press(request, out);
    } else if (op == "widgets") {
        widgets(out);
    } else if (op == "observe") {
        engine();
        const auto image = pictureRequest(request);
        out.key("observation");
        observe(out);
        if (image) picture(request, out);
    } else {
        throw RequestError(op.empty() ? "the request has no \"op\""
                                      : "unknown op '" + op + "' (boot, play, step, press, widgets, observe, quit)");
    }
    // The player confirmed a quit (the menu's quit dialog): the game has ended, and so does the session.
    if (engine_ && engine_->quitRequested()) {
        out.field("quit", true);
        quit = true;
    }
}

std::optional<PictureRequest> AgentSession::pictureRequest(const Json& request) const {
    const Json* image = member(request, "image");
    if (!image) return std::nullopt;
    if (!image->is_object()) throw RequestError("'image' must be an object: {\"width\":W,\"height\":H,\"format\":\"png\"|\"rgb\"}");
    PictureRequest r;
    for (const char* side : {"width", "height"}) {
        const Json* v = member(*image, side);
        if (!v || !v->is_number_integer())
            throw RequestError(std::string("'image': '") + side + "' must be a whole number of pixels");
        const auto n = v->get<std::int64_t>();
        if (n < 1 || n > kMaxPictureSide)
            throw RequestError(std::string("'image': '") + side + "' must be from 1 to " + std::to_string(kMaxPictureSide));
        (side[0] == 'w' ? r.width : r.height) = static_cast<int>(n);
    }
    const std::string format = textField(*image, "format", "png");
    if (format != "png" && format != "rgb") throw RequestError("'image': 'format' must be \"png\" or \"rgb\"");
    r.png = format == "png";
    if (!pictures_)
        throw RequestError("this program draws no pictures: 'trovanix-desktop agent' serves the same requests with "
                           "pictures (it is built where the desktop packages are installed)");
    return r;
}

void AgentSession::picture(const Json& request, JsonText& out) {
    PictureRequest r = *pictureRequest(request);
    r.episode = episode_;
    try {
        pictures_->draw(engine(), r, pictureBytes_);
    } catch (const std::exception& e) {
        throw RequestError(std::string("no picture: ") + e.what());
    }
    out.key("image").beginObject();
    out.field("width", r.width).field("height", r.height).field("format", r.png ? "png" : "rgb");
    out.key("data").base64(pictureBytes_);
    out.endObject();
}

void AgentSession::boot(const Json& request, JsonText& out) {
    reset(static_cast<std::uint64_t>(wholeNumberField(request, "seed", 1, 0, kMaxSeed)));
    Engine& e = engine();
    e.LoadScene("start");
    if (!e.AdvanceUntil([&] { return e.IsSceneLoaded(kMainMenuScene); }, 5.0))
        throw RequestError("the main menu was not reached: " + e.lastSceneLoadError());
    e.Advance(0.1);
    last_ = counters();
    out.field("ok", true).key("observation");
    observe(out);
}

void AgentSession::play(const Json& request, JsonText& out) {
    std::string scene;
    int id = 0;
    // Against the content the session's engines load from.
    resolveLevel(textField(request, "level", "1"), context_.contentDir(), scene, id);
    std::optional<int> difficulty;
    if (const Json* d = member(request, "difficulty")) {
        if (!d->is_string() || !(difficulty = bot::DifficultyFromName(d->get<std::string>())))
            throw RequestError("'difficulty' must be one of normal, hard, easy, zen, extreme");
    }
    const auto seed = static_cast<std::uint64_t>(wholeNumberField(request, "seed", 1, 0, kMaxSeed));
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
    out.field("ok", true).key("observation");
    observe(out);
}

void AgentSession::frame() {
    Engine& e = engine();
    e.Step(e.time().fixedDeltaTime());
}

AgentSession::Counters AgentSession::counters() {
    Counters c;
    Engine& e = engine();
    if (UIManager* ui = found().ui) {
        c.delivered = ui->flow().delivered();
        c.timer = ui->flow().levelTime();
        c.crashes = ui->flow().crashes();
    }
    if (const int id = found().levelId; id >= 0)
        if (auto* profile = PlayerDataManager::Instance(e))
            c.challenges = profile->GetChallenge_1_Progress(id) + profile->GetChallenge_2_Progress(id) +
                           profile->GetChallenge_3_Progress(id) + profile->GetChallenge_4_Progress(id);
    return c;
}

bool AgentSession::levelEnded() {
    UIManager* ui = found().ui;
    return ui && (ui->flow().levelFailed() || (ui->flow().summaryDisplayed() && ui->summaries().figures().finished));
}

void AgentSession::step(const Json& request, JsonText& out) {
    Engine& e = engine();
    const int frames = static_cast<int>(wholeNumberField(request, "frames", 1, 1, kMaxFramesPerStep));
    bot::ControlState controls = readControls(member(request, "controls"));
    const std::string driver = textField(request, "driver", "controls");
    if (driver != "controls" && driver != "bot") throw RequestError("'driver' must be \"controls\" or \"bot\"");
    const bool byBot = driver == "bot";
    if (byBot && member(request, "controls")) throw RequestError("a step driven by the bot takes no 'controls'");
    const bool image = pictureRequest(request).has_value();  // checked before any frame runs
    double reward = 0;
    // A step stops at the frame the level ends (or is cut). One asked for after the end runs all
    // its frames and earns nothing: the summary's buttons slide in, a press leaves for the menu.
    const bool over = levelEnded();
    bool ended = over, cut = false;
    int ran = 0;
    for (; ran < frames && (over || (!ended && !cut)); ++ran) {
        if (panel_->attach()) {
            // (Made again for a new interface: see found().)
            if (byBot && !bot_) bot_ = std::make_unique<bot::DrivingBot>(e);
            if (byBot) controls = bot_->step(panel_->steering());
            panel_->apply(controls);
        }
        frame();
        const Counters now = counters();
        if (!over) {
            if (rewards_.delivered) reward += now.delivered - last_.delivered;
            if (rewards_.time) reward -= now.timer - last_.timer;
            if (rewards_.crashes) reward -= now.crashes - last_.crashes;
            if (rewards_.challenges) reward += now.challenges - last_.challenges;
        }
        last_ = now;
        ended = levelEnded();
        if (!over) cut = levelId_ >= 0 && e.time().timeAsDouble() - playStart_ >= maxSeconds_;
    }
    // The fingers stay where the controls put them: the next step moves them on from there, as a
    // player's would (lifting them between steps would press every pedal anew).
    out.field("frames", ran).field("reward", reward).field("ended", ended).field("cut", cut && !ended);
    out.key("controls").beginObject();
    out.field("forward", controls.forward).field("brake", controls.brake).field("left", controls.left);
    out.field("right", controls.right).field("up", controls.up).field("down", controls.down);
    out.field("pedal", int{controls.pedal}).field("reverse", int{controls.reverse}).field("wheel", int{controls.wheel});
    out.endObject();
    out.key("observation");
    observe(out);
    if (image) picture(request, out);
}

void AgentSession::press(const Json& request, JsonText& out) {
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
    out.field("ok", true).key("observation");
    observe(out);
}

void AgentSession::widgets(JsonText& out) const {
    out.key("widgets").beginArray();
    for (Widget* w : engine().FindObjectsOfType<Widget>()) {
        if (!w->visible() || !w->raycastTarget) continue;
        const UIRect r = w->screenRect();
        out.beginObject();
        out.field("path", w->gameObject().path()).field("kind", w->typeName()).field("text", widgetText(w->gameObject()));
        out.key("rect").beginArray().value(r.xMin).value(r.yMin).value(r.xMax).value(r.yMax).endArray();
        out.endObject();
    }
    out.endArray();
}

void AgentSession::observe(JsonText& o) {
    Engine& e = engine();
    const Found& f = found();
    o.beginObject();
    o.field("scene", e.activeScene() ? std::string_view(e.activeScene()->name()) : std::string_view());
    o.field("frame", e.time().frameCount());
    o.field("time", e.time().timeAsDouble());

    o.key("level");
    if (UIManager* ui = f.ui) {
        const LevelFlow& flow = ui->flow();
        o.beginObject();
        o.key("id");
        if (f.levelId >= 0) o.value(f.levelId);
        else o.null();
        o.field("timer", flow.levelTime()).field("delivered", flow.delivered()).field("to_deliver", flow.toDeliver());
        o.field("crashes", flow.crashes()).field("controls_locked", ui->controls().locked());
        o.field("summary_shown", flow.summaryDisplayed()).field("poster_shown", posterShown(f.poster));
        o.field("failed", flow.levelFailed());
        const auto& s = ui->summaries().figures();
        if (s.finished) {
            o.key("summary").beginObject();
            o.field("stars", s.starsReached).field("score", s.score).field("experience", s.experience);
            o.field("cash", s.cash).field("letters", s.letters);
            o.endObject();
        }
        o.endObject();
    } else {
        o.null();
    }

    o.key("forklift");
    if (Forklift_Controller* forklift = f.forklift) {
        Transform& t = forklift->gameObject().transform();
        float speed = 0;
        if (auto* body = forklift->gameObject().GetComponent<Rigidbody>()) speed = body->velocity.magnitude();
        o.beginObject();
        o.key("position").triple(t.position()).key("rotation").triple(t.eulerAngles());
        o.field("speed", speed).field("fork_height", forklift->measuredForkHeight());
        o.endObject();
    } else {
        o.null();
    }

    o.key("pallets").beginArray();
    if (LevelManager* lm = f.level)
        for (std::size_t i = 0; i < lm->_pallets.size(); ++i) {
            palletBase* p = lm->_pallets[i];
            if (!p) continue;
            // The pallet's body moves; its root stays where the level put it.
            auto* body = p->gameObject().GetComponentInChildren<paletaDolna>(true);
            Transform& t = body ? body->gameObject().transform() : p->gameObject().transform();
            const bool delivered = i < lm->_palletsDeliveryStatus.size() && lm->_palletsDeliveryStatus[i];
            o.beginObject();
            o.field("name", p->gameObject().name());
            o.key("position").triple(t.position()).key("rotation").triple(t.eulerAngles());
            o.field("picked", body && body->_picked).field("delivered", delivered);
            o.endObject();
        }
    o.endArray();
    o.key("delivery_points").beginArray();
    if (LevelManager* lm = f.level)
        for (GameObject* point : lm->_palletsDeliveryLocations)
            if (point) {
                o.beginObject().field("name", point->name()).key("position").triple(point->transform().position());
                o.endObject();
            }
    o.endArray();
    o.key("finish");
    if (GameObject* finish = f.level ? f.level->_finishLocation : nullptr) {
        o.beginObject().key("position").triple(finish->transform().position());
        o.field("shown", finish->activeInHierarchy()).endObject();
    } else {
        o.null();
    }

    o.key("camera");
    if (Camera* camera = f.camera) {
        Transform& t = camera->gameObject().transform();
        o.beginObject().key("position").triple(t.position()).key("rotation").triple(t.eulerAngles());
        o.field("orthographic", camera->orthographic).endObject();
    } else {
        o.null();
    }

    // The menu's shown screens: its objects under "UI Root" whose names end in "Screen".
    o.key("menu");
    if (e.findScene(kMainMenuScene)) {
        o.beginObject().key("screens").beginArray();
        for (const GameObject* screen : f.screens)
            if (screen->activeInHierarchy()) o.value(screen->name());
        o.endArray().endObject();
    } else {
        o.null();
    }
    o.endObject();
}

int runAgent(AppContext& context, std::istream& in, std::ostream& out, PictureSource* pictures) {
    AgentSession session(context, pictures);
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string& answer = session.handle(line, quit);
        out.write(answer.data(), static_cast<std::streamsize>(answer.size()));
        out.put('\n');
        out.flush();
    }
    return 0;
}

}  // namespace trovanix::app
