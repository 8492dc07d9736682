// `trovanix play [LEVEL]`: plays a level headless from its start popup to its summary, driven by
// the driving bot or by a recorded control script, and saves the profile as the game does.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdlib.h>
#include <sstream>

#include "Commands.h"
#include "bot/ControlState.h"
#include "bot/LevelRun.h"
#include "core/LevelIds.h"
#include "platform/scene/ContentDir.h"
#include "platform/storage/FileSystem.h"

namespace trovanix::app {

namespace {

struct PlayArgs {
    std::string level = "1";
    std::string difficulty;
    std::string driver = "bot";
    std::string record;
    bool json = false;
    bool trace = false;
    double maxSeconds = 900;  // as long as `levels check` lets a run last (pallet pressure runs long)
};

// The data folder's files a run starts from, for its recording: everything but the backups, the
// copies of unreadable saves and the temporary files of a write.
std::vector<bot::StartFile> startFilesOf(const std::filesystem::path& dataDir) {
    std::vector<bot::StartFile> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !bot::IsStartFileName(name) || name.ends_with(".bak") ||
            name.find(".broken_") != std::string::npos || name.find(".tmp-") != std::string::npos)
            continue;
        if (entry.file_size() > bot::kMaxStartFileBytes)
            throw std::runtime_error("--record: '" + entry.path().string() + "' is too large to carry in the recording");
        std::ifstream in(entry.path(), std::ios::binary);
        bot::StartFile file{name, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
        if (!in && !in.eof()) throw std::runtime_error("--record: '" + entry.path().string() + "' cannot be read");
        files.push_back(std::move(file));
    }
    if (files.size() > bot::kMaxStartFiles) throw std::runtime_error("--record: the data folder holds too many files to carry");
    std::sort(files.begin(), files.end(), [](const bot::StartFile& a, const bot::StartFile& b) { return a.name < b.name; });
    return files;
}

// A folder of its own for a replay, holding the files its recording started from; removed at the end.
class ReplayFolder {
public:
    explicit ReplayFolder(const std::vector<bot::StartFile>& files) {
        std::string pattern = (std::filesystem::temp_directory_path() / "trovanix-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("a folder for the replay cannot be made in " + pattern);
        root_ = pattern;
        std::filesystem::create_directories(data());
        for (const bot::StartFile& f : files) {
            std::ofstream out(data() / f.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
            if (!out) throw std::runtime_error("the replay's copy of '" + f.name + "' cannot be written");
        }
    }
    ~ReplayFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;
    std::filesystem::path data() const { return root_ / "data"; }
    std::filesystem::path cloud() const { return root_ / "cloud"; }

private:
    std::filesystem::path root_;
};

int runPlay(AppContext& callerContext, const PlayArgs& args, bool seedGiven) {
    AppContext context = callerContext;
    const std::filesystem::path content = DefaultContentDir();

    bot::PlayOptions options;
    resolveLevel(args.level, content, options.scene, options.levelId);
    if (!args.difficulty.empty()) {
        options.difficulty = bot::DifficultyFromName(args.difficulty);
        if (!options.difficulty)
            throw UsageError("--difficulty: '" + args.difficulty + "' is not one of normal, hard, easy, zen, extreme");
    }
    if (!(args.maxSeconds > 0)) throw UsageError("--max-seconds must be above 0");
    options.maxSeconds = args.maxSeconds;

    bot::ControlScript script;
    if (args.driver.rfind("script:", 0) == 0) {
        const std::string file = args.driver.substr(7);
        std::istringstream in;
        try {
            in.str(ReadRegularFile(file, bot::kMaxScriptFileSize));
        } catch (const FileError& e) {
            throw UsageError(std::string("--driver: the script cannot be read: ") + e.what());
        }
        try {
            script = bot::ReadControlScript(in, file);
        } catch (const bot::ScriptError& e) {
            throw UsageError(std::string("--driver: ") + e.what());
        }
        if (script.level != options.scene)
            throw UsageError("--driver: the script was recorded on level " + script.level + ", not " + options.scene);
        if (!script.difficulty.empty()) {
            const auto recorded = bot::DifficultyFromName(script.difficulty);
            if (!recorded)
                throw UsageError("--driver: the script's difficulty '" + script.difficulty +
                                 "' is not one of normal, hard, easy, zen, extreme");
            // Another difficulty plays another level: the recorded controls would not fit it.
            if (options.difficulty && *options.difficulty != *recorded)
                throw UsageError("--driver: the script was recorded at difficulty " + script.difficulty + ", not " +
                                 args.difficulty);
            options.difficulty = recorded;
        }
        if (!seedGiven) context.options.seed = script.seed;
        options.replay = &script;
    } else if (args.driver != "bot") {
        throw UsageError("--driver: '" + args.driver + "' is not 'bot' or 'script:FILE'");
    }
    bot::ControlScript recorded;
    std::ofstream recordFile;
    if (!args.record.empty()) {
        // Opened before the run, so that a run is not played for a file that cannot be written.
        recordFile.open(args.record, std::ios::trunc);
        if (!recordFile) throw UsageError("--record: '" + args.record + "' cannot be written");
        options.record = &recorded;
    }

    std::ostream& progress = args.json ? std::cerr : std::cout;
    options.progress = [&progress](std::string_view line) { progress << line << '\n'; };
    if (args.trace) options.botTrace = [](std::string_view line) { std::cerr << "bot: " << line << '\n'; };

    // A recording that carries its starting files replays from them in a folder of its own: the
    // same level as recorded (the letters, the poster, the profile's settings), and the data folder
    // given keeps what it holds.
    std::optional<ReplayFolder> replayFolder;
    if (options.replay && options.replay->startFiles) {
        replayFolder.emplace(*options.replay->startFiles);
        context.options.dataDir = replayFolder->data().string();
        context.options.cloudDir = replayFolder->cloud().string();
        progress << "replaying from the profile the script was recorded with; the data folder is left as it is\n";
    }

    auto engine = context.makeEngine();
    // Taken with the folder locked and before anything is loaded: the files the run starts from.
    if (options.record) recorded.startFiles = startFilesOf(context.dataDir());
    AppContext::signInToGameServices(*engine);
    if (options.replay && options.replay->fixedDeltaTime != engine->time().fixedDeltaTimeAsDouble())
        throw UsageError("--driver: the script was recorded with physics steps of " +
                         std::to_string(options.replay->fixedDeltaTime) + " s");
    // The engine came with the real backend (one world for the run): the forklift truly drives and lifts.
    // Leaving the level for the menu, as the game does: the menu credits the level's rewards.
    options.leaveForMenu = true;
    const bot::PlaySummary s = bot::PlayLevel(*engine, options);
    // Leaving the program as the game is left: the quit saves the profile once more.
    engine->Quit();
    const std::optional<std::string> unsaved = unsavedProgress(*engine);

    if (recordFile.is_open()) {
        bot::WriteControlScript(recordFile, recorded);
        recordFile.flush();
        if (!recordFile) throw std::runtime_error("--record: '" + args.record + "' could not be written");
    }
    if (unsaved) {
        // No summary: what it reports is not in the profile.
        if (!s.finished) std::cerr << "trovanix: play: " << s.stopReason << '\n';
        std::cerr << "trovanix: play: " << *unsaved << '\n';
        return 1;
    }
    if (args.json) {
        nlohmann::ordered_json j;
        j["level"] = s.level;
        j["difficulty"] = s.difficultyName;
        j["time"] = s.time;
        j["delivered"] = s.delivered;
        j["to_deliver"] = s.toDeliver;
        j["crashes"] = s.crashes;
        j["time_penalty"] = s.timePenalty;
        j["stars"] = s.stars;
        j["score"] = s.score;
        j["experience"] = s.experience;
        j["cash"] = s.cash;
        j["letters"] = s.letters;
        const LevelKind kind = LevelKindOfScene(s.level);
        if (kind == LevelKind::Training || kind == LevelKind::Tutorial) j["completed"] = s.completed;
        std::cout << j.dump() << '\n';
    }
    if (!s.finished) {
        std::cerr << "trovanix: play: " << s.stopReason << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

void addPlayCommands(CLI::App& program, AppContext& context, int& status) {
    auto args = std::make_shared<PlayArgs>();
    CLI::App* play = program.add_subcommand(
        "play", "Play a level headless, from its start popup to its summary, with the driving bot or a recorded "
                "script, and save the profile as the game does. Progress goes to standard output (to standard error "
                "with --json). The level is left for the menu by the summary's continue button, and the menu credits "
                "its rewards. Exit status 0 when the level reached its summary, 1 when it "
                "stopped before, 2 for bad "
                "arguments. The global --seed seeds the game; the same seed, level, difficulty and driver give the "
                "same summary.");
    play->add_option("LEVEL", args->level, "A level id (0..80, 100..117 training, special sets from 120, 172..181 rodeo, 189 random, 190 "
                     "sandbox, 200..209 pallet pressure) or a level scene name (t_3, winter_0, r_1, pp_1, Random_2, "
                     "Sandbox, Daily_1)")
        ->capture_default_str();
    play->add_option("--difficulty", args->difficulty,
                     "normal, hard, easy, zen or extreme (profile setting 6); default: as the profile has it");
    play->add_option("--driver", args->driver,
                     "'bot' (the driving bot) or 'script:FILE' (replay a recorded control script; its seed is used "
                     "unless --seed is given)")
        ->capture_default_str();
    play->add_option("--record", args->record, "Write the run's control states, one line per physics step, to FILE");
    play->add_flag("--json", args->json,
                   "Print the summary as one JSON object (level, difficulty, time, delivered, to_deliver, crashes, "
                   "time_penalty, stars, score, experience, cash, letters) on standard output");
    play->add_flag("--trace", args->trace, "Print the bot's phases and positions on standard error as it drives");
    play->add_option("--max-seconds", args->maxSeconds, "Stop after this many seconds of game time")
        ->capture_default_str();
    play->callback([&program, &context, &status, args] {
        const bool seedGiven = program.count("--seed") > 0;
        status = guarded([&] { return runPlay(context, *args, seedGiven); });
    });
}

}  // namespace trovanix::app
