// `trovanix ui check`: every screen, page, popup and panel a player reaches through the buttons,
// at each screen shape asked for, laid out and checked (app/LayoutCheck). Each state is reached
// from a fresh engine by the taps that lead to it, with the tweens at rest before it is checked.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <set>

#include "AppContext.h"
#include "Commands.h"
#include "LayoutCheck.h"
#include "TextMetrics.h"
#include "agent/JsonText.h"
#include "bot/LevelRun.h"
#include "core/AppStart.h"
#include "core/LevelIds.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"
#include "core/Settings.h"
#include "profile/PlayerDataManager.h"

namespace trovanix::app {

namespace {

// The press and the release in tap() must carry the same touch id to form one tap.
constexpr int kFinger = 7;
// Engine time per step in seconds; the waits in settle() count these steps, not real time.
constexpr double kFrame = 1.0 / 60.0;

// A screen shape: `name` is the text the user gave and labels the findings, the sizes are in
// pixels.
struct Aspect {
    std::string name;
    float width = 1920, height = 1080;
};

// Height is fixed at 1080 and the width follows: "4:3" gives 1440 by 1080, "16:9" gives 1920 by
// 1080.
Aspect parseAspect(const std::string& text) {
    const auto colon = text.find(':');
    char* end = nullptr;
    Aspect a;
    a.name = text;
    if (colon == std::string::npos) throw UsageError("--aspect: '" + text + "' is not W:H (for example 16:9)");
    const double w = std::strtod(text.substr(0, colon).c_str(), &end);
    const double h = std::strtod(text.substr(colon + 1).c_str(), &end);
    // strtod gives 0 where it finds no number, which fails the test for above zero. Writing the
    // range as a negated whole also turns away NaN, for which every comparison is false.
    if (!(w > 0 && h > 0 && w / h >= 0.25 && w / h <= 4))
        throw UsageError("--aspect: '" + text + "' is not W:H with a width/height between 1/4 and 4");
    a.height = 1080;
    a.width = std::round(static_cast<float>(1080 * w / h));
    return a;
}

// Where a state starts from: the menu as it opens, a level as the menu starts it, a level played
// to its summary by the driving bot.
struct Start {
    std::string name;
    enum Kind { Menu, Level, Summary } kind = Menu;
    std::string level;
    // Empty means no difficulty is asked for: a level start then leaves the profile's setting
    // alone.
    std::optional<int> difficulty;
};

// The values here are also the defaults the command's help shows, since the options capture them.
struct CheckArgs {
    std::vector<std::string> aspects{"16:9", "4:3"};
    std::string language = "English";
    bool json = false;
    int depth = 3;
    bool verbose = false;
};

// One fresh engine on a copy of the prepared data folder.
class Visit {
public:
    // Gives the engine its own data and cloud folders, copied from the seed before the engine is
    // made, so what one visit saves cannot reach the next. Anything left under the same folder
    // name is removed first. The screen shape is set before begin() loads a scene.
    Visit(const AppContext& base, const std::filesystem::path& seed, const std::filesystem::path& dir, const Aspect& aspect,
          const std::string& language)
        : dir_(dir) {
        std::filesystem::remove_all(dir_);
        std::filesystem::remove_all(dir_.string() + "-cloud");
        std::filesystem::copy(seed, dir_, std::filesystem::copy_options::recursive);
        if (std::filesystem::exists(seed.string() + "-cloud"))
            std::filesystem::copy(seed.string() + "-cloud", dir_.string() + "-cloud", std::filesystem::copy_options::recursive);
        // Works on a copy of the context, so the folder change does not reach the caller's
        // options.
        AppContext context = base;
        context.options.dataDir = dir_.string();
        context.options.cloudDir = dir_.string() + "-cloud";
        engine_ = context.makeEngine();
        engine_->device().cameraAspect = aspect.width / aspect.height;
        UISystem::of(*engine_).screenSize = {aspect.width, aspect.height};
        language_ = language;
        applyLanguage();
    }
    // The order matters: the run was built on a reference to the engine and goes first, then the
    // engine, and only then the folders. The error_code forms keep a failed removal from throwing
    // out of the destructor.
    ~Visit() {
        run_.reset();
        if (engine_ && !engine_->isQuitting()) engine_->Quit();
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        std::filesystem::remove_all(dir_.string() + "-cloud", ec);
    }
    Engine& engine() { return *engine_; }

    // Sets the language only when it differs, so calling it after every settle() costs little. A
    // name the table refuses ends the command with a usage error.
    void applyLanguage() {
        Localization& table = Localization::of(*engine_);
        if (table.language() != language_ && !table.setLanguage(language_))
            throw UsageError("--language: '" + language_ + "' is not a language of the localisation table");
    }

