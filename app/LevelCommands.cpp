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
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "Commands.h"
#include "LevelPicture.h"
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

// CLI11 writes into these fields while it parses `levels check`, so the initial values are what a
// run gets when an option is absent. The help text prints those of difficulties, jobs and
// maxSeconds.
struct CheckArgs {
    std::vector<std::string> levels;
    std::string difficulties = "normal,hard,easy,zen,extreme";
    bool json = false;
    int jobs = 0;  // 0: every core
    // Long enough for the biggest levels at the bot's pace.
    double maxSeconds = 900;
    std::string shard;               // "K/N": every Nth level from the Kth; empty: all
    std::vector<std::string> merge;  // reports of earlier runs to join instead of playing
    std::string maps;                // a folder for one picture per level, with the route driven
};

// The options of `levels map`. The difficulty and the time limit are checked and handed to the run
// even without --route; without it the level is only run for the few frames the picture needs.
struct MapArgs {
    std::string level;
    std::string png;
    bool route = false;
    std::string difficulty = "normal";
    double maxSeconds = 900;
};

// The scene name is what identifies a level here. The id need not be its own, since allLevels
// gives 1 to a scene without one, so code that cares about career levels has to compare both, as
// judgeLevel does.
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
    // Ids 0 to 249 are tried, and one without a scene name or a scene file is passed over. A level
    // with an id of 250 or more is listed only if this bound is raised.
    for (int id = 0; id < 250; ++id)
        if (const auto scene = SceneNameForLevelId(id); scene && haveScene(content, *scene)) out.push_back({*scene, id});
    for (const char* scene : {"Random_1", "Random_2", "Random_3", "Random_4", "Random_5", "Sandbox", "Daily_1"})
        if (haveScene(content, scene)) out.push_back({scene, LevelIdOfScene(scene).value_or(1)});
    return out;
}

// Packs resolveLevel's two output parameters into one value. Its UsageError passes through to
// guarded, which turns it into exit status 2.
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
    // Rebuilds the shared planner from nothing: the enabled obstacles, then the active pallets
    // except the one with the index `exclude`, which would otherwise block the way to its own
    // pockets. The lambdas below answer for whichever grid was built last, so a check that needs
    // another set of pallets has to call this first.
    const auto grid = [&](int exclude) {
        planner.reset(map.minX, map.minZ, map.maxX, map.maxZ, cell);
        for (const bot::Obstacle& o : map.obstacles)
            if (o.collider->isActiveAndEnabled()) planner.addObstacle(o.footprint);
        for (const bot::PalletInfo& p : map.pallets)
            if (p.index != exclude && p.bodyObject->activeInHierarchy()) planner.addObstacle(p.footprint());
        planner.finishObstacles();
    };
    bot::PlanLimits limits;
    // With a halfWidth of 0.6, a spot needs 0.7 of clearance. The planner gets the same figure
    // that reachesAlong tests its standing spots against, so both agree on what is too tight.
    limits.blockedWithin = map.shape.halfWidth + 0.1f;
    std::vector<bot::P2> path;
    const bot::P2 start = map.axlePoint();
    const auto reaches = [&](bot::P2 goal) { return planner.plan(start, goal, limits, path); };
    // A spot is reached when the forklift can stand in front of it on one of its axes and drive in.
    const auto reachesAlong = [&](bot::P2 at, bot::P2 axis, float standOff) {
        // Both directions of the axis are tried and one is enough. For a pallet at (10, 5) with
        // axis (0, 1) and halfZ 0.6, standOff is 3.1, so the forklift may stand at z 8.1 or z 1.9.
        // The drive in is then tested from there to 1 unit short of the centre, at z 6 or z 4.
        for (const bot::P2 d : {axis, axis * -1.0f}) {
            const bot::P2 front = at + d * standOff;
            if (planner.clearance(front) < limits.blockedWithin) continue;
            // The drive in has to fit the bare half width, without the 0.1 margin asked of the
            // standing spot. Both clearance tests come before the path search, so a blocked end is
            // dropped without planning a route to it.
            if (planner.clearanceAlong(front, at + d * 1.0f) < map.shape.halfWidth) continue;
            if (reaches(front)) return true;
        }
        return false;
    };
    for (const bot::PalletInfo& p : map.pallets) {
        if (!p.bodyObject->activeInHierarchy()) continue;
        // The delivery point is tested on this grid too, with the pallet gone from its starting
        // place, as it is once the forklift carries it.
        grid(p.index);
        const std::string name = "pallet " + std::to_string(p.index + 1);
        if (!reachesAlong(p.center(), p.pocketAxis(), p.halfZ + 2.5f)) problems.push_back(name + " cannot be reached");
        if (p.deliveryPoint) {
            const bot::P2 at = bot::flat(p.deliveryPoint->transform().position());
            const bot::P2 axis = bot::flat(p.deliveryPoint->transform().forward()).normalized();
            // A quarter turn of axis: (0, 1) becomes (1, 0). Trying both axes lets a delivery
            // point be approached from four sides, while a pallet has to be entered along its
            // pocket axis.
            const bot::P2 across{axis.z, -axis.x};
            if (!reachesAlong(at, axis, p.halfZ + 3.0f) && !reachesAlong(at, across, p.halfZ + 3.0f))
                problems.push_back(name + ": its delivery point cannot be reached");
        } else if (!map.manager || !map.manager->_survivalMode) {
            // A missing delivery point is accepted only when the level's manager is in survival
            // mode. If the map holds no manager, the mode is unknown and the pallet is reported.
            problems.push_back(name + " has no delivery point");
        }
    }
    // The loop left the grid without the last pallet it checked. The finish and the collectibles
    // are tested with the active pallets all standing where they are now.
    grid(-1);
    // The finish and the collectibles need just a path to the point itself, with no room to stand
    // in front of it. A map without a finish is a problem only if there is a manager and its
    // _finishLocation is unset as well.
    if (map.finish) {
        if (!reaches(bot::flat(map.finish->transform().position()))) problems.push_back("the finish cannot be reached");
    } else if (map.manager && !map.manager->_finishLocation) {
        problems.push_back("the level has no finish");
    }
    for (const bot::CollectibleInfo& c : map.collectibles) {
        if (reaches(c.at)) continue;
        problems.push_back(c.nutcracker ? std::string("a nutcracker cannot be reached")
                           : c.poster   ? std::string("the safety poster cannot be reached")
                                        : "letter " + (c.item ? c.item->_collectibleName : std::string("?")) + " cannot be reached");
    }
    (void)engine;
    return problems;
}

