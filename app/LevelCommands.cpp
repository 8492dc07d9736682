// `trovanix levels check [IDS...]`: every level scene loads, a static check that what the level
// asks for can be reached by the forklift on the floor grid the bot plans on, then the bot plays
// each level on each difficulty. Runs go to child processes (one engine each), --jobs at a time.

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "Commands.h"
#include "bot/LevelMap.h"
#include "bot/LevelRun.h"
#include "bot/PathPlanner.h"
#include "core/LevelIds.h"
#include "level/Collectibles.h"
#include "level/LevelManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ContentDir.h"
#include "platform/scene/Engine.h"

namespace trovanix::app {

namespace {

using nlohmann::ordered_json;

// Plays levels with the bot in forked child processes and turns their reports into one verdict per
// level and an exit status. The arguments are expanded into a queue with one job per level and
// difficulty; each child runs one job and writes its result as JSON into a pipe. The parent
// collects these by queue position, then folds them into one entry per level, which feeds either
// the table or the JSON document. The reach check needs objects that have already started, so it
// borrows the first frames of a level's first run. Registration at the end binds the options to a
// shared argument object that the callback keeps alive.
struct CheckArgs {
    std::vector<std::string> levels;
    std::string difficulties = "normal,hard,easy,zen,extreme";
    bool json = false;
    int jobs = 0;  // 0: every core
    // Long enough for the biggest levels at the bot's pace.
    double maxSeconds = 900;
};

// The scene names the file to load and the id is the game's number for it. The two are kept
// together because several scenes can carry the same id, so an id alone does not tell which scene
// to play.
struct LevelRef {
    std::string scene;
    int id = 0;
};

bool haveScene(const std::filesystem::path& content, const std::string& scene) {
    return std::filesystem::exists(content / "scenes" / (scene + ".json"));
}

// Every level the content holds a scene for, in id order, then the levels without an id of their own.
std::vector<LevelRef> allLevels(const std::filesystem::path& content) {
    std::vector<LevelRef> out;
    // The bound only has to lie above the ids in use: an id without a scene name, or whose scene
    // file is absent, is skipped without an error.
    for (int id = 0; id < 250; ++id)
        if (const auto scene = SceneNameForLevelId(id); scene && haveScene(content, *scene)) out.push_back({*scene, id});
    // These scenes are added by name after the numbered ones. A scene for which no id is found
    // gets id 1, so that the run still has a level id to start with.
    for (const char* scene : {"Random_1", "Random_2", "Random_3", "Random_4", "Random_5", "Sandbox", "Daily_1"})
        if (haveScene(content, scene)) out.push_back({scene, LevelIdOfScene(scene).value_or(1)});
    return out;
}

LevelRef resolve(const std::string& text, const std::filesystem::path& content) {
    LevelRef ref;
    resolveLevel(text, content, ref.scene, ref.id);
    return ref;
}

// What the forklift must reach, checked on the bot's planning grid: pallets (from either end of
// their pockets), their delivery points, the finish, the letters and the poster.
std::vector<std::string> reachProblems(Engine& engine, const bot::LevelMap& map) {
    std::vector<std::string> problems;
    bot::PathPlanner planner;
    const float cell = 0.2f;
    // Rebuilds the grid from nothing, leaving out the pallet whose index is given. Disabled
    // colliders and inactive pallets do not stand in the way, so they are not added.
    // finishObstacles() comes after the last addObstacle() and before the first plan.
    const auto grid = [&](int exclude) {
        planner.reset(map.minX, map.minZ, map.maxX, map.maxZ, cell);
        for (const bot::Obstacle& o : map.obstacles)
            if (o.collider->isActiveAndEnabled()) planner.addObstacle(o.footprint);
        for (const bot::PalletInfo& p : map.pallets)
            if (p.index != exclude && p.bodyObject->activeInHierarchy()) planner.addObstacle(p.footprint());
        planner.finishObstacles();
    };
    bot::PlanLimits limits;
    // The path has to keep half the forklift's width plus 0.1 free on each side; with a half width
    // of 0.6, points with less than 0.7 of clearance count as blocked.
    limits.blockedWithin = map.shape.halfWidth + 0.1f;
    std::vector<bot::P2> path;
    const bot::P2 start = map.axlePoint();
    const auto reaches = [&](bot::P2 goal) { return planner.plan(start, goal, limits, path); };
    // A spot is reached when the forklift can stand in front of it on one of its axes and drive in.
    const auto reachesAlong = [&](bot::P2 at, bot::P2 axis, float standOff) {
        // Tries both directions of the axis, and one that works is enough. The cheap clearance
        // tests come first, so a path is planned only for a standing point that is itself free.
        for (const bot::P2 d : {axis, axis * -1.0f}) {
            const bot::P2 front = at + d * standOff;
            if (planner.clearance(front) < limits.blockedWithin) continue;
            // The last stretch runs straight from the standing point to 1.0 short of the spot, and
            // it asks only for the bare half width, without the extra 0.1 of the planned path.
            if (planner.clearanceAlong(front, at + d * 1.0f) < map.shape.halfWidth) continue;
            if (reaches(front)) return true;
        }
        return false;
    };
    for (const bot::PalletInfo& p : map.pallets) {
        if (!p.bodyObject->activeInHierarchy()) continue;
        // The pallet under test is taken off the grid, since its own footprint would otherwise
        // block the approach to it. The same grid then serves its delivery point, because the
        // pallet is on the forks by that time.
        grid(p.index);
        const std::string name = "pallet " + std::to_string(p.index + 1);
        // The stand-off is measured from the pallet's centre, so half its length is added: with
        // halfZ at 0.6 the forklift stands 3.1 away.
        if (!reachesAlong(p.center(), p.pocketAxis(), p.halfZ + 2.5f)) problems.push_back(name + " cannot be reached");
        if (p.deliveryPoint) {
            const bot::P2 at = bot::flat(p.deliveryPoint->transform().position());
            const bot::P2 axis = bot::flat(p.deliveryPoint->transform().forward()).normalized();
            // The axis turned by a quarter: (0, 1) becomes (1, 0). A delivery point may thus be
            // approached from four sides, while a pallet is tried only along its pockets.
            const bot::P2 across{axis.z, -axis.x};
            if (!reachesAlong(at, axis, p.halfZ + 3.0f) && !reachesAlong(at, across, p.halfZ + 3.0f))
                problems.push_back(name + ": its delivery point cannot be reached");
        } else if (!map.manager || !map.manager->_survivalMode) {
            problems.push_back(name + " has no delivery point");
        }
    }
    // Pallet indices count from 0, so -1 excludes none: for the finish and the collectibles each
    // active pallet is an obstacle where it stands at the start.
    grid(-1);
    if (map.finish) {
        if (!reaches(bot::flat(map.finish->transform().position()))) problems.push_back("the finish cannot be reached");
    } else if (map.manager && !map.manager->_finishLocation) {
        problems.push_back("the level has no finish");
    }
    for (const bot::CollectibleInfo& c : map.collectibles) {
        if (reaches(c.at)) continue;
        problems.push_back(c.poster ? std::string("the safety poster cannot be reached")
                                    : "letter " + (c.item ? c.item->_collectibleName : std::string("?")) + " cannot be reached");
    }
    (void)engine;
    return problems;
}

// One level on one difficulty, in this process: loads, checks, plays. The result as JSON.
ordered_json runJob(AppContext& context, const LevelRef& level, int difficulty, double maxSeconds, bool staticCheck) {
    ordered_json j;
    j["level"] = level.scene;
    j["id"] = level.id;
    j["difficulty"] = bot::DifficultyName(difficulty);
    try {
        auto engine = context.makeEngine();
        bot::PlayOptions options;
        options.scene = level.scene;
        options.levelId = level.id;
        options.difficulty = difficulty;
        options.maxSeconds = maxSeconds;
        bot::LevelRun run(*engine, options);
        run.start();
        // The load error is read straight after start(). An empty error text becomes "ok", the
        // value that the gathering code compares with.
        j["load"] = engine->lastSceneLoadError().empty() ? "ok" : engine->lastSceneLoadError();
        if (staticCheck) {
            // The level's objects have started once the first frames ran.
            bot::LevelMap map;
            bool read = false;
            // Reads the map after each of up to five frames and stops at the first success. These
            // are frames of the run itself, so the bot's play simply continues from there in the
            // loop below.
            for (int i = 0; i < 5 && !read; ++i) {
                if (!run.frame()) break;
                read = map.read(*engine);
            }
            // Levels of the modes with managers of their own (rodeo) have no delivery map to check.
            j["reach"] = read ? reachProblems(*engine, map) : std::vector<std::string>{};
            j["reach_checked"] = read;
        }
        while (run.frame()) {
        }
        const bot::PlaySummary s = run.finish();
        j["finished"] = s.finished;
        j["delivered"] = s.delivered;
        j["to_deliver"] = s.toDeliver;
        j["stars"] = s.stars;
        // Rounds to tenths: 83.46 becomes 834.6, then 835, then 83.5.
        j["time"] = std::round(static_cast<double>(s.time) * 10) / 10;
        j["challenges"] = s.challenges;
        j["crashes"] = s.crashes;
        j["problem"] = s.finished ? std::string() : s.stopReason;
        const LevelKind kind = LevelKindOfScene(level.scene);
        // The field is present only for these two kinds, and runPassed() uses its presence to
        // choose the rule without stars.
        if (kind == LevelKind::Training || kind == LevelKind::Tutorial) j["completed"] = s.completed;
    } catch (const std::exception& e) {
        // The text goes into the load field even when the exception came during play, so the whole
        // level is marked as failed and not just this run.
        j["load"] = e.what();
        j["finished"] = false;
        j["problem"] = e.what();
    }
    return j;
}

// A run passes when it delivers everything with a star (training and the tutorial: with its task
// done); on Extreme (whose stars ask for more than
// driving well), when it delivers everything without a crash (a crash there ends the level).
bool runPassed(const ordered_json& r) {
    // The defaults differ on purpose: when both counts are missing, 0 is compared with -1 and the
    // run does not pass. A level with nothing to deliver passes this part with 0 equal to 0.
    const bool all = r.value("finished", false) && r.value("delivered", 0) == r.value("to_deliver", -1);
    // Training and the tutorial have no stars: their task done is the pass.
    if (r.contains("completed")) return all && r["completed"].get<bool>();
    // A missing crash count is read as one crash, so an incomplete report cannot pass as a clean
    // run.
    if (r.value("difficulty", std::string()) == "extreme") return all && r.value("crashes", 1) == 0;
    return all && r.value("stars", 0) >= 1;
}

// One child process's work. The level is an index into the list of levels rather than an id, so a
// level that was asked for twice keeps two separate entries.
struct Job {
    std::size_t level = 0;
    int difficulty = 0;
    bool staticCheck = false;
};

// Arguments are checked before the temporary folder and the first child exist, so a usage error
// leaves nothing behind. The return value is 1 when a level failed or when too few career runs on
// Extreme were clean, otherwise 0.
int runCheck(AppContext& context, const CheckArgs& args) {
    const std::filesystem::path content = DefaultContentDir();
    std::vector<LevelRef> levels;
    if (args.levels.empty()) {
        levels = allLevels(content);
    } else {
        for (const std::string& t : args.levels) levels.push_back(resolve(t, content));
    }
    std::vector<int> difficulties;
    {
        std::string rest = args.difficulties;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string name = rest.substr(0, comma);
            // Cuts off one name per pass: "normal,hard" gives "normal" and leaves "hard", and the
            // last name leaves an empty rest that ends the loop. A repeated name is dropped, so no
            // level is played twice on one difficulty.
            rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
            const auto d = bot::DifficultyFromName(name);
            if (!d) throw UsageError("--difficulty: '" + name + "' is not one of normal, hard, easy, zen, extreme");
            if (std::find(difficulties.begin(), difficulties.end(), *d) == difficulties.end()) difficulties.push_back(*d);
        }
    }
    if (difficulties.empty()) throw UsageError("--difficulty: name at least one difficulty");
    if (args.jobs < 0) throw UsageError("--jobs must be 0 (every core) or more");
    // Written as a negated comparison so that NaN is refused too; a plain "<= 0" would let it
    // through.
    if (!(args.maxSeconds > 0)) throw UsageError("--max-seconds must be above 0");
    // hardware_concurrency() may return 0 when the number of cores is unknown; at least one job is
    // needed, or the loop below would launch nothing.
    const int jobs = args.jobs > 0 ? args.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

