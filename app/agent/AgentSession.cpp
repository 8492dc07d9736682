#include "AgentSession.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include "../Commands.h"
#include "JsonText.h"
#include "bot/ControlPanel.h"
#include "bot/ControlState.h"
#include "bot/LevelRun.h"
#include "core/AppStart.h"
#include "core/Settings.h"
#include "level/Checkpoint.h"
#include "level/Collectibles.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "level/PosterPanel.h"
#include "level/RodeoLevelManager.h"
#include "level/SurvivalManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/SavedGames.h"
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
constexpr const char* kFolderPrefix = "trovanix-agent-";
constexpr const char* kOwnerFile = "owner.pid";

// Null means the key is absent. A key that is present with a JSON null gives a pointer, so
// {"seed":null} is refused as not a number instead of taking the fallback.
const Json* member(const Json& request, const char* key) {
    auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
}

// A field of the request as an error answer quotes it: at most its first kQuotedBytes bytes (never
// half a character), then how long it was.
constexpr std::size_t kQuotedBytes = 64;
std::string quotedStart(std::string_view text, std::size_t max = kQuotedBytes) {
    if (text.size() <= max) return std::string(text);
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string textField(const Json& request, const char* key, std::string fallback) {
    const Json* v = member(request, key);
    if (!v) return fallback;
    if (v->is_string()) return v->get<std::string>();
    // Whole numbers are taken as text too, so "level":3 and "level":"3" mean the same.
    if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
    throw RequestError(std::string("'") + key + "' must be a text");
}

double numberField(const Json& request, const char* key, double fallback, double min, double max) {
    const Json* v = member(request, key);
    if (!v) return fallback;
    if (!v->is_number()) throw RequestError(std::string("'") + key + "' must be a number");
    const double d = v->get<double>();
    // Written as a negated test so that a NaN, which fails both comparisons, is refused as well.
    // The fallback above is returned without this check.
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
    // Going through a double loses nothing as long as `max` is no more than 2^53; a larger limit
    // would let big values be rounded here.
    const double d = numberField(request, key, 0, static_cast<double>(min), static_cast<double>(max));
    // A fraction of zero passes: 30.0 is taken as 30.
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
            if (!v.is_boolean()) throw RequestError("control '" + quotedStart(name) + "' must be true or false");
            out = v.get<bool>();
        };
        auto percent = [&](std::int8_t& out, int lo) {
            if (!v.is_number()) throw RequestError("control '" + quotedStart(name) + "' must be a number");
            const double d = v.get<double>();
            if (!(d >= lo && d <= 100)) throw RequestError("control '" + quotedStart(name) + "' must be from " + std::to_string(lo) + " to 100");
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
            throw RequestError("unknown control '" + quotedStart(name) +
                               "' (forward, brake, left, right, up, down, pedal, reverse, wheel)");
    }
    return s;
}

// The first loaded scene that knows the path wins; null when none does.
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
        // The walk goes on to the end in any case, so later objects are passed over once one is
        // found, which keeps the first in the walk's order.
        if (found || !o.activeInHierarchy() || o.tag() != "MainCamera") return;
        if (Camera* c = o.GetComponent<Camera>(); c && c->enabled()) found = c;
    });
    return found;
}

// The object's own label decides, even when its text is empty. Without one, the first non-empty
// label among the active direct children is used; deeper labels are not looked at.
std::string widgetText(const GameObject& object) {
    if (auto* label = object.GetComponent<Label>()) return label->text;
    for (auto* child : object.children())
        if (child->activeInHierarchy())
            if (auto* label = child->GetComponent<Label>(); label && !label->text.empty()) return label->text;
    return {};
}

}  // namespace