// Where the forklift drives, sampled as the run goes: a point each time it has moved a little.
struct RouteRecorder {
    // Kept from the first read that succeeds. Until then sample stores nothing and tries again on
    // its next call.
    bot::LevelMap map;
    bool read = false;
    std::vector<bot::P2> points;
    void sample(Engine& engine) {
        if (!read) read = map.read(engine);
        if (!read) return;
        const bot::P2 p = map.axlePoint();
        // The distance is taken from the last stored point, not from the last frame, so slow
        // driving adds up: after two steps of 0.1 in a line, the second is stored at 0.2. Standing
        // still stores nothing more.
        if (points.empty() || bot::distance(points.back(), p) > 0.15f) points.push_back(p);
    }
};

// One level on one difficulty, in this process: loads, checks, plays. The result as JSON. With
// `picture`, the level is drawn once its objects have started and the route driven goes on top.
ordered_json runJob(AppContext& context, const LevelRef& level, int difficulty, double maxSeconds, bool staticCheck,
                    const std::string& picture = {}) {
    ordered_json j;
    j["level"] = level.scene;
    j["id"] = level.id;
    j["difficulty"] = bot::DifficultyName(difficulty);
    // An exception from here on ends in the handler below, which records its text as both the load
    // error and the problem. The level, id and difficulty are already in j by then, so the parent
    // still gets an object it can file under the right run.
    try {
        auto engine = context.makeEngine();
        bot::PlayOptions options;
        options.scene = level.scene;
        options.levelId = level.id;
        options.difficulty = difficulty;
        options.maxSeconds = maxSeconds;
        bot::LevelRun run(*engine, options);
        run.start();
        // A return from start is not taken as proof that the scene loaded; the engine's last error
        // decides. Later code treats any text other than "ok" as a load failure.
        j["load"] = engine->lastSceneLoadError().empty() ? "ok" : engine->lastSceneLoadError();
        if (staticCheck) {
            // The level's objects have started once the first frames ran.
            bot::LevelMap map;
            bool read = false;
            // At most five frames are run before giving up on the map. They belong to the run
            // itself, so play continues from here, and a frame that returns false means the run is
            // already over.
            for (int i = 0; i < 5 && !read; ++i) {
                if (!run.frame()) break;
                read = map.read(*engine);
            }
            // Levels of the modes with managers of their own (rodeo) have no delivery map to check.
            j["reach"] = read ? reachProblems(*engine, map) : std::vector<std::string>{};
            // Tells an empty "reach" list with nothing wrong from one that is empty because no map
            // could be read.
            j["reach_checked"] = read;
        }
        LevelPicture drawn;
        RouteRecorder route;
        if (!picture.empty()) {
            for (int i = 0; i < 5 && !route.read; ++i) {
                if (!run.frame()) break;
                route.sample(*engine);
            }
            // Drawn before the rest of the run is played, so the pallets appear where they stood
            // in the first frames and not where the bot left them.
            drawn = DrawLevelPicture(*engine);
        }
        while (run.frame())
            if (!picture.empty()) route.sample(*engine);
        const bot::PlaySummary s = run.finish();
        if (!picture.empty()) {
            DrawRoute(drawn, route.points);
            WriteLevelPicture(drawn, picture);
            j["map"] = picture;
        }
        j["finished"] = s.finished;
        j["delivered"] = s.delivered;
        j["to_deliver"] = s.toDeliver;
        j["stars"] = s.stars;
        // Rounds to one decimal: 83.46 becomes 834.6, then 835, then 83.5.
        j["time"] = std::round(static_cast<double>(s.time) * 10) / 10;
        j["challenges"] = s.challenges;
        j["crashes"] = s.crashes;
        j["problem"] = s.finished ? std::string() : s.stopReason;
        const LevelKind kind = LevelKindOfScene(level.scene);
        // The key is written for these two kinds alone. runPassed takes its presence, not the
        // level's kind, as the sign to judge by the task instead of by stars.
        if (kind == LevelKind::Training || kind == LevelKind::Tutorial) j["completed"] = s.completed;
    } catch (const std::exception& e) {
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
    // The fallbacks make missing figures fail: an absent delivered reads as 0 and an absent
    // to_deliver as -1, which cannot match. A finished level with nothing to deliver passes this
    // part with 0 of 0.
    const bool all = r.value("finished", false) && r.value("delivered", 0) == r.value("to_deliver", -1);
    // Training and the tutorial have no stars: their task done is the pass.
    if (r.contains("completed")) return all && r["completed"].get<bool>();
    // A run that carries no crash count is read as having crashed once, so it does not pass.
    if (r.value("difficulty", std::string()) == "extreme") return all && r.value("crashes", 1) == 0;
    return all && r.value("stars", 0) >= 1;
}

// The challenges of career and special levels, and the difficulties on which each can be earned.
// In winter levels the snowball and the nutcrackers record the time and crashes lines on any
// difficulty a challenge is evaluated on.
struct ChallengeRule {
    // The name has to be spelled as a run lists it under "challenges", and the difficulties as
    // DifficultyName writes them, since judgeLevel compares them all as strings.
    const char* name;
    std::vector<std::string> difficulties;
    std::vector<std::string> winter;
};
const std::vector<ChallengeRule>& challengeRules() {
    // The third column applies to winter levels. In the hard_time row, a career level needs Hard
    // or Extreme, while a winter level may earn it on Normal or Easy too. A check that plays only
    // Normal therefore leaves hard_time out of play on a career level, but counts it as unearned
    // on a winter level whose run misses it.
    static const std::vector<ChallengeRule> rules = {
        {"letters", {"normal", "hard", "easy", "extreme"}, {"normal", "hard", "easy", "extreme"}},
        {"time", {"normal", "hard", "extreme"}, {"normal", "hard", "easy", "extreme"}},
        {"poster", {"normal", "hard", "extreme"}, {"normal", "hard", "extreme"}},
        {"hard_letters", {"normal", "hard", "extreme"}, {"normal", "hard", "extreme"}},
        {"hard_time", {"hard", "extreme"}, {"normal", "hard", "easy", "extreme"}},
        {"crashes", {"hard", "extreme"}, {"normal", "hard", "easy", "extreme"}},
        {"extreme", {"extreme"}, {"extreme"}},
    };
    return rules;
}

// Levels of the other kinds get no challenge table in judgeLevel, so a missed challenge cannot
// fail them.
bool hasChallenges(const std::string& scene) {
    const LevelKind kind = LevelKindOfScene(scene);
    return kind == LevelKind::Career || kind == LevelKind::Special;
}

// The challenges a level's scene file marks as earned by a person's skill only (its
// "skillChallenges" list): the check lists them apart instead of failing when the bot misses them.
std::vector<std::string> skillChallenges(const std::filesystem::path& content, const std::string& scene) {
    std::ifstream in(content / "scenes" / (scene + ".json"));
    // A file that cannot be opened, a missing list and a value that is not an array all give an
    // empty result, and entries that are not strings are dropped.
    if (!in) return {};
    try {
        const ordered_json doc = ordered_json::parse(in);
        const auto it = doc.find("skillChallenges");
        if (it == doc.end() || !it->is_array()) return {};
        std::vector<std::string> out;
        for (const auto& v : *it)
            if (v.is_string()) out.push_back(v.get<std::string>());
        return out;
    } catch (const std::exception&) {
        return {};  // the load itself reports a broken file
    }
}

// Fills in what the runs of one level earned and whether the level passes; counts into the figures.
struct Figures {
    // failed counts levels, while the extreme and normal figures count runs of career levels only.
    // unearned and skillOnly below are sums of challenges over the levels, so one level can add
    // several.
    int failed = 0, careerLevels = 0, extremeClean = 0, extremeRuns = 0, normalTime = 0, normalRuns = 0;
    int unearned = 0, skillOnly = 0;
};

// Each run must already carry its own "ok", which runCheck sets through runPassed. The keys
// written here are replaced rather than added to, so an entry that was judged in a shard can be
// judged again when runMerge brings it back.
void judgeLevel(ordered_json& L, Figures& fig) {
    const std::string scene = L["level"];
    const int id = L.value("id", 0);
    // Comparing the scene with the id keeps borrowed ids out: a scene such as Random_1 listed with
    // id 1 is not named "1" and does not count as a career level.
    const bool career = id >= 1 && id <= 80 && scene == std::to_string(id);
    fig.careerLevels += career;
    bool ok = L.value("load", std::string()) == "ok" && L.value("reach", ordered_json::array()).empty();
    for (const ordered_json& r : L["runs"]) {
        const std::string d = r["difficulty"];
        const auto earned = r.value("challenges", ordered_json::array());
        const bool hasTime = std::find(earned.begin(), earned.end(), "time") != earned.end();
        if (d == "extreme") {
            // Extreme asks for no crash on most career levels; it fails no level alone.
            if (career) ++fig.extremeRuns, fig.extremeClean += r["ok"].get<bool>() && r.value("crashes", 1) == 0;
            // This leaves the run out of `ok`, but the challenge loop below still looks at it, so
            // an Extreme run can earn a challenge or bring one into play.
            continue;
        }
        if (d == "normal" && career) ++fig.normalRuns, fig.normalTime += hasTime;
        ok = ok && r["ok"].get<bool>();
    }
    if (hasChallenges(scene)) {
        // Per challenge the difficulties whose run earned it; a challenge that one of the
        // difficulties played could earn and none did is unearned, unless the level marks it as
        // a person's skill.
        const bool winter = LevelKindOfScene(scene) == LevelKind::Special && scene.rfind("winter_", 0) == 0;
        const auto skill = L.value("skill_only", std::vector<std::string>{});
        ordered_json table = ordered_json::object();
        std::vector<std::string> unearned;
        for (const ChallengeRule& rule : challengeRules()) {
            const auto& can = winter ? rule.winter : rule.difficulties;
            ordered_json by = ordered_json::array();
            bool inPlay = false;
            for (const ordered_json& r : L["runs"]) {
                const std::string d = r["difficulty"];
                // inPlay turns true once a played difficulty could have earned the challenge,
                // whether or not it did. The list `by` takes what a run reports as earned without
                // asking whether the rule allows that difficulty.
                inPlay = inPlay || std::find(can.begin(), can.end(), d) != can.end();
                const auto earned = r.value("challenges", ordered_json::array());
                if (std::find(earned.begin(), earned.end(), rule.name) != earned.end()) by.push_back(d);
            }
            const bool isSkill = std::find(skill.begin(), skill.end(), rule.name) != skill.end();
            // For example, with Normal and Hard played, a career level whose hard_time was earned
            // on neither gets it listed here, because Hard could have earned it. One such entry is
            // enough to fail the level.
            if (inPlay && by.empty() && !isSkill) unearned.emplace_back(rule.name);
            table[rule.name] = by;
        }
        L["challenges"] = table;
        L["unearned"] = unearned;
        fig.unearned += static_cast<int>(unearned.size());
        fig.skillOnly += static_cast<int>(skill.size());
        ok = ok && unearned.empty();
    }
    L["ok"] = ok;
    fig.failed += !ok;
}

// Prints the levels' results (a table, or one JSON document) with the summary; the exit status.
int report(std::vector<ordered_json>& byLevel, bool json, int jobs, double wall, const std::string& shard) {
    // Judging comes before printing, because both outputs show the fields judgeLevel adds to the
    // entries and the sums it keeps in fig.
    Figures fig;
    for (ordered_json& L : byLevel) judgeLevel(L, fig);
    // Nine in ten career levels is a figure of the whole set: a shard leaves it to the merge.
    const bool extremeShort = shard.empty() && fig.extremeRuns > 0 && fig.extremeClean * 10 < fig.extremeRuns * 9;
    if (json) {
        // This document is also the input of runMerge, which reads "levels" with each entry's
        // "level" and "runs", and "jobs" and "wall_seconds" from the summary. Renaming one of
        // these keys means changing both places.
        ordered_json out;
        out["levels"] = byLevel;
        out["summary"] = {{"levels", byLevel.size()},
                          {"failed", fig.failed},
                          {"career_levels", fig.careerLevels},
                          {"extreme_runs", fig.extremeRuns},
                          {"extreme_without_crash", fig.extremeClean},
                          {"normal_runs", fig.normalRuns},
                          {"normal_time_challenge", fig.normalTime},
                          {"unearned_challenges", fig.unearned},
                          {"skill_only_challenges", fig.skillOnly},
                          {"jobs", jobs},
                          {"wall_seconds", std::round(wall * 10) / 10}};
        if (!shard.empty()) out["summary"]["shard"] = shard;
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
            const auto names = [](const ordered_json& list) {
                std::string out;
                for (const auto& v : list) out += (out.empty() ? "" : ", ") + v.get<std::string>();
                return out;
            };
            // Levels without challenges have no "unearned" key. The entry is const here, and
            // operator[] on a const JSON object must not be given a missing key, so contains has
            // to come first.
            if (L.contains("unearned") && !L["unearned"].empty())
                std::printf("%-12s FAILED: no difficulty earned %s\n", level.c_str(), names(L["unearned"]).c_str());
            if (L.contains("skill_only"))
                std::printf("%-12s left to a person's skill: %s\n", level.c_str(), names(L["skill_only"]).c_str());
        }
        std::printf("\n%zu levels, %d failed", byLevel.size(), fig.failed);
        if (fig.normalRuns) std::printf("; time challenge on Normal: %d/%d career levels", fig.normalTime, fig.normalRuns);
        if (fig.extremeRuns) std::printf("; Extreme without a crash: %d/%d career levels", fig.extremeClean, fig.extremeRuns);
        if (fig.unearned) std::printf("; %d challenges no difficulty earned", fig.unearned);
        if (fig.skillOnly) std::printf("; %d challenges left to skill", fig.skillOnly);
        if (!shard.empty()) std::printf("; shard %s", shard.c_str());
        std::printf("; %.1f s on %d jobs\n", wall, jobs);
    }
    // The Extreme rule can fail a report in which no level failed. Of 80 Extreme runs, 72 without
    // a crash are enough, since 720 is not below 720, but 71 are not.
    return fig.failed > 0 || extremeShort ? 1 : 0;
}