    // Longest levels first, so the last to finish are short ones.
    std::vector<Job> queue;
    // Only the first difficulty asked carries the reach check, as its result does not depend on
    // the difficulty and one check per level is enough.
    for (std::size_t l = 0; l < levels.size(); ++l)
        for (std::size_t d = 0; d < difficulties.size(); ++d) queue.push_back({l, difficulties[d], d == 0});
    std::stable_sort(queue.begin(), queue.end(), [&](const Job& a, const Job& b) {
        // Career ids 1 to 80 stand in for the length of a level, and other ids count as 0. Level
        // 80 thus starts before level 12, and both before a training level; the stable sort keeps
        // equal ones in the order asked.
        const auto big = [&](const Job& j) { return levels[j.level].id >= 1 && levels[j.level].id <= 80 ? levels[j.level].id : 0; };
        return big(a) > big(b);
    });

    // Each run gets a data folder of its own (the fresh profile of a first-time player).
    char base[] = "/tmp/trovanix-levels-XXXXXX";
    if (!mkdtemp(base)) throw std::runtime_error("cannot make a temporary folder for the runs");
    const std::filesystem::path work = base;
    // fork() copies unflushed output buffers, and a child that flushed its copy would print the
    // same text again.
    std::cout.flush();
    std::cerr.flush();

