#include "bot/LevelRun.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bot/ControlPanel.h"
#include "bot/DrivingBot.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"

namespace trovanix::bot {

namespace {

constexpr int kDifficultySetting = 6;
constexpr const char* kDifficultyNames[] = {"normal", "hard", "easy", "zen", "extreme"};

// What the run has already reported, to print each change once.
struct Watch {
    std::vector<bool> picked;
    int delivered = 0;
    bool finishShown = false;
    bool summaryShown = false;
};

}  // namespace

std::optional<int> DifficultyFromName(std::string_view name) {
    for (int i = 0; i < 5; ++i)
        if (name == kDifficultyNames[i]) return i;
    return std::nullopt;
}

const char* DifficultyName(int difficulty) {
    return difficulty >= 0 && difficulty < 5 ? kDifficultyNames[difficulty] : "unknown";
}

PlaySummary PlayLevel(Engine& engine, const PlayOptions& o) {
    PlaySummary summary;
    summary.level = o.scene;
    auto say = [&](const std::string& line) {
        if (o.progress) o.progress(line);
    };
    auto stamp = [&](double t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "[%7.2f s] ", t);
        return std::string(buf);
    };

    engine.setPhysics(std::make_unique<BulletPhysicsWorld>(engine));
    PlayerDataManager* profile = PlayerDataManager::Instance(engine);
    if (!profile) throw std::runtime_error("the profile could not be loaded");
    // As the menu starts a level: the level id and the chosen difficulty go into the profile.
    profile->SetLevelId(o.levelId);
    if (o.difficulty) profile->ChangePlayerSettings(kDifficultySetting, *o.difficulty);
    summary.difficulty = profile->GetPlayerSettings(kDifficultySetting);
    summary.difficultyName = DifficultyName(summary.difficulty);
    engine.LoadScene(o.scene);

    ControlPanel panel(engine);
    DrivingBot bot(engine);
    if (o.botTrace) bot.trace = [&o](const std::string& line) { o.botTrace(line); };
    Watch watch;
    const double dt = engine.time().fixedDeltaTimeAsDouble();
    const double start = engine.time().timeAsDouble();
    const std::uint64_t firstStep = engine.time().fixedStepCount();
    bool driving = false;
    bool announced = false;
    std::size_t scriptStep = 0;
    if (o.record) {
        o.record->level = o.scene;
        o.record->difficulty = summary.difficultyName;
        o.record->seed = engine.options().seed;
        o.record->fixedDeltaTime = dt;
        o.record->steps.clear();
        o.record->steps.reserve(static_cast<std::size_t>(o.maxSeconds / dt) + 16);
    }

    for (;;) {
        const double t = engine.time().timeAsDouble() - start;
        if (t >= o.maxSeconds) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "stopped after %.0f s of game time without finishing the level (%s)",
                          o.maxSeconds, o.replay ? "the script ran out" : DrivingBot::name(bot.phase()));
            summary.stopReason = buf;
            break;
        }
        // The interface takes its state (start popup, locked controls) in the first frame.
        UIManager* ui = engine.time().frameCount() > 0 && panel.attach() ? panel.ui() : nullptr;
        LevelManager* lm = bot.map().manager;
        if (ui && !announced) {
            announced = true;
            char buf[160];
            std::snprintf(buf, sizeof buf, "level %s (%s): %d pallets to deliver", o.scene.c_str(),
                          summary.difficultyName.c_str(), static_cast<int>(std::lround(ui->_totalPalletsToDeliver)));
            say(stamp(t) + buf);
        }
        if (ui && ui->_summaryDisplayed) {
            if (!watch.summaryShown) {
                watch.summaryShown = true;
                panel.releaseAll();
                say(stamp(t) + "level ended, summary shown");
            }
            panel.apply(ControlState{});
            if (ui->summaryFigures().finished) break;
            if (ui->updatingSummary && !ui->_skippingSummary) panel.tap("SkipSummary");
        } else if (ui && (driving || !ui->_controlsLocked)) {
            driving = true;
            ControlState s;
            if (o.replay) {
                if (scriptStep < o.replay->steps.size()) s = o.replay->steps[scriptStep];
                ++scriptStep;
            } else {
                s = bot.step(panel.wheelScheme());
                if (bot.phase() == DrivingBot::Phase::GaveUp) {
                    summary.stopReason = "the bot gave up: " + bot.problem();
                    break;
                }
            }
            panel.apply(s);
            if (o.record) o.record->steps.push_back(s);
        } else if (ui) {
            // The start popup: close it by its button.
            panel.apply(ControlState{});
            panel.tap("HidePopup");
        }

        engine.Step(dt);

        // Report what changed.
        if (!lm) continue;
        const double now = engine.time().timeAsDouble() - start;
        const auto& pallets = bot.map().pallets;
        if (watch.picked.size() != pallets.size()) watch.picked.assign(pallets.size(), false);
        for (std::size_t i = 0; i < pallets.size(); ++i) {
            const bool picked = pallets[i].body && pallets[i].body->_picked;
            if (picked && !watch.picked[i]) say(stamp(now) + "pallet " + std::to_string(i + 1) + " picked up");
            if (!picked && watch.picked[i]) say(stamp(now) + "pallet " + std::to_string(i + 1) + " set down");
            watch.picked[i] = picked;
        }
        if (ui) {
            const int delivered = static_cast<int>(std::lround(ui->_totalPalletsDelivered));
            if (delivered != watch.delivered) {
                say(stamp(now) + (delivered > watch.delivered ? "pallet delivered (" : "pallet taken off its point (") +
                    std::to_string(delivered) + "/" + std::to_string(static_cast<int>(std::lround(ui->_totalPalletsToDeliver))) + ")");
                watch.delivered = delivered;
            }
        }
        const bool finishShown = lm->_finishLocation && lm->_finishLocation->activeInHierarchy();
        if (finishShown && !watch.finishShown) say(stamp(now) + "finish shown");
        watch.finishShown = finishShown;
    }

    summary.gameSeconds = engine.time().timeAsDouble() - start;
    summary.physicsSteps = engine.time().fixedStepCount() - firstStep;
    if (UIManager* ui = panel.ui()) {
        summary.time = ui->timer;
        summary.delivered = static_cast<int>(std::lround(ui->_totalPalletsDelivered));
        summary.toDeliver = static_cast<int>(std::lround(ui->_totalPalletsToDeliver));
        summary.crashes = static_cast<int>(std::lround(ui->_totalCrashesCount));
        const UIManager::SummaryFigures& f = ui->summaryFigures();
        summary.finished = f.finished;
        if (f.finished) {
            // Zen records three stars whatever the score; the others as the score reached.
            summary.stars = summary.difficulty == 3 ? 3 : f.starsReached;
            summary.score = f.score;
            summary.experience = f.experience;
            summary.cash = f.cash;
            summary.letters = f.letters;
            char buf[200];
            std::snprintf(buf, sizeof buf, "summary: %d/%d delivered, %d crashes, time %s, %d stars, score %.0f",
                          summary.delivered, summary.toDeliver, summary.crashes,
                          UIManager::ConvertFloatToTime(summary.time).c_str(), summary.stars, summary.score);
            say(stamp(summary.gameSeconds) + buf);
        }
    }
    if (!summary.finished && summary.stopReason.empty()) summary.stopReason = "the level did not reach its summary";
    return summary;
}

}  // namespace trovanix::bot