// "K/N" (1 <= K <= N): the shard's number and the count.
std::pair<int, int> parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    int k = 0, n = 0;
    try {
        // stoi stops quietly at the first character it cannot use, so `used` is compared with the
        // length of each part. "2/4" gives 2 and 4 with one character used each, while "2/4x" is
        // refused. A missing slash, a part without a number and a number too large for int all end
        // in the same handler and message.
        std::size_t used = 0;
        if (slash == std::string::npos) throw std::invalid_argument("no slash");
        k = std::stoi(text.substr(0, slash), &used);
        if (used != slash) throw std::invalid_argument("trailing");
        n = std::stoi(text.substr(slash + 1), &used);
        if (used != text.size() - slash - 1) throw std::invalid_argument("trailing");
    } catch (const std::exception&) {
        throw UsageError("--shard: '" + text + "' is not K/N (for example 2/4)");
    }
    if (n < 1 || k < 1 || k > n) throw UsageError("--shard: '" + text + "' needs 1 <= K <= N");
    return {k, n};
}

struct Job {
    // An index into runCheck's list of levels, not a level id. staticCheck is set on one job per
    // level, that of the first difficulty, which also draws the picture when --maps is given.
    std::size_t level = 0;
    int difficulty = 0;
    bool staticCheck = false;
};