    const auto started = std::chrono::steady_clock::now();
    // Sized up front and filled by queue position, so the order in which children end has no
    // effect on the report.
    std::vector<ordered_json> results(queue.size());
    struct Child {
        std::size_t job;
        int fd;
        std::string out;
    };
    std::map<pid_t, Child> running;
    std::size_t next = 0;
    // Starts job k and returns in the parent only; the child's branch ends in _Exit(). The result
    // travels through a pipe, since nothing the child changes in memory is visible to the parent.
    const auto launch = [&](std::size_t k) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for a run");
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("cannot start a process for a run");
        if (pid == 0) {
            close(fds[0]);
            // The child changes a copy of the context. The folder names contain k, so runs side by
            // side never share a profile or a cloud folder.
            AppContext child = context;
            child.options.dataDir = (work / ("run" + std::to_string(k))).string();
            child.options.cloudDir = (work / ("cloud" + std::to_string(k))).string();
            const Job& job = queue[k];
            const std::string line = runJob(child, levels[job.level], job.difficulty, args.maxSeconds, job.staticCheck).dump();
            std::size_t done = 0;
            // write() may take only part of the text, so the loop goes on from what was accepted.
            // If it fails, the parent gets cut-off JSON and reports the run as failed.
            while (done < line.size()) {
                const ssize_t n = write(fds[1], line.data() + done, line.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            close(fds[1]);
            // Leaves without running destructors of static objects or exit handlers, which were
            // inherited from the parent and are the parent's to run.
            std::_Exit(0);
        }
        // The parent has to give up its copy of the write end, or its read loop would never see
        // the end of the data.
        close(fds[1]);
        running[pid] = Child{k, fds[0], {}};
    };
    // Fills the free places, then waits for one child to end, until the queue is empty and no
    // child is left.
    while (next < queue.size() || !running.empty()) {
        while (next < queue.size() && static_cast<int>(running.size()) < jobs) launch(next++);
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid < 0) break;
        auto it = running.find(pid);
        // A child that was not started here has no entry in the map and is passed over.
        if (it == running.end()) continue;
        char buf[4096];
        ssize_t n;
        while ((n = read(it->second.fd, buf, sizeof buf)) > 0) it->second.out.append(buf, static_cast<std::size_t>(n));
        close(it->second.fd);
        const Job& job = queue[it->second.job];
        ordered_json r;
        try {
            r = ordered_json::parse(it->second.out);
        } catch (const std::exception&) {
            // Stands in for a report that is empty or not valid JSON. It has no load field, so the
            // level still counts as loaded, but finished is false and the run fails.
            r = {{"level", levels[job.level].scene}, {"id", levels[job.level].id},
                 {"difficulty", bot::DifficultyName(job.difficulty)}, {"finished", false},
                 {"problem", WIFSIGNALED(status) ? "the run's process died of signal " + std::to_string(WTERMSIG(status))
                                                 : std::string("the run's process reported nothing")}};
        }
        results[it->second.job] = r;
        running.erase(it);
    }
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // cost the results.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Gather by level, in the order asked.
    std::vector<ordered_json> byLevel(levels.size());
    for (std::size_t l = 0; l < levels.size(); ++l)
        byLevel[l] = {{"level", levels[l].scene}, {"id", levels[l].id}, {"load", "ok"}, {"reach", ordered_json::array()},
                      {"runs", ordered_json::array()}};
    for (std::size_t k = 0; k < queue.size(); ++k) {
        ordered_json& L = byLevel[queue[k].level];
        ordered_json r = results[k];
        // One run with a load error marks the whole level, and a later run that loaded well does
        // not clear it.
        if (r.contains("load") && r["load"] != "ok") L["load"] = r["load"];
        if (r.contains("reach")) L["reach"] = r["reach"];
        // These fields are kept once on the level's entry and taken out of the run, so that the
        // output does not repeat them for each difficulty.
        r.erase("level");
        r.erase("id");
        r.erase("load");
        r.erase("reach");
        if (r.contains("reach_checked")) L["reach_checked"] = r["reach_checked"];
        r.erase("reach_checked");
        r["ok"] = runPassed(r);
        L["runs"].push_back(r);
    }
    int failed = 0, careerLevels = 0, extremeClean = 0, extremeRuns = 0, normalTime = 0, normalRuns = 0;
    for (ordered_json& L : byLevel) {
        // Runs in the order of the difficulties asked.
        std::sort(L["runs"].begin(), L["runs"].end(), [&](const ordered_json& a, const ordered_json& b) {
            const auto pos = [&](const ordered_json& r) {
                const int d = bot::DifficultyFromName(r["difficulty"].get<std::string>()).value_or(0);
                return std::find(difficulties.begin(), difficulties.end(), d) - difficulties.begin();
            };
            return pos(a) < pos(b);
        });
        const int id = L["id"].get<int>();
        // The id alone is not enough, because a scene without an id of its own may carry id 1. The
        // scene name has to be the number itself, so "12" with id 12 counts.
        const bool career = id >= 1 && id <= 80 && L["level"] == std::to_string(id);
        careerLevels += career;
        bool ok = L["load"] == "ok" && L["reach"].empty();
        for (const ordered_json& r : L["runs"]) {
            const std::string d = r["difficulty"];
            const bool hasTime = r.contains("challenges") &&
                                 std::find(r["challenges"].begin(), r["challenges"].end(), "time") != r["challenges"].end();
            if (d == "extreme") {
                // Extreme asks for no crash on most career levels; it fails no level alone.
                if (career) ++extremeRuns, extremeClean += r["ok"].get<bool>() && r.value("crashes", 1) == 0;
                continue;
            }
            if (d == "normal" && career) ++normalRuns, normalTime += hasTime;
            ok = ok && r["ok"].get<bool>();
        }
        L["ok"] = ok;
        failed += !ok;
    }
    // Nine in ten, tested in whole numbers: of 10 runs, 9 clean ones give 90 against 90 and are
    // enough, 8 give 80 and are not. Without career runs on Extreme there is nothing to fall short
    // of.
    const bool extremeShort = extremeRuns > 0 && extremeClean * 10 < extremeRuns * 9;

