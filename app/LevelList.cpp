// `trovanix levels`: every level the content has, with its id, scene, kind, whether it is open for
// the profile of the data folder (by the menu's rules) and its stars. The profile is loaded as the
// game loads it, and no file is changed.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

#include "Commands.h"
#include "core/LevelIds.h"
#include "menu/MenuProgress.h"
#include "platform/scene/ContentDir.h"
#include "profile/PlayerDataManager.h"

namespace trovanix::app {

namespace fs = std::filesystem;

namespace {

// Lists the levels whose scene files exist and judges each against the loaded profile.
// listLevels() fills in id, scene and kind, judge() then adds whether the level is open and its
// stars, and runList() prints the rows as a table or JSON. The license level is worked out once
// and passed to each judgement. The command hangs on the "levels" command that addLevelCommands()
// created, so it has to be registered after that one.
struct Listed {
    int id = 0;
    std::string scene;
    LevelKind kind = LevelKind::Unknown;
    bool open = false;
    int stars = 0;
    int maxStars = 0;
    int progress = 0;
};

// These names appear in both the table and the JSON output, so changing one changes what readers
// of the JSON see.
const char* kindName(LevelKind kind) {
    switch (kind) {
        case LevelKind::Tutorial: return "tutorial";
        case LevelKind::Career: return "career";
        case LevelKind::Training: return "training";
        case LevelKind::Special: return "special";
        case LevelKind::Rodeo: return "rodeo";
        case LevelKind::RandomDelivery: return "random";
        case LevelKind::Sandbox: return "sandbox";
        case LevelKind::Daily: return "daily";
        case LevelKind::PalletPressure: return "pallet_pressure";
        case LevelKind::Unknown: break;
    }
    return "unknown";
}

// Open and stars of one level by the menu's rules.
void judge(Listed& l, const ProfileData& p, int license) {
    using namespace progress;
    // The raw entry is kept for the JSON output. The stars start as that value held within 0 to 3,
    // so 5 gives 3 and -1 gives 0; kinds that store something else in their entry overwrite them
    // below.
    const int v = Entry(p.levelsSaveDataTable, l.id);
    l.progress = v;
    l.maxStars = 3;
    l.stars = std::clamp(v, 0, 3);
    switch (l.kind) {
        case LevelKind::Tutorial:
            l.open = true;
            l.maxStars = 0;
            l.stars = 0;
            break;
        case LevelKind::Career:
            l.open = CareerLevelPlayable(p, l.id);
            l.stars = StarsOfProgress(v);
            break;
        case LevelKind::Training:
            // The training rules count levels from the start of their own range, so the base is
            // taken off the id first; the first training level is number 0.
            l.open = TrainingLevelOpen(p, l.id - kTrainingBase);
            l.maxStars = 1;  // the menu counts a completed training level as its star
            l.stars = TrainingLevelCompleted(p, l.id - kTrainingBase) ? 1 : 0;
            break;
        case LevelKind::Special: {
            // An id outside the special sets falls back to set 0, which keeps the index into the
            // table valid. The base of the set then turns the id into a position within it.
            const int set = SpecialSetOfLevelId(l.id).value_or(0);
            l.open = SpecialLevelOpen(p, kSpecialSets[set].base, l.id - kSpecialSets[set].base);
            l.stars = StarsOfProgress(v);
            break;
        }
        // Rodeo and pallet pressure levels each have a license level of their own to reach, while
        // random deliveries and the sandbox open as a whole mode. All of these keep the clamped
        // stars from above.
        case LevelKind::Rodeo: l.open = license >= LicenseLevelForRodeoLevel(l.id - kRodeoBase); break;
        case LevelKind::PalletPressure:
            l.open = license >= LicenseLevelForPalletPressureLevel(l.id - kPalletPressureBase);
            break;
        case LevelKind::RandomDelivery: l.open = ModeOpen(Mode::RandomDelivery, license); break;
        case LevelKind::Sandbox: l.open = ModeOpen(Mode::Sandbox, license); break;
        case LevelKind::Daily: l.open = true; break;
        case LevelKind::Unknown: break;
    }
}

std::vector<Listed> listLevels(const fs::path& content) {
    const auto have = [&](const std::string& scene) { return fs::exists(content / "scenes" / (scene + ".json")); };
    std::vector<Listed> out;
    // Adds a row only when the scene file exists. The fields not given here keep their defaults,
    // closed and without stars, until judge() fills them.
    const auto add = [&](const std::string& scene, int id) {
        if (have(scene)) out.push_back({id, scene, LevelKindOfScene(scene)});
    };
    for (int id = 0; id < static_cast<int>(kLevelTableLength); ++id)
        if (const auto scene = SceneNameForLevelId(id)) add(*scene, id);
    // The ids whose scenes are named rather than numbered; in id order among the others.
    for (int r = 1; r <= 5; ++r) add("Random_" + std::to_string(r), kRandomDeliveryLevelId);
    add("Sandbox", kSandboxProgressId);
    add("Daily_1", kDailyLevelId);
    // The named scenes were appended last and move to their places here. Being stable, the sort
    // keeps Random_1 to Random_5 in order although their ids are equal.
    std::stable_sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.id < b.id; });
    return out;
}