    // Runs frames until no tween plays and no page glides (at least a third of a second, at most four).
    void settle() {
        // Counts engine time and the frames in a row without movement. Any playing tween or
        // gliding page sets the count back to 0, so a tween that starts right after another is
        // waited for too. A tween that never stops runs into the four-second limit, and the state
        // is then checked as it stands.
        double t = 0;
        int still = 0;
        while (t < 4.0) {
            engine_->Step(kFrame);
            t += kFrame;
            bool moving = false;
            for (const Tween* tw : engine_->FindObjectsOfType<Tween>())
                if (tw->playing()) moving = true;
            for (const PagedScrollView* v : engine_->FindObjectsOfType<PagedScrollView>())
                if (v->snapping()) moving = true;
            still = moving ? 0 : still + 1;
            if (t >= 0.34 && still >= 3) break;
        }
        // Puts the asked language back if it changed while the frames ran; the extra frame lets
        // the widgets take it up before they are looked at.
        applyLanguage();
        engine_->Step(kFrame);
    }

    // Brings the fresh engine to the start's state. False means the state was not reached, which
    // explore() reports as a finding at the start of its search; an unknown level throws instead
    // and ends the check.
    bool begin(const Start& start) {
        Engine& e = *engine_;
        if (start.kind == Start::Menu) {
            e.LoadScene("start");
            // The scene being loaded is not enough: the wait goes on, for at most 30 seconds of
            // engine time, until the menu manager exists and its start flow has begun.
            auto settled = [&] {
                auto* menu = e.FindObjectOfType<mainMenuManager>();
                return menu && menu->startFlow().menuFlowStarted();
            };
            if (!e.AdvanceUntil(settled, 30.0)) return false;
        } else if (start.kind == Start::Level) {
            std::string error;
            const auto level = ResolveLevel(start.level, e.options().contentDir, error);
            if (!level) throw std::runtime_error(error);
            PlayerDataManager* profile = PlayerDataManager::Instance(e);
            if (!profile) return false;
            // The level id and difficulty go into the profile before the scene is loaded, so they
            // are in place when it starts.
            profile->SetLevelId(level->id);
            if (start.difficulty) profile->ChangePlayerSettings(settings::kDifficulty, *start.difficulty);
            e.LoadScene(level->scene);
        } else {
            std::string error;
            const auto level = ResolveLevel(start.level, e.options().contentDir, error);
            if (!level) throw std::runtime_error(error);
            options_.scene = level->scene;
            options_.levelId = level->id;
            options_.difficulty = start.difficulty;
            options_.maxSeconds = 400;
            run_ = std::make_unique<bot::LevelRun>(e, options_);
            run_->start();
            // The condition does the work: each frame() call moves the run on, until it returns
            // false.
            while (run_->frame()) {
            }
            const bot::PlaySummary s = run_->finish();
            // A run that did not finish has no summary to check, so it counts as not reached.
            if (!s.finished) return false;
        }
        // Remembered after the start has done its work, so scene changes on the way there do not
        // count as leaving in left().
        scene_ = e.activeSceneName();
        settle();
        return true;
    }

    // The scene the start left the engine in: a tap that changes it has left the state's place.
    const std::string& scene() const { return scene_; }

    // Looks only among controls that can be tapped now, so a hidden or blocked one gives null.
    // Routes are kept as paths because a Widget pointer is worthless once its engine is replaced.
    Widget* find(const std::string& path) {
        for (Widget* w : TappableControls(*engine_))
            if (w->gameObject().path() == path) return w;
        return nullptr;
    }

    // Press and release fall in separate frames so that the engine sees both. The position is read
    // first and `w` is not used again, since the tap may destroy the widget; callers must look it
    // up anew.
    void tap(Widget& w) {
        Engine& e = *engine_;
        const Vector2 at = w.screenCenter();
        e.input().beginTouch(kFinger, at);
        e.Step(kFrame);
        e.input().endTouch(kFinger);
        e.Step(kFrame);
        settle();
    }