// Makes one job per level and difficulty, keeps up to `jobs` child processes running, and files
// each result under its place in the queue. The results are then gathered into one entry per level
// for report. Arguments are checked before the temporary folder is made or a process is started.
int runCheck(AppContext& context, const CheckArgs& args) {
    const std::filesystem::path content = DefaultContentDir();
    std::vector<LevelRef> levels;
    if (args.levels.empty()) {
        levels = allLevels(content);
    } else {
        for (const std::string& t : args.levels) levels.push_back(resolve(t, content));
    }
    if (!args.shard.empty()) {
        const auto [k, n] = parseShard(args.shard);
        std::vector<LevelRef> mine;
        // Taken after the levels are chosen, so it splits a list given by hand as well. With ten
        // levels, 2/4 takes indices 1, 5 and 9. A shard number beyond the number of levels gives
        // an empty list, and the report then has no levels and no failures.
        for (std::size_t i = static_cast<std::size_t>(k - 1); i < levels.size(); i += static_cast<std::size_t>(n))
            mine.push_back(levels[i]);
        levels = std::move(mine);
    }
    if (!args.maps.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(args.maps, ec);
        if (!std::filesystem::is_directory(args.maps)) throw UsageError("--maps: cannot make the folder " + args.maps);
    }
    std::vector<int> difficulties;
    {
        std::string rest = args.difficulties;
        // Takes one name up to each comma. A trailing comma is accepted because the rest is then
        // empty and the loop ends. A repeated name is kept once, at its first place, which matters
        // because the first difficulty carries the static check.
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string name = rest.substr(0, comma);
            rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
            const auto d = bot::DifficultyFromName(name);
            if (!d) throw UsageError("--difficulty: '" + name + "' is not one of normal, hard, easy, zen, extreme");
            if (std::find(difficulties.begin(), difficulties.end(), *d) == difficulties.end()) difficulties.push_back(*d);
        }
    }
    if (difficulties.empty()) throw UsageError("--difficulty: name at least one difficulty");
    if (args.jobs < 0) throw UsageError("--jobs must be 0 (every core) or more");
    // Written as a negation so that NaN is refused along with zero and negative values; a plain
    // `<= 0` would let it through.
    if (!(args.maxSeconds > 0)) throw UsageError("--max-seconds must be above 0");
    // hardware_concurrency may return 0 when the number is unknown. Without the lower bound of 1
    // the launch loop would then start nothing.
    const int jobs = args.jobs > 0 ? args.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

    // Longest levels first, so the last to finish are short ones.
    std::vector<Job> queue;
    for (std::size_t l = 0; l < levels.size(); ++l)
        for (std::size_t d = 0; d < difficulties.size(); ++d) queue.push_back({l, difficulties[d], d == 0});
    std::stable_sort(queue.begin(), queue.end(), [&](const Job& a, const Job& b) {
        // The career id stands in for a level's length: 80 sorts first and 1 last among them.
        // Other levels get 0 and follow, and the stable sort keeps them in the order asked, with
        // each level's difficulties in sequence.
        const auto big = [&](const Job& j) { return levels[j.level].id >= 1 && levels[j.level].id <= 80 ? levels[j.level].id : 0; };
        return big(a) > big(b);
    });

    // Each run gets a data folder of its own (the fresh profile of a first-time player).
    char base[] = "/tmp/trovanix-levels-XXXXXX";
    // mkdtemp writes the generated name over the X characters, which is why base is a writable
    // array and is copied into `work` only afterwards.
    if (!mkdtemp(base)) throw std::runtime_error("cannot make a temporary folder for the runs");
    const std::filesystem::path work = base;
    // fork copies the stream buffers along with everything else. Text still waiting in them would
    // exist in the children too and could be printed more than once.
    std::cout.flush();
    std::cerr.flush();

    const auto started = std::chrono::steady_clock::now();
    std::vector<ordered_json> results(queue.size());
    struct Child {
        std::size_t job;
        int fd;
        std::string out;
    };
    std::map<pid_t, Child> running;
    std::size_t next = 0;
    // Starts the job at queue position k. The child plays the level and writes one JSON object to
    // the pipe; the parent keeps the read end in `running` under the child's process id.
    const auto launch = [&](std::size_t k) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for a run");
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("cannot start a process for a run");
        if (pid == 0) {
            close(fds[0]);
            // The folders are numbered by queue position, so runs going on at the same time do not
            // share a save or a cloud folder.
            AppContext child = context;
            child.options.dataDir = (work / ("run" + std::to_string(k))).string();
            child.options.cloudDir = (work / ("cloud" + std::to_string(k))).string();
            const Job& job = queue[k];
            const std::string picture = !args.maps.empty() && job.staticCheck
                                            ? (std::filesystem::path(args.maps) / (levels[job.level].scene + ".png")).string()
                                            : std::string();
            const std::string line =
                runJob(child, levels[job.level], job.difficulty, args.maxSeconds, job.staticCheck, picture).dump();
            std::size_t done = 0;
            // write may take only part of the text, so the loop goes on from where it stopped. If
            // it gives up early, the parent receives cut-off JSON, fails to parse it and records
            // the run as failed.
            while (done < line.size()) {
                const ssize_t n = write(fds[1], line.data() + done, line.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            close(fds[1]);
            // Leaves without running static destructors, exit handlers or the destructors of
            // runCheck's locals, which in this process are copies of the parent's.
            std::_Exit(0);
        }
        // The parent's copy of the write end must be closed, or reading would never see the end of
        // the data. Closing it before the next fork also keeps it out of later children.
        close(fds[1]);
        running[pid] = Child{k, fds[0], {}};
    };
    while (next < queue.size() || !running.empty()) {
        while (next < queue.size() && static_cast<int>(running.size()) < jobs) launch(next++);
        int status = 0;
        // Children are collected in the order they end, which need not be the order they were
        // started, so the process id is what leads back to the job.
        const pid_t pid = wait(&status);
        if (pid < 0) break;
        auto it = running.find(pid);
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
            // Stands in for a run that left no readable result. It has no "load" or "reach", so
            // the level's own entries stay as they are, and "finished" being false makes runPassed
            // fail the run.
            r = {{"level", levels[job.level].scene}, {"id", levels[job.level].id},
                 {"difficulty", bot::DifficultyName(job.difficulty)}, {"finished", false},
                 {"problem", WIFSIGNALED(status) ? "the run's process died of signal " + std::to_string(WTERMSIG(status))
                                                 : std::string("the run's process reported nothing")}};
        }
        // Storing by queue position makes the outcome independent of which child ended first.
        results[it->second.job] = r;
        running.erase(it);
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Gather by level, in the order asked.
    std::vector<ordered_json> byLevel(levels.size());
    for (std::size_t l = 0; l < levels.size(); ++l) {
        // "ok" and the empty list are starting values that the loop below overwrites with what the
        // runs report.
        byLevel[l] = {{"level", levels[l].scene}, {"id", levels[l].id}, {"load", "ok"}, {"reach", ordered_json::array()},
                      {"runs", ordered_json::array()}};
        const std::vector<std::string> skill = skillChallenges(content, levels[l].scene);
        if (!skill.empty()) byLevel[l]["skill_only"] = skill;
    }
    for (std::size_t k = 0; k < queue.size(); ++k) {
        ordered_json& L = byLevel[queue[k].level];
        ordered_json r = results[k];
        // Facts about the level as a whole move from the run to the level's entry and are erased
        // from the run. A load failure on one difficulty is enough to replace the "ok", and a
        // later run that loaded does not restore it.
        if (r.contains("load") && r["load"] != "ok") L["load"] = r["load"];
        if (r.contains("reach")) L["reach"] = r["reach"];
        if (r.contains("map")) L["map"] = r["map"];
        r.erase("level");
        r.erase("id");
        r.erase("load");
        r.erase("reach");
        r.erase("map");
        if (r.contains("reach_checked")) L["reach_checked"] = r["reach_checked"];
        r.erase("reach_checked");
        // Comes after the erasing because runPassed needs none of the removed keys; it reads the
        // deliveries, stars, crashes, difficulty and "completed", which stay in the run.
        r["ok"] = runPassed(r);
        L["runs"].push_back(r);
    }
    for (ordered_json& L : byLevel) {
        // Runs in the order of the difficulties asked.
        std::sort(L["runs"].begin(), L["runs"].end(), [&](const ordered_json& a, const ordered_json& b) {
            // The rank is the place in the list the user gave: with --difficulty hard,normal the
            // Hard run comes first.
            const auto pos = [&](const ordered_json& r) {
                const int d = bot::DifficultyFromName(r["difficulty"].get<std::string>()).value_or(0);
                return std::find(difficulties.begin(), difficulties.end(), d) - difficulties.begin();
            };
            return pos(a) < pos(b);
        });
    }
    return report(byLevel, args.json, jobs, wall, args.shard);
}