int runList(const AppContext& context, bool json) {
    // Looks only: no writer's lock, nothing created or written.
    auto engine = context.makeEngine(AppContext::Access::ReadOnly);
    // The profile is used by reference through the manager obtained from the engine, so the engine
    // has to stay alive until the last row is judged.
    PlayerDataManager& pdm = *PlayerDataManager::Instance(*engine);
    const ProfileData& p = pdm.profile;
    // Experience that is still waiting to be credited is passed in as well, so the license level
    // is not judged on the stored profile alone.
    const int license = progress::LicenseLevel(p, pdm.GetExperienceToBeAdded());
    std::vector<Listed> levels = listLevels(DefaultContentDir());
    for (Listed& l : levels) judge(l, p, license);
    const int stars = progress::TotalCareerStars(p);
    if (json) {
        nlohmann::ordered_json j;
        j["license_level"] = license;
        j["career_stars"] = stars;
        j["levels"] = nlohmann::ordered_json::array();
        for (const Listed& l : levels)
            j["levels"].push_back({{"id", l.id},
                                   {"scene", l.scene},
                                   {"kind", kindName(l.kind)},
                                   {"open", l.open},
                                   {"stars", l.stars},
                                   {"max_stars", l.maxStars},
                                   {"progress", l.progress}});
        std::cout << j.dump(1) << '\n';
        return 0;
    }
    std::printf("License level %d, career stars %d/%d\n", license, stars, progress::kCareerStarsMaximum);
    std::printf("%4s  %-12s %-16s %-7s %s\n", "id", "scene", "kind", "open", "stars");
    for (const Listed& l : levels)
        std::printf("%4d  %-12s %-16s %-7s %d/%d\n", l.id, l.scene.c_str(), kindName(l.kind), l.open ? "open" : "locked",
                    l.stars, l.maxStars);
    return 0;
}

}  // namespace

void addLevelList(CLI::App& program, AppContext& context, int& status) {
    CLI::App* levels = program.get_subcommand("levels");
    levels->description(
        "List every level the content has: its id, scene, kind, whether it is open for the profile of the data "
        "folder (career stars and predecessors, training states, license levels) and its stars; no file is changed. "
        "The special warehouse's levels are judged by their own set's progress; its date window is the menu's.");
    // Relaxes the earlier requirement of exactly one subcommand: with none the list is printed,
    // with one that subcommand does the work.
    levels->require_subcommand(0, 1);
    // Shared with the callback, since the flag is written during parsing, when this function's
    // locals are gone.
    auto json = std::make_shared<bool>(false);
    levels->add_flag("--json", *json, "Print the list as one JSON document");
    levels->callback([&context, &status, levels, json] {
        // The callback of a parent command runs even when a subcommand was given. Without this
        // return the list would be printed after the check and its status would replace the
        // check's.
        if (!levels->get_subcommands().empty()) return;  // `levels check` ran
        status = guarded([&] { return runList(context, *json); });
    });
}

}  // namespace trovanix::app