    // A tap that quits or changes the scene leads out of what this start covers, so explore()
    // follows it no further.
    bool left() {
        Engine& e = *engine_;
        if (e.quitRequested() || e.isQuitting()) return true;
        return e.activeSceneName() != scene_;
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<bot::LevelRun> run_;
    bot::PlayOptions options_;
    std::string language_;
    std::string scene_;
};

// Outside the menu there is no manager, and the result stays empty.
LayoutScreens screensOf(Engine& e) {
    LayoutScreens s;
    if (auto* menu = e.FindObjectOfType<mainMenuManager>()) {
        ScreenSet& set = menu->screens().screens();
        for (GameObject* g : set.screens()) s.screens.push_back(g);
        s.active = set.current();
    }
    return s;
}

// Buttons of one kind side by side (a list's tiles): a few stand for all.
std::string groupOf(const Widget& w) {
    // Trailing digits, underscores and spaces are cut, so "Tile_1" and "Tile_12" under one parent
    // both become "Tile". Parent path and widget type are part of the key, so equal names
    // elsewhere stay apart.
    const GameObject* parent = w.gameObject().parent();
    std::string name = w.gameObject().name();
    while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '_' || name.back() == ' '))
        name.pop_back();
    return (parent ? parent->path() : std::string()) + "|" + name + "|" + std::string(w.typeName());
}

// The results for one screen shape, shared by all its starts. `findings` and `alsoIn` run in
// parallel, and `index` leads from a finding's key to its position in both.
struct Explored {
    int states = 0;
    std::vector<LayoutFinding> findings;
    std::vector<int> alsoIn;  // per finding: how many more states show the same fault
    std::map<std::string, std::size_t> index;
    void add(LayoutFinding f) {
        // The same widgets with the same fault in another state: counted, not repeated.
        const std::string key = f.kind + "|" + f.first + "|" + f.second;
        // The first state to show a fault gives the finding its state name. A fault met in three
        // states is one entry with `alsoIn` at 2.
        if (auto it = index.find(key); it != index.end()) {
            ++alsoIn[it->second];
            return;
        }
        // The size before the push is the position the new finding is about to take.
        index.emplace(key, findings.size());
        findings.push_back(std::move(f));
        alsoIn.push_back(0);
    }
};

// Searches breadth first from one start: a state is a route of widget paths, and two states are
// the same when ShownSignature gives the same text. There is no way back from a tap, so a route is
// replayed on a fresh engine whenever its state is needed again. `seen` is shared by the starts of
// one aspect, so a state met from an earlier start is neither checked nor searched again.
void explore(const AppContext& base, const std::filesystem::path& seed, const std::filesystem::path& work, const Aspect& aspect,
             const CheckArgs& args, const Start& start, Explored& out, std::set<std::string>& seen) {
    int runs = 0;
    // Replays a route from the start. Null means that the start failed, a button was missing or a
    // tap left the scene, so callers must test the result. The run number gives each visit its own
    // folder within this search.
    auto fresh = [&](const std::vector<std::string>& route) -> std::unique_ptr<Visit> {
        auto v = std::make_unique<Visit>(base, seed, work / ("run-" + std::to_string(++runs)), aspect, args.language);
        if (!v->begin(start)) return nullptr;
        for (const auto& path : route) {
            Widget* w = v->find(path);
            if (!w) return nullptr;
            v->tap(*w);
            if (v->left()) return nullptr;
        }
        return v;
    };
    // Keeps only the last part of each path: start "menu" with a tap on "Canvas/Main/Play" is
    // named "menu > Play".
    auto nameOf = [&](const std::vector<std::string>& route) {
        std::string name = start.name;
        for (const auto& p : route) {
            const auto slash = p.rfind('/');
            name += " > " + (slash == std::string::npos ? p : p.substr(slash + 1));
        }
        return name;
    };
    auto record = [&](Visit& v, const std::vector<std::string>& route) {
        const std::string name = nameOf(route);
        auto found = CheckLayout(v.engine(), aspect.name + " " + name, screensOf(v.engine()), TextMetrics::Interface());
        if (args.verbose) std::cerr << "checked " << name << ": " << found.size() << " findings\n";
        ++out.states;
        for (auto& f : found) out.add(std::move(f));
    };

    std::deque<std::vector<std::string>> queue;
    {
        auto v = fresh({});
        if (!v) {
            LayoutFinding f;
            f.kind = "unreached";
            f.state = aspect.name + " " + start.name;
            f.detail = "the state could not be reached";
            out.add(f);
            return;
        }
        // Marked as seen before any tap, so a button that leads back to the start's state does not
        // queue it again.
        const std::string sig = ShownSignature(v->engine());
        if (seen.insert(sig).second) {
            record(*v, {});
            queue.push_back({});
        }
    }
    while (!queue.empty()) {
        const std::vector<std::string> route = queue.front();
        queue.pop_front();
        // Limits where taps start, not what is checked: with a depth of 3, states three taps away
        // are recorded but no button is tapped in them.
        if (static_cast<int>(route.size()) >= args.depth) continue;
        std::unique_ptr<Visit> v = fresh(route);
        if (!v) continue;
        // The state's own signature, against which the result of each tap and each replay is
        // compared.
        const std::string here = ShownSignature(v->engine());
        std::vector<std::string> buttons;
        std::map<std::string, int> perGroup;
        // At most two buttons of a group are tried, so a long list does not cost a visit per tile.
        // Paths are stored because `v` may be replaced before the next button's turn.
        for (Widget* w : TappableControls(v->engine()))
            if (++perGroup[groupOf(*w)] <= 2) buttons.push_back(w->gameObject().path());
        for (const std::string& path : buttons) {
            // An empty `v` means the last tap moved the engine on. If the replay now shows
            // something else, the remaining paths no longer belong to this state and the search of
            // it stops.
            if (!v) {
                v = fresh(route);
                if (!v || ShownSignature(v->engine()) != here) break;
            }
            Widget* w = v->find(path);
            if (!w) continue;
            v->tap(*w);
            if (v->left()) {
                v.reset();
                continue;
            }
            const std::string sig = ShownSignature(v->engine());
            // Nothing visible changed, so the same engine serves for the next button and a replay
            // is saved.
            if (sig == here) continue;
            std::vector<std::string> next = route;
            next.push_back(path);
            // Only a signature not seen before is checked and queued. The first route to a state
            // is a shortest one from this start among the buttons tried, so its name stays short.
            if (seen.insert(sig).second) {
                record(*v, next);
                queue.push_back(next);
            }
            // Dropped even when the new state was already known, because the engine no longer
            // stands at `here`.
            v.reset();
        }
    }
}

// A data folder past the first start (the tutorial has been offered), so the menu opens.
void prepareSeed(const AppContext& base, const std::filesystem::path& seed) {
    // Runs one engine on the seed folder, once per check. Every Visit copies this folder and never
    // works in it.
    AppContext context = base;
    context.options.dataDir = seed.string();
    context.options.cloudDir = seed.string() + "-cloud";
    auto e = context.makeEngine();
    e->LoadScene("start");
    // Waits for a scene that is neither the start scene nor the menu, for at most 10 seconds of
    // engine time.
    e->AdvanceUntil([&] { return e->activeSceneName() != "start" && e->activeSceneName() != kMainMenuScene; }, 10.0);
    e->Advance(0.2);
    // The engine is shut down before the function returns, so nothing is still using the folder
    // when the first Visit copies it.
    e->Quit();
}

// The order decides the names in the report: a state that several starts share is checked under
// the first one that reaches it.
std::vector<Start> starts() {
    std::vector<Start> s;
    s.push_back({"menu", Start::Menu, "", std::nullopt});
    for (const char* level : {"0", "1", "r_1", "pp_1", "Random_1", "Sandbox", "Daily_1"})
        s.push_back({std::string("level ") + level, Start::Level, level, std::nullopt});
    // The same level again with a difficulty set; the numbers 3 and 4 here and below are the
    // settings that the start names call zen and extreme.
    s.push_back({"level 1 extreme", Start::Level, "1", 4});
    s.push_back({"summary 1", Start::Summary, "1", std::nullopt});
    s.push_back({"summary 1 zen", Start::Summary, "1", 3});
    s.push_back({"summary 1 extreme", Start::Summary, "1", 4});
    s.push_back({"summary r_1", Start::Summary, "r_1", std::nullopt});
    return s;
}

int runCheck(const AppContext& context, const CheckArgs& args) {
    std::vector<Aspect> aspects;
    // All shapes are parsed before any folder is made, so a mistyped one fails at once.
    for (const auto& a : args.aspects) aspects.push_back(parseAspect(a));
    if (aspects.empty()) throw UsageError("--aspect: name at least one screen shape (16:9)");
    // Without a font, width() only estimates from the byte count, and findings about text would
    // mean nothing, so the check refuses to run.
    if (!TextMetrics::Interface().loaded())
        throw std::runtime_error("the interface font is missing (" + TextMetrics::InterfaceFontFiles().front().string() +
                                 ", package fonts-dejavu-core)");
    // Data folders are made and dropped for every route: in memory when the machine has a folder for it.
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/trovanix-ui-check-XXXXXX"
                                                                    : "/tmp/trovanix-ui-check-XXXXXX";
    // mkdtemp writes the name it chose over the X's in `pattern`, so the string must be writable
    // and names the folder afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for the check's data folders");
    const std::filesystem::path work = pattern;
    // Removes the whole work folder, seed included, on every way out of the function, also when an
    // exception passes through.
    struct Cleanup {
        std::filesystem::path p;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    } cleanup{work};
    const std::filesystem::path seed = work / "seed";
    prepareSeed(context, seed);

    std::vector<std::pair<Aspect, Explored>> results;
    int total = 0, states = 0;
    for (const Aspect& aspect : aspects) {
        // New for each aspect: the same state must be laid out and checked again at another shape.
        Explored e;
        std::set<std::string> seen;
        for (const Start& s : starts()) {
            if (args.verbose) std::cerr << "ui check " << aspect.name << ": " << s.name << "...\n";
            explore(context, seed, work, aspect, args, s, e, seen);
        }
        // Counts distinct findings, not the further states they were met in. Both totals are read
        // before `e` is moved into the results.
        total += static_cast<int>(e.findings.size());
        states += e.states;
        results.emplace_back(aspect, std::move(e));
    }

    if (args.json) {
        std::string text;
        JsonText out(text);
        out.beginObject().field("states", states).field("findings", total).field("language", args.language);
        out.key("aspects").beginArray();
        for (const auto& [aspect, e] : results) {
            out.beginObject().field("aspect", aspect.name).field("width", aspect.width).field("height", aspect.height);
            out.field("states", e.states);
            out.key("findings").beginArray();
            for (std::size_t i = 0; i < e.findings.size(); ++i) {
                const LayoutFinding& f = e.findings[i];
                out.beginObject().field("kind", f.kind).field("state", f.state).field("more_states", e.alsoIn[i]);
                out.field("first", f.first);
                out.key("first_rect").beginArray().value(f.firstRect.xMin).value(f.firstRect.yMin).value(f.firstRect.xMax).value(f.firstRect.yMax).endArray();
                // The second widget appears only for findings that name two, so readers of the
                // JSON must treat these fields as optional.
                if (!f.second.empty()) {
                    out.field("second", f.second);
                    out.key("second_rect").beginArray().value(f.secondRect.xMin).value(f.secondRect.yMin).value(f.secondRect.xMax).value(f.secondRect.yMax).endArray();
                }
                out.field("detail", f.detail).endObject();
            }
            out.endArray().endObject();
        }
        out.endArray().endObject();
        // With --json, standard output gets just this one object from here; the progress lines of
        // --verbose go to standard error and do not mix with it.
        std::cout << text << '\n';
    } else {
        for (const auto& [aspect, e] : results) {
            for (std::size_t i = 0; i < e.findings.size(); ++i) {
                std::cout << DescribeFinding(e.findings[i]);
                if (e.alsoIn[i] > 0) std::cout << " (and in " << e.alsoIn[i] << " more states)";
                std::cout << '\n';
            }
            std::cout << "ui check " << aspect.name << " (" << aspect.width << "x" << aspect.height << "): " << e.states
                      << " states, " << e.findings.size() << " findings\n";
        }
    }
    // One finding in any aspect is enough for exit status 1.
    return total == 0 ? 0 : 1;
}

}  // namespace

