#include "bot/LevelRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "bot/ControlPanel.h"
#include "bot/DrivingBot.h"
#include "bot/ModeDrivers.h"
#include "core/Settings.h"
#include "core/AppStart.h"
#include "level/LevelManager.h"
#include "level/PosterPanel.h"
#include "menu/mainMenuManager.h"
#include "level/Pallet.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"
#include "session/Challenges.h"
#include "session/UIManager.h"

namespace trovanix::bot {

namespace {

constexpr const char* kDifficultyNames[] = {"normal", "hard", "easy", "zen", "extreme"};

bool posterPanelShown(const PosterCollectPanel* panel) {
    return panel && panel->_posterCollectPanel && panel->_posterCollectPanel->activeInHierarchy();
}

}  // namespace

std::optional<int> DifficultyFromName(std::string_view name) {
    for (int i = 0; i < 5; ++i)
        if (name == kDifficultyNames[i]) return i;
    return std::nullopt;
}

const char* DifficultyName(int difficulty) {
    return difficulty >= 0 && difficulty < 5 ? kDifficultyNames[difficulty] : "unknown";
}

LevelRun::LevelRun(Engine& engine, const PlayOptions& options)
    : engine_(engine), o_(options), panel_(std::make_unique<ControlPanel>(engine)),
      bot_(std::make_unique<DrivingBot>(engine)) {
    if (o_.botTrace) bot_->trace = [this](const std::string& line) { o_.botTrace(line); };
    std::function<void(const std::string&)> trace;
    if (o_.botTrace) trace = [this](const std::string& line) { o_.botTrace(line); };
    mode_ = MakeModeDriver(engine_, o_.scene, std::move(trace));
}

LevelRun::~LevelRun() = default;

const DrivingBot& LevelRun::bot() const { return mode_ ? mode_->bot() : *bot_; }

void LevelRun::say(double t, const std::string& line) {
    if (!o_.progress) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%7.2f s] ", t);
    o_.progress(stamp + line);
}

void LevelRun::start() {
    summary_.level = o_.scene;
    // The program (or the test) chooses the backend; a bot needs one that simulates.
    if (!engine_.physics()) throw std::runtime_error("no physics world: choose the backend before the level starts");
    PlayerDataManager* profile = PlayerDataManager::Instance(engine_);
    if (!profile) throw std::runtime_error("the profile could not be loaded");
    // As the menu starts a level: the level id and the chosen difficulty go into the profile. The
    // menu's first start (which sends a new player to the tutorial) is behind it.
    profile->RemoveJustCreatedSaveFlag();
    profile->SetLevelId(o_.levelId);
    if (o_.difficulty) profile->ChangePlayerSettings(settings::kDifficulty, *o_.difficulty);
    summary_.difficulty = profile->GetPlayerSettings(settings::kDifficulty);
    // A player who chose the gamepad scheme has a gamepad connected (without one the level
    // falls back to the on-screen wheel).
    if (profile->GetPlayerSettings(settings::kControlScheme) == settings::kSchemeGamepad) engine_.input().gamepad.connected = true;
    summary_.difficultyName = DifficultyName(summary_.difficulty);
    engine_.LoadScene(o_.scene);
    adopt();
}

void LevelRun::adopt() {
    if (summary_.level.empty()) summary_.level = o_.scene;
    if (const PlayerDataManager* profile = PlayerDataManager::Instance(engine_); profile && summary_.difficultyName.empty()) {
        summary_.difficulty = profile->GetPlayerSettings(settings::kDifficulty);
        summary_.difficultyName = DifficultyName(summary_.difficulty);
    }
    dt_ = engine_.time().fixedDeltaTimeAsDouble();
    start_ = engine_.time().timeAsDouble();
    firstStep_ = engine_.time().fixedStepCount();
    if (o_.record) {
        o_.record->level = o_.scene;
        o_.record->difficulty = summary_.difficultyName;
        o_.record->seed = engine_.options().seed;
        o_.record->fixedDeltaTime = dt_;
        o_.record->steps.clear();
        // Room for an hour of steps at most up front; longer runs grow as they go.
        o_.record->steps.reserve(static_cast<std::size_t>(std::min(o_.maxSeconds, 3600.0) / dt_) + 16);
    }
}