// `levels map LEVEL --png FILE [--route]`.
int runMap(AppContext& context, const MapArgs& args) {
    const std::filesystem::path content = DefaultContentDir();
    const LevelRef level = resolve(args.level, content);
    const auto difficulty = bot::DifficultyFromName(args.difficulty);
    if (!difficulty) throw UsageError("--difficulty: '" + args.difficulty + "' is not one of normal, hard, easy, zen, extreme");
    if (!(args.maxSeconds > 0)) throw UsageError("--max-seconds must be above 0");
    // The level as a first-time player meets it (everything shown), in a data folder of its own,
    // so that a route driven leaves no progress in the player's.
    char base[] = "/tmp/trovanix-map-XXXXXX";
    if (!mkdtemp(base)) throw std::runtime_error("cannot make a temporary folder for the run");
    // Removes the folder on the normal way out and when an exception passes through. It is
    // declared before the engine, and locals are destroyed in reverse order, so the engine is gone
    // before its data folder is deleted.
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } cleanup{base};
    AppContext fresh = context;
    fresh.options.dataDir = (cleanup.dir / "data").string();
    fresh.options.cloudDir = (cleanup.dir / "cloud").string();
    auto engine = fresh.makeEngine();
    bot::PlayOptions options;
    options.scene = level.scene;
    options.levelId = level.id;
    options.difficulty = *difficulty;
    options.maxSeconds = args.maxSeconds;
    bot::LevelRun run(*engine, options);
    run.start();
    // Thrown as a runtime_error, not a UsageError, so guarded returns 1 instead of the 2 kept for
    // bad arguments.
    if (!engine->lastSceneLoadError().empty()) throw std::runtime_error(engine->lastSceneLoadError());
    RouteRecorder route;
    // Runs up to five frames so that the level's objects exist before they are drawn. A map that
    // still cannot be read does not stop the command; the picture is drawn regardless.
    for (int i = 0; i < 5 && !route.read; ++i) {
        if (!run.frame()) break;
        route.sample(*engine);
    }
    LevelPicture picture = DrawLevelPicture(*engine);
    std::string driven;
    // The picture already exists, so playing on does not change the pallets drawn in it. The
    // points sampled during the first frames are part of the route as well.
    if (args.route) {
        while (run.frame()) route.sample(*engine);
        const bot::PlaySummary s = run.finish();
        DrawRoute(picture, route.points);
        char buf[200];
        std::snprintf(buf, sizeof buf, "; route: %zu points, %s in %.1f s, %d/%d delivered", route.points.size(),
                      s.finished ? "finished" : "not finished", static_cast<double>(s.time), s.delivered, s.toDeliver);
        driven = buf;
    }
    WriteLevelPicture(picture, args.png);
    std::printf("%s: level %s, %d x %d pixels, %d per metre, north up, the top left corner at x %.2f, z %.2f%s\n",
                args.png.c_str(), level.scene.c_str(), picture.width, picture.height, kMapPixelsPerMetre,
                static_cast<double>(picture.westX), static_cast<double>(picture.northZ), driven.c_str());
    return 0;
}