namespace {
// The files the game reads from a data folder; anything else there is not the game's.
bool isGameDataFile(const std::string& name) {
    static const char* const kNames[] = {"trovanix.dat", "trovanix.dat.bak", "prefs.json", "trovanix_preferences",
                                         "notifications.json", "game_services.json", "services.json"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}
// The slots of a cloud folder: "<slot name>.slot".
bool isCloudSlotFile(const std::string& name) {
    return name.size() > 5 && name.ends_with(".slot") && SavedGames::IsValidSlotName(name.substr(0, name.size() - 5));
}
}  // namespace

AgentSession::AgentSession(AppContext& context, PictureSource* pictures) : context_(context), pictures_(pictures) {
    const fs::path temp = fs::temp_directory_path();
    removeStaleFolders(temp);
    // Every reset starts from the profile the session was started with: a copy of the data
    // folder when one is given, else none at all (a first start).
    // In the temporary folder the environment names ($TMPDIR, else /tmp).
    std::string pattern = (temp / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("agent: cannot make a temporary folder in " + temp.string() + ": " + std::strerror(errno));
    folder_ = pattern;
    // Whose it is: a later session removes it once this process is gone.
    std::ofstream(folder_ / kOwnerFile) << ::getpid() << '\n';
    seedData_ = fs::path(pattern) / "start";
    dataDir_ = fs::path(pattern) / "game";
    // The cloud slots too: a game syncs with them, and a reset's fresh profile must never reach
    // the player's own (--cloud-dir); the episode sees a copy of them.
    seedCloud_ = fs::path(pattern) / "start-cloud";
    cloudDir_ = fs::path(pattern) / "cloud";
    // Only the game's own files: whatever else lies in the folders is not copied.
    const auto copyFiles = [](const fs::path& from, const fs::path& to, bool (*wanted)(const std::string&)) {
        fs::create_directories(to);
        if (from.empty() || !fs::is_directory(from)) return;
        for (const auto& entry : fs::directory_iterator(from))
            if (wanted(entry.path().filename().string()) && entry.is_regular_file())
                fs::copy_file(entry.path(), to / entry.path().filename());
    };
    try {
        copyFiles(context.options.dataDir, seedData_, isGameDataFile);
        copyFiles(context.options.cloudDir, seedCloud_, isCloudSlotFile);
    } catch (const fs::filesystem_error& e) {
        // A full temporary folder, say: the session's folder goes again.
        std::error_code ec;
        fs::remove_all(pattern, ec);
        const std::string what = e.path1().empty() ? std::string() : " " + e.path1().filename().string();
        throw std::runtime_error("agent: cannot copy" + what + " into the session's folder in " + temp.string() + ": " +
                                 e.code().message());
    }
}

AgentSession::~AgentSession() {
    run_.reset();
    if (engine_) engine_->Quit();
    engine_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

// Ops reach the engine through here, so a request sent before boot or play is answered with an
// error and the session goes on.
Engine& AgentSession::engine() const {
    if (!engine_) throw RequestError("no game yet: send {\"op\":\"boot\"} or {\"op\":\"play\", ...} first");
    return *engine_;
}

void AgentSession::reset(std::uint64_t seed) {
    run_.reset();
    runUi_ = nullptr;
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
    levelId_ = -1;
    playStart_ = 0;
    found_ = Found{};
    ++episode_;
    return_ = 0;
    length_ = 0;
    outcome_.clear();
    parked_ = false;
    finishWasShown_ = false;
    rewards_ = RewardTable{};
    if (!replaying_) log_.clear();
}

const AgentSession::Found& AgentSession::found() {
    Engine& e = engine();
    if (found_.version == e.structureVersion()) return found_;
    found_.version = e.structureVersion();
    found_.ui = e.FindObjectOfType<UIManager>();
    found_.forklift = e.FindObjectOfType<Forklift_Controller>();
    found_.level = e.FindObjectOfType<LevelManager>();
    found_.rodeo = FindRodeoLevelManager(e);
    found_.survival = e.FindObjectOfType<SurvivalManager>();
    found_.poster = e.FindObjectOfType<PosterCollectPanel>();
    found_.camera = mainCamera(e);
    const Scene* menu = e.findScene(kMainMenuScene);
    found_.menuRoot = menu ? menu->find("UI Root") : nullptr;
    found_.forkliftRoot = nullptr;
    if (found_.forklift) {
        GameObject* root = &found_.forklift->gameObject();
        while (root->parent()) root = root->parent();
        found_.forkliftRoot = root;
    }
    found_.levelId = -1;
    // The driver holds the widgets and the level of the interface it was made for: once it is
    // gone (back to the menu, a restart), a fresh one for the next.
    // A new interface (a level the menu started, a restart, the menu again) begins a new episode.
    if (runUi_ != found_.ui) {
        run_.reset();
        runUi_ = nullptr;
        return_ = 0;
        length_ = 0;
        outcome_.clear();
        parked_ = false;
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
    found_.collectibles = e.FindObjectsOfType<CollectibleObject>(true);
    // The pallets: a rodeo's own, the pressure level's dropped ones, else the level manager's.
    found_.pallets.clear();
    found_.points.clear();
    found_.finish = nullptr;
    const PalletDeliveryController* delivery = found_.rodeo ? static_cast<const PalletDeliveryController*>(found_.rodeo)
                                                            : static_cast<const PalletDeliveryController*>(found_.level);
    if (delivery) {
        found_.finish = delivery->_finishLocation;
        for (GameObject* point : delivery->_palletsDeliveryLocations)
            if (point) found_.points.push_back(point);
    }
    if (found_.survival) {
        for (GameObject* copy : found_.survival->droppedPallets())
            if (copy) found_.pallets.push_back(PalletView{copy});
    } else if (delivery) {
        const auto& points = delivery->_palletsDeliveryLocations;
        const bool reversed = found_.level && !found_.rodeo && found_.level->_ReversedMode;
        for (std::size_t i = 0; i < delivery->_pallets.size(); ++i) {
            palletBase* p = delivery->_pallets[i];
            if (!p) continue;
            PalletView v{&p->gameObject()};
            // Pallet i goes onto point i; in a reversed level every pallet onto the first.
            const std::size_t point = reversed ? 0 : i;
            if (point < points.size() && points[point]) {
                v.point = points[point];
                v.pointIndex = static_cast<int>(std::find(found_.points.begin(), found_.points.end(), v.point) -
                                                found_.points.begin());
            }
            found_.pallets.push_back(v);
        }
    }
    for (PalletView& v : found_.pallets) {
        auto* body = v.root->GetComponentInChildren<paletaDolna>(true);
        v.body = body ? &body->gameObject() : v.root;
    }
    return found_;
}

void AgentSession::refreshPallets() {
    found();
    const PalletDeliveryController* delivery = found_.rodeo ? static_cast<const PalletDeliveryController*>(found_.rodeo)
                                                            : static_cast<const PalletDeliveryController*>(found_.level);
    for (std::size_t i = 0; i < found_.pallets.size(); ++i) {
        PalletView& v = found_.pallets[i];
        const auto* body = v.body->GetComponent<paletaDolna>();
        v.picked = body && body->_picked;
        v.delivered = !found_.survival && delivery && i < delivery->_palletsDeliveryStatus.size() &&
                      delivery->_palletsDeliveryStatus[i];
    }
}

bot::LevelRun* AgentSession::run() {
    const Found& f = found();
    if (!f.ui) return nullptr;
    if (!run_) {
        // The level the menu started (or `play` loaded) as the play command drives it.
        bot::PlayOptions options;
        options.scene = engine().activeSceneName();
        options.levelId = f.levelId;
        options.maxSeconds = 1e12;  // the session cuts the episode itself
        run_ = std::make_unique<bot::LevelRun>(engine(), options);
        run_->adopt();
        runUi_ = f.ui;
    }
    return run_.get();
}

const std::string& AgentSession::handle(std::string_view line, bool& quit) {
    quit = false;
    answer_.clear();
    std::string why;
    Json id;
    try {
        Json request;
        if (line.size() > kMaxRequestBytes)
            throw RequestError("the request line is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
        try {
            request = Json::parse(line);
        } catch (const Json::parse_error& e) {
            throw RequestError("not a JSON request: " + quotedStart(e.what(), 4 * kQuotedBytes));
        }
        if (!request.is_object()) throw RequestError("a request is a JSON object with an \"op\"");
        if (const Json* given = member(request, "id")) {
            const bool whole = given->is_number_integer() && given->get<std::int64_t>() >= 0 &&
                               given->get<std::int64_t>() <= kMaxSeed;
            const bool text = given->is_string() && given->get<std::string>().size() <= 64;
            if (!whole && !text) throw RequestError("'id' must be a whole number from 0 to 2^53 or a text of at most 64 bytes");
            id = *given;
        }
        JsonText out(answer_);
        out.beginObject();
        if (id.is_number_integer()) out.field("id", id.get<std::int64_t>());
        else if (id.is_string()) out.field("id", id.get<std::string>());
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
    JsonText out(answer_);
    out.beginObject();
    if (id.is_number_integer()) out.field("id", id.get<std::int64_t>());
    else if (id.is_string()) out.field("id", id.get<std::string>());
    out.field("error", why).endObject();
    return answer_;
}

// The bare observation, without the object handle wraps around it. Nothing is caught here, so
// before boot or play the RequestError reaches the caller.
const std::string& AgentSession::observation() {
    answer_.clear();
    JsonText out(answer_);
    observe(out);
    return answer_;
}

void AgentSession::remember(const Json& request) {
    if (replaying_) return;
    Json kept = request;
    // What a replay needs: the request as it changed the game (no picture, no id).
    kept.erase("image");
    kept.erase("id");
    log_.push_back(std::move(kept));
}

void AgentSession::dispatch(const Json& request, bool& quit, JsonText& out) {
    const std::string op = textField(request, "op", "");
    if (op == "quit") {
        quit = true;
        out.field("ok", true);
    } else if (op == "boot") {
        boot(request, out);
        remember(request);
    } else if (op == "play") {
        play(request, out);
        remember(request);
    } else if (op == "step") {
        step(request, out);
        remember(request);
    } else if (op == "bot_action") {
        botAction(out);
        remember(request);
    } else if (op == "press") {
        press(request, out);
        remember(request);
    } else if (op == "snapshot") {
        snapshot(out);
    } else if (op == "restore") {
        restore(request, out);
    } else if (op == "widgets") {
        widgets(out);
    } else if (op == "observe") {
        engine();
        const auto image = pictureRequest(request);
        out.key("observation");
        observe(out);
        episodeFields(out);
        if (image) picture(request, out);
    } else {
        throw RequestError(op.empty() ? "the request has no \"op\""
                                      : "unknown op '" + quotedStart(op) +
                                            "' (boot, play, step, bot_action, snapshot, restore, press, widgets, observe, quit)");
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
    if (!image->is_object()) throw RequestError("'image' must be an object: {\"width\":W,\"height\":H,\"format\":\"png\"|\"rgb\",\"ui\":true|false}");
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
    if (const Json* ui = member(*image, "ui")) {
        if (!ui->is_boolean()) throw RequestError("'image': 'ui' must be true or false");
        r.ui = ui->get<bool>();
    }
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
    out.field("width", r.width).field("height", r.height).field("format", r.png ? "png" : "rgb").field("ui", r.ui);
    out.key("data").base64(pictureBytes_);
    out.endObject();
}

void AgentSession::boot(const Json& request, JsonText& out) {
    reset(static_cast<std::uint64_t>(wholeNumberField(request, "seed", 1, 0, kMaxSeed)));
    Engine& e = engine();
    e.LoadScene("start");
    // The engine is advanced until the menu scene is loaded or the limit of 5.0 is used up. On
    // failure the new engine stays in place, since reset has already dropped the old one.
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
    const std::string level = textField(request, "level", "1");
    // No level is named by more: a longer text is refused without being quoted whole.
    if (level.size() > kQuotedBytes) throw RequestError("'level': '" + quotedStart(level) + "' is neither a level id nor the scene name of a level");
    resolveLevel(level, context_.contentDir(), scene, id);
    std::optional<int> difficulty;
    if (const Json* d = member(request, "difficulty")) {
        if (!d->is_string() || !(difficulty = bot::DifficultyFromName(d->get<std::string>())))
            throw RequestError("'difficulty' must be one of normal, hard, easy, zen, extreme");
    }
    const auto seed = static_cast<std::uint64_t>(wholeNumberField(request, "seed", 1, 0, kMaxSeed));
    const double maxSeconds = numberField(request, "max_seconds", 600, 1, 86400);
    RewardTable rewards;
    if (const Json* table = member(request, "reward")) {
        if (!table->is_object())
            throw RequestError("'reward' must be an object of the reward table's entries (delivery, crash, finish, "
                               "parking, failure, time), each a number");
        for (auto it = table->begin(); it != table->end(); ++it) {
            double* entry = it.key() == "delivery" ? &rewards.delivery
                            : it.key() == "crash"   ? &rewards.crash
                            : it.key() == "finish"  ? &rewards.finish
                            : it.key() == "parking" ? &rewards.parking
                            : it.key() == "failure" ? &rewards.failure
                            : it.key() == "time"    ? &rewards.time
                                                    : nullptr;
            if (!entry)
                throw RequestError("'reward': unknown entry '" + quotedStart(it.key()) + "' (delivery, crash, finish, parking, failure, time)");
            *entry = numberField(*table, it.key().c_str(), 0, -1e6, 1e6);
        }
    }

    reset(seed);
    rewards_ = rewards;
    maxSeconds_ = maxSeconds;
    Engine& e = engine();
    // Through the one door `trovanix play` uses: the profile set up as the menu does, the level loaded.
    bot::PlayOptions options;
    options.scene = scene;
    options.levelId = id;
    options.difficulty = difficulty;
    options.maxSeconds = 1e12;  // the session cuts the episode itself (max_seconds)
    AppContext::signInToGameServices(e);
    run_ = std::make_unique<bot::LevelRun>(e, options);
    run_->start();
    levelId_ = id;
    frameOnly();  // the interface takes its state (start popup, locked controls)
    runUi_ = e.FindObjectOfType<UIManager>();
    playStart_ = e.time().timeAsDouble();
    last_ = counters();
    finishWasShown_ = found().finish && found().finish->activeInHierarchy();
    out.field("ok", true).key("observation");
    observe(out);
    episodeFields(out);
}

void AgentSession::frameOnly() {
    Engine& e = engine();
    // The step in double, as `play` steps: the float value would drift the physics clock off.
    e.Step(e.time().fixedDeltaTimeAsDouble());
}

void AgentSession::frame(double* reward) {
    frameOnly();
    const Counters now = counters();
    if (reward && outcome_.empty() && found().ui) {
        const LevelFlow& flow = found().ui->flow();
        double r = 0;
        // Pallet pressure counts its drops as deliveries: a drop landing is nobody's doing.
        if (!flow.isSurvivalLevel()) r += rewards_.delivery * (now.delivered - last_.delivered);
        r += rewards_.crash * (now.crashes - last_.crashes);
        r += rewards_.time * (now.timer - last_.timer);
        if (levelEnded()) {
            bool failed = flow.levelFailed() || flow.rodeoFailed();
            if (!failed && flow.isTrainingLevel()) {
                // A training level is done when its summary shows the completed mark.
                const GameObject* mark = flow.widgets()._trainingCompletedMark;
                failed = !(mark && mark->activeInHierarchy());
            }
            outcome_ = failed ? "failed" : "completed";
            parked_ = !failed && finishWasShown_;
            r += failed ? rewards_.failure : rewards_.finish + (parked_ ? rewards_.parking : 0.0);
        } else if (levelId_ >= 0 && engine().time().timeAsDouble() - playStart_ >= maxSeconds_) {
            outcome_ = "cut";
        }
        *reward += r;
        return_ += r;
    }
    last_ = now;
    finishWasShown_ = found().finish && found().finish->activeInHierarchy();
}

AgentSession::Counters AgentSession::counters() {
    Counters c;
    if (UIManager* ui = found().ui) {
        c.delivered = ui->flow().delivered();
        c.timer = ui->flow().levelTime();
        c.crashes = ui->flow().crashes();
    }
    return c;
}

bool AgentSession::levelEnded() {
    UIManager* ui = found().ui;
    // A failure ends the episode when it happens (its screen follows seconds later); success with
    // the summary, of every kind of level (the training summary has no count-up to wait for).
    return ui && (ui->flow().levelFailed() || ui->flow().rodeoFailed() || ui->flow().summaryDisplayed());
}

namespace {

void writeControls(JsonText& out, const bot::ControlState& c) {
    out.key("controls").beginObject();
    out.field("forward", c.forward).field("brake", c.brake).field("left", c.left);
    out.field("right", c.right).field("up", c.up).field("down", c.down);
    out.field("pedal", int{c.pedal}).field("reverse", int{c.reverse}).field("wheel", int{c.wheel});
    out.endObject();
}

}  // namespace

void AgentSession::episodeFields(JsonText& out) {
    out.key("episode").beginObject();
    out.field("return", return_).field("length", length_);
    out.key("outcome");
    if (outcome_.empty()) out.null();
    else out.value(outcome_);
    out.field("parked", parked_).endObject();
    vector(out);
}

void AgentSession::step(const Json& request, JsonText& out) {
    engine();
    const int frames = static_cast<int>(wholeNumberField(request, "frames", 1, 1, kMaxFramesPerStep));
    const bot::ControlState controls = readControls(member(request, "controls"));
    const std::string driver = textField(request, "driver", "controls");
    if (driver != "controls" && driver != "bot") throw RequestError("'driver' must be \"controls\" or \"bot\"");
    const bool byBot = driver == "bot";
    if (byBot && member(request, "controls")) throw RequestError("a step driven by the bot takes no 'controls'");
    const bool image = pictureRequest(request).has_value();  // checked before any frame runs
    double reward = 0;
    // A step stops at the frame the level ends (or is cut). One asked for after the end runs all
    // its frames and earns nothing: the summary's buttons slide in, a press leaves for the menu.
    const bool over = !outcome_.empty();
    if (!over) ++length_;
    bot::ControlState applied = controls;
    int ran = 0;
    for (; ran < frames && (over || outcome_.empty()); ++ran) {
        if (bot::LevelRun* r = run()) {
            if (byBot) {
                // The play command's own driver: popups, the poster and the summary's skip included.
                r->decide();
                applied = r->panel().current();
            } else if (r->panel().attach()) {
                r->panel().apply(controls);
            }
        }
        frame(over ? nullptr : &reward);
    }
    // The fingers stay where the controls put them: the next step moves them on from there, as a
    // player's would (lifting them between steps would press every pedal anew).
    out.field("frames", ran).field("reward", reward).field("ended", outcome_ == "completed" || outcome_ == "failed");
    out.field("cut", outcome_ == "cut");
    writeControls(out, applied);
    out.key("observation");
    observe(out);
    episodeFields(out);
    if (image) picture(request, out);
}

void AgentSession::botAction(JsonText& out) {
    bot::LevelRun* r = run();
    if (!r) throw RequestError("no level is being played: the bot drives in a level (send play, or start one from the menu)");
    const bot::LevelRun::Choice& c = r->choose();
    writeControls(out, c.controls);
    out.key("tap");
    if (c.tap) out.value(c.tap);
    else out.null();
    out.field("driving", c.driving).field("bot_done", c.over);
}

void AgentSession::snapshot(JsonText& out) {
    engine();
    constexpr std::size_t kMaxSnapshots = 64;
    if (snapshots_.size() >= kMaxSnapshots) snapshots_.pop_front();
    const std::uint64_t token = nextSnapshot_++;
    snapshots_.emplace_back(token, log_);
    out.field("snapshot", token).field("frame", engine().time().frameCount());
}

void AgentSession::restore(const Json& request, JsonText& out) {
    const std::int64_t token = wholeNumberField(request, "snapshot", -1, 0, kMaxSeed);
    auto it = std::find_if(snapshots_.begin(), snapshots_.end(),
                           [&](const auto& s) { return static_cast<std::int64_t>(s.first) == token; });
    if (it == snapshots_.end())
        throw RequestError("no snapshot " + std::to_string(token) + " (the session keeps its last 64)");
    const std::vector<Json> requests = it->second;
    if (requests.empty()) throw RequestError("snapshot " + std::to_string(token) + " was taken before any game");
    // The episode played again from its reset: the same requests in a fresh game reach the same
    // state, byte for byte.
    replaying_ = true;
    std::string scratch;
    try {
        for (const Json& r : requests) {
            scratch.clear();
            JsonText o(scratch);
            o.beginObject();
            bool quit = false;
            dispatch(r, quit, o);
        }
    } catch (...) {
        replaying_ = false;
        throw;
    }
    replaying_ = false;
    log_ = requests;
    out.field("ok", true).field("snapshot", token).key("observation");
    observe(out);
    episodeFields(out);
}

void AgentSession::press(const Json& request, JsonText& out) {
    Engine& e = engine();
    const std::string path = textField(request, "widget", "");
    if (path.empty()) throw RequestError("'widget' names the object path or unique name of a widget");
    GameObject* object = findObject(e, path);
    if (!object) throw RequestError("no object '" + quotedStart(path) + "' in the loaded scenes");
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
    double reward = 0;
    e.input().beginTouch(kTapFinger, at);
    frame(&reward);
    e.input().endTouch(kTapFinger);
    frame(&reward);
    out.field("ok", true).field("reward", reward).key("observation");
    observe(out);
    episodeFields(out);
}

// Lists the shown widgets that take taps, with the path press accepts. Neither the screen's edge
// nor a popup on top is tested here, so press may still refuse a listed widget.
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

namespace {

// The tilt of the mast in degrees from the fork joint's drive target (a quaternion's y part).
float mastTiltDegrees(const Forklift_Controller& forklift) {
    return static_cast<float>(2.0 * std::atan(forklift.currentRotation()) * 180.0 / 3.14159265358979323846);
}

bool collectibleLeft(const CollectibleObject* c) {
    return c && !c->_collected && c->gameObject().activeInHierarchy();
}

// The next checkpoint of a training course: the first one shown and not yet driven through.
const GameObject* nextCheckpoint(const LevelManager* lm) {
    if (!lm) return nullptr;
    for (const checkpoint* c : lm->_Checkpoints)
        if (c && !c->_fired && c->gameObject().activeInHierarchy()) return &c->gameObject();
    return nullptr;
}

}  // namespace

void AgentSession::observe(JsonText& o) {
    Engine& e = engine();
    const Found& f = found();
    refreshPallets();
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
        o.field("failed", flow.levelFailed() || flow.rodeoFailed());
        int letters = 0;
        bool poster = false;
        for (const CollectibleObject* c : f.collectibles)
            if (collectibleLeft(c)) {
                if (c->_thisIsSafetyPoster) poster = true;
                else ++letters;
            }
        o.field("letters_left", letters).field("poster_left", poster);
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
        bool carrying = false;
        for (const PalletView& v : f.pallets) carrying = carrying || v.picked;
        o.beginObject();
        o.key("position").triple(t.position()).key("rotation").triple(t.eulerAngles());
        o.field("speed", speed).field("fork_height", forklift->measuredForkHeight());
        o.field("mast_tilt", mastTiltDegrees(*forklift)).field("pallet_on_forks", carrying);
        o.endObject();
    } else {
        o.null();
    }

    o.key("pallets").beginArray();
    for (const PalletView& v : f.pallets) {
        Transform& t = v.body->transform();
        o.beginObject();
        o.field("name", v.root->name());
        o.key("position").triple(t.position()).key("rotation").triple(t.eulerAngles());
        o.field("picked", v.picked).field("delivered", v.delivered);
        o.key("point");
        if (v.pointIndex >= 0) o.value(v.pointIndex);
        else o.null();
        o.endObject();
    }
    o.endArray();
    o.key("delivery_points").beginArray();
    for (const GameObject* point : f.points) {
        o.beginObject().field("name", point->name()).key("position").triple(point->transform().position());
        o.endObject();
    }
    o.endArray();
    o.key("finish");
    if (const GameObject* finish = f.finish) {
        o.beginObject().key("position").triple(finish->transform().position());
        o.field("shown", finish->activeInHierarchy()).endObject();
    } else {
        o.null();
    }
    o.key("checkpoint");
    if (const GameObject* c = nextCheckpoint(f.level)) o.beginObject().key("position").triple(c->transform().position()).endObject();
    else o.null();
    o.key("collectibles").beginArray();
    for (const CollectibleObject* c : f.collectibles)
        if (collectibleLeft(c)) {
            o.beginObject().field("name", c->_thisIsSafetyPoster ? std::string("poster") : c->_collectibleName);
            o.key("position").triple(c->transform().position()).endObject();
        }
    o.endArray();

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

void AgentSession::vector(JsonText& out) {
    // Layout version 1 (docs/agent.md, "The observation vector"): a header, the pallet slots,
    // the rays. Positions are in the forklift's own frame (x to its right, z ahead).
    vector_.assign(kVectorSize, 0.0f);
    const Found& f = found();
    float* v = vector_.data();
    Forklift_Controller* forklift = f.forklift;
    Vector3 at{};
    float yaw = 0;
    Vector3 ahead{0, 0, 1}, right{1, 0, 0};
    if (forklift) {
        const Transform& t = forklift->gameObject().transform();
        at = t.position();
        yaw = t.eulerAngles().y * 3.14159265f / 180.0f;
        ahead = {std::sin(yaw), 0, std::cos(yaw)};
        right = {std::cos(yaw), 0, -std::sin(yaw)};
    }
    const auto local = [&](Vector3 p, float* into) {
        const Vector3 d{p.x - at.x, 0, p.z - at.z};
        into[0] = (d.x * right.x + d.z * right.z) / 50.0f;
        into[1] = (d.x * ahead.x + d.z * ahead.z) / 50.0f;
    };
    bool carrying = false;
    for (const PalletView& p : f.pallets) carrying = carrying || p.picked;
    if (forklift) {
        v[0] = at.x / 50.0f;
        v[1] = at.z / 50.0f;
        v[2] = std::sin(yaw);
        v[3] = std::cos(yaw);
        if (const Rigidbody* body = forklift->gameObject().GetComponent<Rigidbody>()) {
            const Vector3 vel = body->velocity;
            v[4] = (vel.x * ahead.x + vel.z * ahead.z) / 10.0f;
            v[5] = (vel.x * right.x + vel.z * right.z) / 10.0f;
            v[6] = body->angularVelocity.y * 180.0f / 3.14159265f / 90.0f;
        }
        v[7] = forklift->measuredForkHeight() / 3.0f;
        v[8] = mastTiltDegrees(*forklift) / 10.0f;
        v[9] = carrying ? 1.0f : 0.0f;
    }
    if (const UIManager* ui = f.ui) {
        const LevelFlow& flow = ui->flow();
        v[10] = flow.levelTime() / 600.0f;
        v[11] = flow.delivered() / 10.0f;
        v[12] = flow.toDeliver() / 10.0f;
        v[13] = flow.crashes() / 10.0f;
        int letters = 0;
        float nearest = 1e30f;
        for (const CollectibleObject* c : f.collectibles) {
            if (!collectibleLeft(c)) continue;
            const Vector3 p = c->transform().position();
            if (c->_thisIsSafetyPoster) {
                v[15] = 1;
                v[19] = 1;
                local(p, v + 20);
                continue;
            }
            ++letters;
            const float d = (p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z);
            if (d < nearest) {
                nearest = d;
                v[16] = 1;
                local(p, v + 17);
            }
        }
        v[14] = static_cast<float>(letters) / 4.0f;
        if (const GameObject* c = nextCheckpoint(f.level)) {
            v[22] = 1;
            local(c->transform().position(), v + 23);
        }
        if (f.finish && f.finish->activeInHierarchy()) {
            v[25] = 1;
            local(f.finish->transform().position(), v + 26);
        }
        v[28] = ui->controls().locked() ? 1.0f : 0.0f;
        v[29] = posterShown(f.poster) || flow.summaryDisplayed() ? 1.0f : 0.0f;
        if (levelId_ >= 0)
            v[30] = static_cast<float>(std::max(0.0, 1.0 - (engine().time().timeAsDouble() - playStart_) / maxSeconds_));
    }
    // The pallet slots: in the level's order; the pressure level's drops, the last ones dropped.
    const std::size_t first = f.pallets.size() > kVectorPalletSlots ? f.pallets.size() - kVectorPalletSlots : 0;
    for (std::size_t i = first, slot = 0; i < f.pallets.size(); ++i, ++slot) {
        const PalletView& p = f.pallets[i];
        float* s = v + kVectorHeader + slot * kVectorPalletEntries;
        const Transform& t = p.body->transform();
        s[0] = 1;
        local(t.position(), s + 1);
        const float rel = t.eulerAngles().y * 3.14159265f / 180.0f - yaw;
        s[3] = std::sin(rel);
        s[4] = std::cos(rel);
        s[5] = t.position().y / 3.0f;
        s[6] = p.picked ? 1.0f : 0.0f;
        s[7] = p.delivered ? 1.0f : 0.0f;
        if (p.point) {
            s[8] = 1;
            local(p.point->transform().position(), s + 9);
        }
    }
    // A fan of rays around the forklift at knee height, the first from straight ahead, clockwise
    // seen from above: the distance to the nearest solid thing that is not the forklift (or what
    // it carries), 20 m at most.
    float* rays = v + kVectorHeader + kVectorPalletSlots * kVectorPalletEntries;
    const PhysicsWorld* world = engine().physics();
    for (int r = 0; r < kVectorRays; ++r) rays[r] = 1;
    if (forklift && world) {
        constexpr float kRange = 20;
        const Vector3 origin{at.x, at.y + 0.5f, at.z};
        std::array<RaycastHit, 8> hits;
        for (int r = 0; r < kVectorRays; ++r) {
            const float angle = yaw + static_cast<float>(r) * 2.0f * 3.14159265f / kVectorRays;
            const Vector3 dir{std::sin(angle), 0, std::cos(angle)};
            const std::size_t n = world->raycastAll(origin, dir, kRange, hits);
            for (std::size_t h = 0; h < n; ++h) {
                const GameObject* o = &hits[h].collider->gameObject();
                while (o->parent()) o = o->parent();
                if (o == f.forkliftRoot) continue;
                bool carried = false;
                for (const PalletView& p : f.pallets) carried = carried || (p.picked && o == p.root);
                if (carried) continue;
                rays[r] = hits[h].distance / kRange;
                break;
            }
        }
    }
    out.field("vector_version", kVectorVersion).key("vector").beginArray();
    for (float x : vector_) out.value(x);
    out.endArray();
}

namespace {

// Where a terminating signal is reported (see runAgent).
std::atomic<int> signalPipe{-1};

extern "C" void onTerminatingSignal(int sig) {
    const unsigned char byte = static_cast<unsigned char>(sig);
    const int fd = signalPipe.load();
    if (fd >= 0) {
        [[maybe_unused]] const auto n = ::write(fd, &byte, 1);
    }
}

// One request line of at most kMaxRequestBytes; a longer one is read to its end and thrown
// away, `tooLong` set. False at the end of the input.
bool readRequestLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        if (c == '\n') return true;
        if (line.size() < kMaxRequestBytes + 1) line.push_back(static_cast<char>(c));
        else tooLong = true;
    }
}

}  // namespace

void removeStaleFolders(const fs::path& temp) {
    std::error_code ec;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kFolderPrefix) || !it->is_directory(ec)) continue;
        std::ifstream owner(it->path() / kOwnerFile);
        long pid = 0;
        if (!(owner >> pid) || pid <= 0) continue;  // not ours, or still being made
        // A session whose process is gone (killed outright) left it.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removed;
        fs::remove_all(it->path(), removed);
    }
}

int runAgent(AppContext& context, std::istream& in, std::ostream& out, PictureSource* pictures) {
    AgentSession session(context, pictures);
    // A terminating signal removes the session's folder from a thread of its own (a signal
    // handler may do next to nothing), then ends the program as the signal would.
    int fds[2] = {-1, -1};
    std::thread cleaner;
    struct sigaction previous[3] {};
    constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
    if (::pipe(fds) == 0) {
        signalPipe = fds[1];
        cleaner = std::thread([read = fds[0], folder = session.folder()] {
            unsigned char sig = 0;
            if (::read(read, &sig, 1) != 1 || sig == 0) return;
            std::error_code ec;
            fs::remove_all(folder, ec);
            ::_exit(128 + sig);
        });
        struct sigaction action {};
        action.sa_handler = onTerminatingSignal;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &previous[i]);
    }
    // A reader that went away: writes fail (and the loop ends) instead of the program dying with
    // its folder left behind.
    struct sigaction ignorePipe {}, previousPipe {};
    ignorePipe.sa_handler = SIG_IGN;
    sigemptyset(&ignorePipe.sa_mask);
    ::sigaction(SIGPIPE, &ignorePipe, &previousPipe);

    std::string line;
    bool quit = false, tooLong = false;
    int status = 0;
    while (!quit && readRequestLine(in, line, tooLong)) {
        if (!tooLong && line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string& answer = tooLong ? session.handle(std::string(kMaxRequestBytes + 1, ' '), quit)
                                            : session.handle(line, quit);
        out.write(answer.data(), static_cast<std::streamsize>(answer.size()));
        out.put('\n');
        out.flush();
        if (!out) {
            std::cerr << "agent: the answers cannot be written (standard output closed)\n";
            status = 1;
            break;
        }
    }
    ::sigaction(SIGPIPE, &previousPipe, nullptr);
    if (cleaner.joinable()) {
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
        signalPipe = -1;
        const unsigned char done = 0;
        [[maybe_unused]] auto n = ::write(fds[1], &done, 1);
        cleaner.join();
        ::close(fds[0]);
        ::close(fds[1]);
    }
    return status;
}

}  // namespace trovanix::app