void addUiCommands(CLI::App& program, AppContext& context, int& status) {
    CLI::App* ui = program.add_subcommand("ui", "The interface: check the layout of every screen, popup and panel");
    ui->require_subcommand(1);
    // Shared because the options write into these fields, and the callback reads them, only when
    // the command line is parsed, after this function has returned. The callback's copy of the
    // pointer keeps them alive until then.
    auto args = std::make_shared<CheckArgs>();
    CLI::App* check = ui->add_subcommand(
        "check",
        "Open every screen, page, popup and panel of the main menu and of the levels' interface the way a player "
        "reaches them (through their buttons, from a fresh profile past its first start), and report for each shown "
        "state: texts or buttons overlapping, widgets off the screen, texts wider than their box at the window's font, "
        "buttons a tap cannot reach, widgets of a screen that is not the active one. Exit status 1 when there is any "
        "finding. No data folder is read or changed.");
    // The comma splits one argument into several shapes, so "16:9,4:3" checks two.
    check->add_option("--aspect", args->aspects, "Screen shapes to check, W:H (1080 pixels high)")
        ->delimiter(',')
        ->capture_default_str();
    check->add_option("--language", args->language, "The interface's language (a language of the localisation table)")
        ->capture_default_str();
    check->add_option("--depth", args->depth, "Most taps from a start to a state")->capture_default_str();
    check->add_flag("--json", args->json, "One JSON object: states and findings per aspect");
    check->add_flag("--verbose", args->verbose, "Name every state checked on standard error");
    // `context` and `status` are captured by reference and must outlive the parsing. runCheck's
    // exit status goes through guarded() into `status`.
    check->callback([&context, &status, args] { status = guarded([&] { return runCheck(context, *args); }); });
}

}  // namespace trovanix::app