// `levels check --merge FILES`: the JSON reports of shards joined into the report one run over
// all their levels gives (its jobs the shards' together, its wall time the longest shard's).
int runMerge(const CheckArgs& args) {
    const std::filesystem::path content = DefaultContentDir();
    std::map<std::string, std::size_t> order;
    // order.size() is read before the insertion, so the first scene gets 0, the next 1 and so on.
    for (const LevelRef& l : allLevels(content)) order.emplace(l.scene, order.size());
    std::vector<ordered_json> byLevel;
    // Remembers which file each level came from, so that a level found twice, even within one
    // file, is refused with both sources named instead of being counted twice.
    std::map<std::string, std::string> from;
    int jobs = 0;
    double wall = 0;
    for (const std::string& file : args.merge) {
        std::ifstream in(file);
        if (!in) throw UsageError("--merge: cannot read " + file);
        ordered_json doc;
        try {
            doc = ordered_json::parse(in);
        } catch (const std::exception& e) {
            throw UsageError("--merge: " + file + " is not JSON: " + e.what());
        }
        if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array())
            throw UsageError("--merge: " + file + " is not a report of `levels check --json` (no \"levels\" list)");
        for (const ordered_json& L : doc["levels"]) {
            if (!L.is_object() || !L.contains("level") || !L["level"].is_string() || !L.contains("runs") ||
                !L["runs"].is_array())
                throw UsageError("--merge: " + file + ": a level entry without \"level\" and \"runs\"");
            const std::string name = L["level"];
            if (const auto seen = from.find(name); seen != from.end())
                throw UsageError("--merge: level " + name + " is in both " + seen->second + " and " + file);
            from.emplace(name, file);
            byLevel.push_back(L);
        }
        if (doc.contains("summary") && doc["summary"].is_object()) {
            // Shards are taken to have run side by side: two reports with 8 jobs each, lasting 100
            // and 140 seconds, give 16 jobs and 140 seconds. A report without a summary adds
            // nothing.
            jobs += doc["summary"].value("jobs", 0);
            wall = std::max(wall, doc["summary"].value("wall_seconds", 0.0));
        }
    }
    // In the order one run lists them: the content's level order, then any others by name.
    std::stable_sort(byLevel.begin(), byLevel.end(), [&](const ordered_json& a, const ordered_json& b) {
        const auto key = [&](const ordered_json& L) {
            const std::string name = L["level"];
            const auto it = order.find(name);
            // A known level's key is its position with an empty name. Unknown ones share the
            // position after the last known level, so they come at the end and the name decides
            // among them.
            return std::make_pair(it == order.end() ? order.size() : it->second, it == order.end() ? name : std::string());
        };
        return key(a) < key(b);
    });
    // The empty shard text makes report apply the nine in ten rule, which it skips for a single
    // shard.
    return report(byLevel, args.json, jobs, wall, std::string());
}
}  // namespace