const LevelRun::Choice& LevelRun::choose() {
    const std::uint64_t frame = engine_.time().frameCount();
    if (chosen_ && choiceFrame_ == frame) return choice_;
    chosen_ = true;
    choiceFrame_ = frame;
    choice_ = Choice{};
    Choice& c = choice_;
    const double t = engine_.time().timeAsDouble() - start_;
    if (t >= o_.maxSeconds) {
        char buf[160];
        if (!o_.replay) {
            std::snprintf(buf, sizeof buf, "stopped after %.0f s of game time without finishing the level (%s)",
                          o_.maxSeconds, DrivingBot::name(bot().phase()));
        } else if (scriptStep_ >= o_.replay->steps.size()) {
            std::snprintf(buf, sizeof buf, "stopped after %.0f s of game time without finishing the level (the script ran out)",
                          o_.maxSeconds);
        } else {
            std::snprintf(buf, sizeof buf,
                          "stopped after %.0f s of game time without finishing the level (the time limit cut the script "
                          "at step %zu of %zu)",
                          o_.maxSeconds, scriptStep_, o_.replay->steps.size());
        }
        summary_.stopReason = buf;
        c.over = true;
        c.apply = false;
        return c;
    }
    // The interface takes its state (start popup, locked controls) in the first frame.
    UIManager* ui = engine_.time().frameCount() > 0 && panel_->attach() ? panel_->ui() : nullptr;
    if (ui && !announced_) {
        announced_ = true;
        // Looked up once: the interface holds it for the whole level.
        posterPanel_ = engine_.FindObjectOfType<PosterCollectPanel>();
        char buf[160];
        std::snprintf(buf, sizeof buf, "level %s (%s): %d pallets to deliver", o_.scene.c_str(),
                      summary_.difficultyName.c_str(), static_cast<int>(std::lround(ui->flow().toDeliver())));
        say(t, buf);
    }
    if (ui && ui->flow().summaryDisplayed()) {
        if (!summaryShown_) {
            summaryShown_ = true;
            c.releaseAll = true;
            say(t, "level ended, summary shown");
        }
        if (ui->summaries().figures().finished) {
            c.over = true;
        } else if (ui->flow().isTrainingLevel() || ui->flow().isTutorialScene()) {
            // Training and tutorial summaries have no count-up: shown is finished.
            c.over = true;
        } else if (ui->flow().levelFailed() || ui->flow().rodeoFailed()) {
            // The failed screen instead of a summary: nothing is scored.
            summary_.stopReason = ui->flow().isSurvivalLevel() ? "the level failed (a dropped pallet was touched or landed on another)"
                                  : ui->flow().rodeoFailed()   ? "the level failed (a pedestrian, the ball or a disqualification)"
                                                               : "the level failed (a crash on Extreme ends it)";
            c.over = true;
        } else if (ui->summaries().updating() && !ui->summaries().skipping()) {
            // The count-up can be skipped by its button.
            c.tap = "SkipSummary";
        }
    } else if (ui && driving_ && posterPanelShown(posterPanel_)) {
        // A poster found: the level waits under its panel until it is claimed by its button. The
        // driver sits out these frames (a script holds no steps for them).
        if (!posterShown_) {
            posterShown_ = true;
            say(t, "poster found");
        }
        c.tap = "ClaimPoster";
    } else if (ui && driving_ && ui->flow().tutorialDialogueShown()) {
        // A step of the tutorial: its dialogue is closed by its button, as a player reads on.
        c.tap = "HidePopup";
    } else if (ui && (driving_ || !ui->controls().locked())) {
        driving_ = true;
        c.driving = true;
        if (o_.replay) {
            if (scriptStep_ < o_.replay->steps.size()) c.controls = o_.replay->steps[scriptStep_];
            ++scriptStep_;
        } else {
            c.controls = mode_ ? mode_->step(panel_->steering()) : bot_->step(panel_->steering());
            if (bot().phase() == DrivingBot::Phase::GaveUp) {
                summary_.stopReason = "the bot gave up: " + bot().problem();
                c.over = true;
                c.apply = false;
            }
        }
    } else if (ui) {
        // The start popup: closed by its button.
        c.tap = "HidePopup";
    }
    return c;
}