    if (args.json) {
        ordered_json out;
        out["levels"] = byLevel;
        out["summary"] = {{"levels", levels.size()},       {"failed", failed},
                          {"career_levels", careerLevels}, {"extreme_runs", extremeRuns},
                          {"extreme_without_crash", extremeClean}, {"normal_runs", normalRuns},
                          {"normal_time_challenge", normalTime},   {"jobs", jobs},
                          {"wall_seconds", std::round(wall * 10) / 10}};
        std::cout << out.dump(1) << '\n';
    } else {
        std::printf("%-12s %-8s %-9s %-5s %-7s %-8s %-40s %s\n", "level", "diff.", "delivered", "stars", "time",
                    "crashes", "challenges earned", "result");
        for (const ordered_json& L : byLevel) {
            const std::string level = L["level"];
            if (L["load"] != "ok") std::printf("%-12s does not load: %s\n", level.c_str(), L["load"].get<std::string>().c_str());
            for (const auto& p : L["reach"]) std::printf("%-12s unreachable: %s\n", level.c_str(), p.get<std::string>().c_str());
            for (const ordered_json& r : L["runs"]) {
                std::string challenges;
                for (const auto& c : r.value("challenges", ordered_json::array()))
                    challenges += (challenges.empty() ? "" : ",") + c.get<std::string>();
                const std::string delivered =
                    std::to_string(r.value("delivered", 0)) + "/" + std::to_string(r.value("to_deliver", 0));
                std::string result = r["ok"].get<bool>() ? "ok" : "FAILED";
                if (!r.value("problem", std::string()).empty()) result += ": " + r["problem"].get<std::string>();
                std::printf("%-12s %-8s %-9s %-5d %-7.1f %-8d %-40s %s\n", level.c_str(),
                            r["difficulty"].get<std::string>().c_str(), delivered.c_str(), r.value("stars", 0),
                            r.value("time", 0.0), r.value("crashes", 0), challenges.empty() ? "-" : challenges.c_str(),
                            result.c_str());
            }
        }
        std::printf("\n%zu levels, %d failed", levels.size(), failed);
        if (normalRuns) std::printf("; time challenge on Normal: %d/%d career levels", normalTime, normalRuns);
        if (extremeRuns) std::printf("; Extreme without a crash: %d/%d career levels", extremeClean, extremeRuns);
        std::printf("; %.1f s on %d jobs\n", wall, jobs);
    }
    return failed > 0 || extremeShort ? 1 : 0;
}

}  // namespace