void addLevelCommands(CLI::App& program, AppContext& context, int& status) {
    // addCommands calls this before addLevelList, which works on the command made here, so that
    // order has to stay.
    CLI::App* levels = program.add_subcommand("levels", "Level content tools");
    levels->require_subcommand(1);
    // Shared ownership is needed because the options and the callback are used when the command
    // line is parsed, after this function has returned. The callback's own copy of the pointer
    // keeps the values alive; context and status are held by reference and must outlive the parse.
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
    check->add_option("--shard", args->shard,
                      "K/N: check only every Nth level from the Kth (1 <= K <= N), for splitting the check over machines");
    check->add_option("--merge", args->merge,
                      "Join these --json reports of shards into one report (as one run over their levels) instead of "
                      "playing")
        ->check(CLI::ExistingFile);
    check->add_option("--maps", args->maps,
                      "Write a top-down picture of each level (LEVEL.png, the route of its first difficulty's run) "
                      "into this folder");
    check->callback([&context, &status, args] {
        status = guarded([&] {
            if (!args->merge.empty()) {
                // Checked here because CLI11 accepts the options together. --difficulty, --jobs
                // and --max-seconds are not refused, but runMerge does not read them.
                if (!args->levels.empty() || !args->shard.empty() || !args->maps.empty())
                    throw UsageError("--merge joins reports: it takes no level ids, --shard or --maps");
                return runMerge(*args);
            }
            return runCheck(context, *args);
        });
    });

    auto map = std::make_shared<MapArgs>();
    CLI::App* mapCommand = levels->add_subcommand(
        "map",
        "Draw a top-down picture of a level (PNG): floor, walls, racks, pallets with lines to their delivery points, "
        "props, mechanisms, hazards and zones, letters, the poster, the finish, checkpoints and the forklift's "
        "start; with --route the bot plays the level and the path it drove is drawn on top. Exit status 1 when the "
        "level cannot be drawn, 2 for bad arguments.");
    mapCommand->add_option("LEVEL", map->level, "Level id or level scene name")->required();
    mapCommand->add_option("--png", map->png, "The picture to write")->required();
    mapCommand->add_flag("--route", map->route, "Play the level with the bot and draw the route it drove");
    mapCommand->add_option("--difficulty", map->difficulty, "Difficulty the route is driven on")->capture_default_str();
    mapCommand->add_option("--max-seconds", map->maxSeconds, "Stop the route's run after this many seconds of game time")
        ->capture_default_str();
    mapCommand->callback([&context, &status, map] { status = guarded([&] { return runMap(context, *map); }); });
}

}  // namespace trovanix::app