bool LevelRun::decide() {
    const Choice& c = choose();
    if (c.releaseAll) panel_->releaseAll();
    if (c.apply) panel_->apply(c.controls);
    if (c.over) return false;
    if (c.driving) {
        if (o_.record) o_.record->steps.push_back(c.controls);
        // Pallet pressure: the panel between rounds is closed by its button once the driver has
        // nothing left to clear (the driver drives on meanwhile).
        // A replay taps where the recording did: the driver's readiness is its own state, which a
        // replay does not build.
        if (const UIManager* ui = panel_->ui()) {
            if (const GameObject* pause = ui->survival().widgets()._PauseBetweenDelivieries;
                pause && pause->activeInHierarchy() && !panel_->tapping()) {
                bool ready = !mode_ || mode_->readyForNextRound();
                if (o_.replay) {
                    const auto& marks = o_.replay->nextRoundAfter;
                    ready = nextRoundMark_ < marks.size() && marks[nextRoundMark_] + 1 == scriptStep_;
                    if (ready) ++nextRoundMark_;
                }
                if (ready) {
                    panel_->tap("StartNextDelivery");
                    if (o_.record) o_.record->nextRoundAfter.push_back(o_.record->steps.size() - 1);
                }
            }
        }
    }
    if (c.tap) panel_->tap(c.tap);
    return true;
}

void LevelRun::advance() { engine_.Step(dt_); }

void LevelRun::observe() {
    const LevelManager* lm = bot_->map().manager;
    // Nothing to report to: nothing is formatted either.
    if (!lm || !o_.progress) return;
    const double now = engine_.time().timeAsDouble() - start_;
    const auto& pallets = bot_->map().pallets;
    if (picked_.size() != pallets.size()) picked_.assign(pallets.size(), false);
    for (std::size_t i = 0; i < pallets.size(); ++i) {
        const bool picked = pallets[i].body && pallets[i].body->_picked;
        if (picked != picked_[i]) say(now, "pallet " + std::to_string(i + 1) + (picked ? " picked up" : " set down"));
        picked_[i] = picked;
    }
    if (const UIManager* ui = panel_->ui()) {
        const int delivered = static_cast<int>(std::lround(ui->flow().delivered()));
        if (delivered != delivered_) {
            say(now, (delivered > delivered_ ? "pallet delivered (" : "pallet taken off its point (") +
                         std::to_string(delivered) + "/" +
                         std::to_string(static_cast<int>(std::lround(ui->flow().toDeliver()))) + ")");
            delivered_ = delivered;
        }
    }
    if (const UIManager* ui = panel_->ui()) {
        const int letters = ui->challenges().lettersCollected();
        if (letters != letters_) {
            say(now, "letter collected (" + std::to_string(letters) + "/4)");
            letters_ = letters;
        }
    }
    const bool finishShown = lm->_finishLocation && lm->_finishLocation->activeInHierarchy();
    if (finishShown && !finishShown_) say(now, "finish shown");
    finishShown_ = finishShown;
}

PlaySummary LevelRun::finish() {
    PlaySummary& s = summary_;
    s.gameSeconds = engine_.time().timeAsDouble() - start_;
    s.physicsSteps = engine_.time().fixedStepCount() - firstStep_;
    if (const UIManager* ui = panel_->ui()) {
        s.time = ui->flow().levelTime();
        s.delivered = static_cast<int>(std::lround(ui->flow().delivered()));
        s.toDeliver = static_cast<int>(std::lround(ui->flow().toDeliver()));
        s.crashes = static_cast<int>(std::lround(ui->flow().crashes()));
        s.timePenalty = ui->flow().timePenaltyTotal();
        const LevelSummaries::Figures& f = ui->summaries().figures();
        s.finished = f.finished;
        if (ui->flow().isTrainingLevel() || ui->flow().isTutorialScene()) {
            finishTraining(*ui, s);
        } else if (f.finished) {
            // As the summary recorded them: a career Zen summary reaches three whatever the score,
            // a rodeo or survival one what its score reached on any difficulty.
            s.stars = f.starsReached;
            s.score = f.score;
            s.experience = f.experience;
            // What the summary hands to the pending rewards: the level's cash and the challenges'.
            s.cash = f.cash + ui->challenges().cashEarned();
            s.letters = f.letters;
            const ChallengeRecord record = ui->challenges().currentChallengeRecord();
            constexpr std::pair<ChallengeLine, const char*> kLines[] = {
                {ChallengeLine::Letters, "letters"},         {ChallengeLine::Time, "time"},
                {ChallengeLine::Poster, "poster"},           {ChallengeLine::HardLetters, "hard_letters"},
                {ChallengeLine::HardTime, "hard_time"},      {ChallengeLine::Crashes, "crashes"}};
            for (const auto& [line, name] : kLines)
                if (LineRecorded(line, record)) s.challenges.emplace_back(name);
            if (ExtremeRecorded(record)) s.challenges.emplace_back("extreme");
            char buf[200];
            std::snprintf(buf, sizeof buf, "summary: %d/%d delivered, %d crashes, time %s, %d stars, score %.0f",
                          s.delivered, s.toDeliver, s.crashes, LevelFlow::ConvertFloatToTime(s.time).c_str(), s.stars,
                          s.score);
            say(s.gameSeconds, buf);
        }
    }
    if (!s.finished && s.stopReason.empty()) s.stopReason = "the level did not reach its summary";
    return s;
}