// Creates the "levels" command, which addLevelList() later looks up by name, so this function has
// to be called first.
void addLevelCommands(CLI::App& program, AppContext& context, int& status) {
    CLI::App* levels = program.add_subcommand("levels", "Level content tools");
    levels->require_subcommand(1);
    // The options write into this object while parsing, after this function has returned. The
    // callback holds a copy of the pointer, which keeps the object alive until then.
    auto args = std::make_shared<CheckArgs>();
    CLI::App* check = levels->add_subcommand(
        "check",
        "Check levels: each scene loads, the forklift can reach every pallet, delivery point, the finish, each "
        "letter and the poster on the bot's floor grid, and the bot plays each level on each difficulty from a fresh "
        "profile. Prints a table (or --json). Exit status 1 when a level fails (does not load, has something out of "
        "reach, or is not delivered in full with a star on a difficulty other than Extreme), or when fewer than nine "
        "in ten career levels are played on Extreme without a crash; 2 for bad arguments.");
    check->add_option("IDS", args->levels, "Level ids or level scene names; default: every level the content has");
    check->add_option("--difficulty", args->difficulties, "Comma-separated difficulties to play")->capture_default_str();
    check->add_flag("--json", args->json, "Print the results as one JSON document");
    check->add_option("--jobs", args->jobs, "Runs at a time, each in a process of its own; 0: one per core")
        ->capture_default_str();
    check->add_option("--max-seconds", args->maxSeconds, "Stop a run after this many seconds of game time")
        ->capture_default_str();
    check->callback([&context, &status, args] { status = guarded([&] { return runCheck(context, *args); }); });
}

}  // namespace trovanix::app