void LevelRun::finishTraining(const UIManager& ui, PlaySummary& s) {
    s.finished = ui.flow().summaryDisplayed() && !ui.flow().levelFailed();
    if (!s.finished) return;
    // The tutorial is done by reaching its end; a training level when its completed mark shows.
    const GameObject* mark = ui.flow().widgets()._trainingCompletedMark;
    s.completed = ui.flow().isTutorialScene() || (mark && mark->activeInHierarchy());
    if (const PlayerDataManager* p = PlayerDataManager::Instance(engine_)) s.experience = p->GetExperienceToBeAdded();
    char buf[200];
    std::snprintf(buf, sizeof buf, "summary: %d/%d done, %d crashes, time %s, task %s", s.delivered, s.toDeliver,
                  s.crashes, LevelFlow::ConvertFloatToTime(s.time).c_str(), s.completed ? "completed" : "not completed");
    say(s.gameSeconds, buf);
}

bool LevelRun::leaveForMenu(double maxSeconds) {
    const double until = engine_.time().timeAsDouble() + maxSeconds;
    auto timeLeft = [&] { return engine_.time().timeAsDouble() < until; };
    while (engine_.activeSceneName() != kMainMenuScene && timeLeft()) {
        panel_->apply(ControlState{});
        // A reward box offered over the summary is opened and collected first (it covers the
        // summary until then); the rodeo summaries' continue is a handler of their own.
        if (!panel_->tap("OpenBox") && !panel_->tap("ClaimRandomReward") && !panel_->tap("ContinueButtonOnSummary"))
            panel_->tap("ContinueToRodeo");
        engine_.Step(dt_);
    }
    // The level's widgets are gone with its scene: the panel is not used again.
    panel_.reset();
    bot_.reset();
    // Settled: the menu's flow has opened its screen and any crediting it scheduled has run. (A
    // level that returns to the home screen leaves its rewards pending: the home screen credits
    // nothing.)
    auto settled = [&] {
        mainMenuManager* menu = engine_.FindObjectOfType<mainMenuManager>();
        return menu && menu->startFlow().menuFlowStarted() && !menu->bars().creditingPending() &&
               !menu->IsInvoking("TweenCurrencyAndExperienceIn");
    };
    while (!settled() && timeLeft()) engine_.Step(dt_);
    summary_.leftForMenu = settled();
    if (summary_.leftForMenu) {
        mainMenuManager* menu = engine_.FindObjectOfType<mainMenuManager>();
        const PlayerDataManager* p = PlayerDataManager::Instance(engine_);
        const bool pending =
            p && (p->GetCashToBeAdded() != 0 || p->GetExperienceToBeAdded() != 0 || p->GetLettersToBeAdded() != 0);
        say(engine_.time().timeAsDouble() - start_,
            "left for the menu: " + menu->screens().currentScreenName() + " opened, the level's rewards " +
                (pending ? "kept pending (the home screen credits none)" : "credited"));
    }
    return summary_.leftForMenu;
}

PlaySummary PlayLevel(Engine& engine, const PlayOptions& options) {
    LevelRun run(engine, options);
    run.start();
    while (run.frame()) {
    }
    PlaySummary s = run.finish();
    if (options.leaveForMenu && s.finished) {
        s.leftForMenu = run.leaveForMenu();
        // Reported, not a failure of the run: the summary's figures stand.
        if (!s.leftForMenu && options.progress) options.progress("the menu was not reached after the summary");
    }
    return s;
}

}  // namespace trovanix::bot
