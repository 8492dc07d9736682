/*
 * Turns the state of the running level into the challenge lines the player sees, and into the cash
 * and progress that a completed challenge leaves behind. Small readers gather ids, limits,
 * amounts, stored progress and the current run through the owning UIManager into plain values; the
 * rule functions judge those values, and the fill methods write the outcome to labels and icons.
 * The start popup has to be filled first, because that is when the amounts are scaled for the
 * level. During play CollectLetters settles the letters challenge at the fourth letter, while
 * UpdateChallenges settles time, extreme and crashes at the summary. Both read the stored progress
 * before raising it, since that progress decides whether a step still pays.
 */
#include "session/ChallengeScreens.h"

#include <algorithm>

#include "core/LevelIds.h"
#include "core/TextFormat.h"
#include "level/LevelManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"

namespace trovanix {

namespace {

// Accepts null, so a container that the scene leaves unwired is skipped.
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void ChallengeScreens::ChallengeLineWidgets::describeFields(FieldTable<ChallengeLineWidgets>& t) {
    t.add("label", &ChallengeLineWidgets::label);
    t.add("icon", &ChallengeLineWidgets::icon);
}

// ---- The run and the level as the rules see them ---------------------------------------------

ChallengeIds ChallengeScreens::currentChallengeIds() const {
    // Winter is tested before the profile, so a winter level has its ids even when there is no
    // profile. The profile's four ids are positional and must stay in the member order of
    // ChallengeIds.
    if (ui_.flow().isWinterLevel()) return kWinterChallengeIds;
    if (!ui_.profile()) return {};
    return {ui_.profile()->_level_challegne_1, ui_.profile()->_level_challegne_2, ui_.profile()->_level_challegne_3,
            ui_.profile()->_level_challegne_4};
}

// Without a level manager the limits are value-initialised, so callers can use the result without
// a check of their own.
ChallengeLimits ChallengeScreens::currentChallengeLimits() const {
    if (!ui_.flow().levelManager()) return {};
    return {ui_.flow().levelManager()->_forkCollectTimeHardChallenge,
            ui_.flow().levelManager()->_finishInTimeEasyChallenge,
            ui_.flow().levelManager()->_finishInTimeHardChallenge};
}

// The values are positional and do not follow the numbers in the field names: NormalChallenge3
// (hard letters) comes second, before NormalChallenge1 (time) and NormalChallenge2 (poster).
// SetRewardsBasedOnCurrentLevel writes them back by member name, so a changed order here would mix
// up the amounts there.
ChallengeCash ChallengeScreens::currentChallengeCash() const {
    return {_cashReward_EasyChallenge,  _cashReward_NormalChallenge3, _cashReward_NormalChallenge1,
            _cashReward_NormalChallenge2, _cashReward_HardChallenge1,  _cashReward_HardChallenge2,
            _cashReward_ExtremeChallenge};
}

// Reads the profile anew on each call, so a record taken before an Unlock call does not show what
// that call stored. The last value is the level's own progress, not that of a challenge.
ChallengeRecord ChallengeScreens::currentChallengeRecord() const {
    if (!ui_.profile()) return {};
    const int level = ui_.profile()->LevelId();
    return {ui_.profile()->GetChallenge_1_Progress(level), ui_.profile()->GetChallenge_2_Progress(level),
            ui_.profile()->GetChallenge_3_Progress(level), ui_.profile()->GetChallenge_4_Progress(level),
            ui_.profile()->GetLevelProgress(level)};
}

// A snapshot for the rule functions. The timer is the level time at the moment of the call, while
// the letters' time was fixed when the fourth letter was collected, so the letters challenge gives
// the same answer later in the level.
ChallengeRun ChallengeScreens::currentChallengeRun() const {
    ChallengeRun run;
    run.difficulty = ui_.flow().difficulty();
    run.allLettersCollected = _forkCollected;
    run.allLettersCollectTime = _allLettersCollectTime;
    run.timer = ui_.flow().levelTime();
    run.crashes = ui_.flow().crashes();
    run.limits = currentChallengeLimits();
    return run;
}

// Each flag counts as 0 or 1, so the result runs from 0 to 4 and a letter picked up twice counts
// once.
int ChallengeScreens::lettersCollected() const {
    return int(_fCollected) + int(_oCollected) + int(_rCollected) + int(_kCollected);
}

bool ChallengeScreens::CheckIfChallengeCompleted(int challengeID, bool hard) const {
    return CheckChallengeCompleted(challengeID, hard, currentChallengeRun());
}

void ChallengeScreens::SetRewardsBasedOnCurrentLevel() {
    // The amounts are scaled in place, so a popup filled again must not scale them again.
    if (_cashRewardsSetForLevel) return;
    // clearLetters leaves this flag set, so a restart on the same object keeps the scaled amounts
    // and does not multiply them a second time.
    _cashRewardsSetForLevel = true;
    const ChallengeCash c = WithLevelMultiplier(currentChallengeCash(), ui_.profile() ? ui_.profile()->LevelId() : 0);
    _cashReward_EasyChallenge = c.letters;
    _cashReward_NormalChallenge3 = c.hardLetters;
    _cashReward_NormalChallenge1 = c.time;
    _cashReward_NormalChallenge2 = c.poster;
    _cashReward_HardChallenge1 = c.hardTime;
    _cashReward_HardChallenge2 = c.crashes;
    _cashReward_ExtremeChallenge = c.extreme;
}

// ---- Texts -----------------------------------------------------------------------------------

std::string ChallengeScreens::challengeName(const std::vector<std::string>& keys, int id) const {
    // An id outside the list gives an empty name, so a scene may wire fewer keys than there are
    // ids.
    if (id < 0 || static_cast<std::size_t>(id) >= keys.size()) return {};
    return Localization::of(engine()).Get(keys[static_cast<std::size_t>(id)]);
}

std::string ChallengeScreens::challengeIcon(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= w_._challengeIconSprites.size()) return {};
    return w_._challengeIconSprites[static_cast<std::size_t>(id)];
}

// One id selects from both name lists: ids.time picks the easy name for the time line and the hard
// name for the hard time line. The poster, crashes and extreme texts have fixed keys and ignore
// the ids.
ChallengeTexts ChallengeScreens::challengeTexts() const {
    const Localization& loc = Localization::of(engine());
    const ChallengeIds ids = currentChallengeIds();
    ChallengeTexts t;
    t.lettersName = challengeName(w_._challengeEasyNames, ids.letters);
    t.timeName = challengeName(w_._challengeEasyNames, ids.time);
    t.hardLettersName = challengeName(w_._challengeHardNames, ids.letters);
    t.hardTimeName = challengeName(w_._challengeHardNames, ids.time);
    t.posterName = loc.Get("ChallengeNameLabel_Poster");
    t.crashesName = loc.Get("UI_FinishWithMaximumOneCrash");
    t.extremeFormat = loc.Get("UI_ExtremeChallenge");
    t.locked = loc.Get("LockedLabel");
    return t;
}

// ---- Lines on the three screens --------------------------------------------------------------

void ChallengeScreens::fillChallengeLines(const std::vector<ChallengeLineWidgets>& lines, const ChallengeLine* order,
                                   bool resetColours, bool lockedIconOnSecondChild) {
    // Everything the lines depend on is read once here, before the loop, so all lines of a screen
    // are judged against the same record and amounts.
    const Difficulty d = ui_.flow().difficulty();
    const ChallengeRecord record = currentChallengeRecord();
    const ChallengeTexts texts = challengeTexts();
    const ChallengeLimits limits = currentChallengeLimits();
    const ChallengeCash cash = currentChallengeCash();
    const ChallengeIds ids = currentChallengeIds();
    // Bounds the loop by the wired lines as well as the order table: four wired lines fill only
    // the first four entries. The order arrives as a bare pointer without a length, so any table
    // passed in needs at least as many entries as kSummaryLineOrder.
    const std::size_t n = std::min<std::size_t>(lines.size(), kSummaryLineOrder.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ChallengeLine line = order[i];
        const ChallengeLineWidgets& w = lines[i];
        const LineState state = ChallengeLineState(line, d, record);
        if (w.label) {
            w.label->SetText(DisplayedLineText(line, state, texts, limits, cash));
            // A completed line always takes the completed colour, and a locked one always takes
            // the not-completed colour. A line that is neither keeps the colour it already has
            // unless resetColours is set, which the summary asks for and the start popup and pause
            // do not.
            if (state == LineState::Completed)
                w.label->color = ui_.flow().widgets()._challengesCompletedColor;
            else if (resetColours || state == LineState::Locked)
                w.label->color = w_._challengesNotCompletedColor;
        }
        if (!w.icon) continue;
        if (state == LineState::Locked) {
            w.icon->spriteName = w_._lockedChallengeSprite;
            // Some lines carry another sprite on the second child of the icon's parent, and it
            // gets the locked picture too. The pause summary asks for this on winter levels. A
            // parent with fewer than two children, or a second child without a Sprite, is passed
            // over.
            if (lockedIconOnSecondChild) {
                GameObject* parent = w.icon->gameObject().parent();
                if (parent && parent->children().size() > 1)
                    if (auto* second = parent->children()[1]->GetComponent<Sprite>())
                        second->spriteName = w_._lockedChallengeSprite;
            }
        } else {
            // The letters id is the starting value and stands for every line not named below, the
            // hard letters line among them. Time and hard time share one id and so one icon.
            int id = ids.letters;
            if (line == ChallengeLine::Time || line == ChallengeLine::HardTime) id = ids.time;
            if (line == ChallengeLine::Crashes) id = ids.crashes;
            if (line == ChallengeLine::Poster) id = ids.poster;
            const std::string icon = challengeIcon(id);
            // An id without an icon leaves the sprite as it was instead of blanking it.
            if (!icon.empty()) w.icon->spriteName = icon;
        }
    }
}

// Sets the label alone; the icon of the extreme line is left as the scene has it. Whether the line
// is struck through depends on the stored record, not on the current run, so a completion that is
// not yet recorded shows as open.
void ChallengeScreens::fillExtremeLine(const ChallengeLineWidgets& w) {
    if (!w.label) return;
    const std::string text = ExtremeLineText(challengeTexts(), currentChallengeLimits(), currentChallengeCash());
    if (ExtremeRecorded(currentChallengeRecord())) {
        w.label->SetText(strikeThrough(text));
        w.label->color = ui_.flow().widgets()._challengesCompletedColor;
    } else {
        w.label->SetText(text);
        w.label->color = w_._challengesNotCompletedColor;
    }
}

void ChallengeScreens::SetChallengesToDifficulty() {
    const Difficulty d = ui_.flow().difficulty();
    fillChallengeLines(w_._challengesOnStart, kStartAndPauseLineOrder.data(), false, false);
    // A group that cannot be earned at this difficulty has its header put in the completed colour.
    // Nothing here sets the header back, so it relies on starting out in its scene colour.
    if (w_._hardChall && HardGroupUnavailable(d)) w_._hardChall->color = ui_.flow().widgets()._challengesCompletedColor;
    if (w_._normalChall && NormalGroupUnavailable(d))
        w_._normalChall->color = ui_.flow().widgets()._challengesCompletedColor;
}

void ChallengeScreens::SetChallengesToDifficultyOnPause() {
    const Difficulty d = ui_.flow().difficulty();
    // On winter levels the locked picture also goes to the second child beside each icon.
    fillChallengeLines(w_._challengesOnPause, kStartAndPauseLineOrder.data(), false, ui_.flow().isWinterLevel());
    if (w_._hardChallengesOnPause && HardGroupUnavailable(d))
        w_._hardChallengesOnPause->color = ui_.flow().widgets()._challengesCompletedColor;
    if (w_._normalChallengesOnPause && NormalGroupUnavailable(d))
        w_._normalChallengesOnPause->color = ui_.flow().widgets()._challengesCompletedColor;
}

namespace {
std::string levelName(Engine& engine, int levelId, bool winter) {
    const Localization& loc = Localization::of(engine);
    // The special level number counts from zero and is shown from one: number 4 reads as 5. An id
    // without a special number falls back to 0 and reads as 1. Ordinary levels show their id
    // unchanged.
    if (winter)
        return loc.Get("SantasWorkshopLabel") + " " +
               withValue(loc.Get("LevelLabel"), std::to_string(SpecialLevelNumber(levelId).value_or(0) + 1));
    return withValue(loc.Get("LevelLabel"), std::to_string(levelId));
}
}  // namespace

void ChallengeScreens::UpdateLevelStartPopup() {
    if (ui_.flow().isTrainingLevel()) return;
    // Must come before the lines are filled, because their texts contain the amounts. A training
    // level has already returned above, so its amounts stay unscaled.
    SetRewardsBasedOnCurrentLevel();
    const std::string name =
        levelName(engine(), ui_.profile() ? ui_.profile()->LevelId() : 0, ui_.flow().isWinterLevel());
    if (w_._levelNameOnStart) w_._levelNameOnStart->SetText(name);
    if (w_._levelNameOnStartExtreme) w_._levelNameOnStartExtreme->SetText(name);
    SetChallengesToDifficulty();
    fillExtremeLine(w_._extremeChallengeOnStart);
}

void ChallengeScreens::UpdatePauseSummary() {
    const char* modeKey = nullptr;
    // The first match wins, so a tutorial scene that also counts as a training level is titled as
    // a tutorial.
    if (ui_.flow().isTutorialScene()) modeKey = "TutorialLabel";
    else if (ui_.flow().isRodeoLevel()) modeKey = "ForkliftRodeoGameMode";
    else if (ui_.flow().isTrainingLevel()) modeKey = "TrainingLabel";
    else if (ui_.flow().isSandboxLevel()) modeKey = "SandboxMode";
    else if (ui_.flow().isSurvivalLevel()) modeKey = "UI_PalletPressure";
    else if (ui_.flow().isRandomLevel()) modeKey = "RandomDeliveryMode";
    if (modeKey) {
        // A mode without level challenges: only its title.
        if (w_._levelNameOnPause) w_._levelNameOnPause->SetKey(modeKey);
        show(w_._challengesContainerOnPause, false);
        show(w_._zenContainerOnPause, false);
        show(w_._extremeContainerOnPause, false);
        return;
    }

    const Difficulty d = ui_.flow().difficulty();
    const std::string name =
        levelName(engine(), ui_.profile() ? ui_.profile()->LevelId() : 0, ui_.flow().isWinterLevel());
    if (w_._difficultyLabelOnPause) {
        w_._difficultyLabelOnPause->SetKey(std::string(DifficultyLabelKey(d)));
        switch (d) {
            case Difficulty::Normal: w_._difficultyLabelOnPause->color = ui_.flow().widgets()._normalColor; break;
            case Difficulty::Hard: w_._difficultyLabelOnPause->color = ui_.flow().widgets()._hardColor; break;
            case Difficulty::Easy: w_._difficultyLabelOnPause->color = ui_.flow().widgets()._easyColor; break;
            case Difficulty::Zen: w_._difficultyLabelOnPause->color = ui_.flow().widgets()._zencolor; break;
            case Difficulty::Extreme: w_._difficultyLabelOnPause->color = ui_.flow().widgets()._extremeColor; break;
        }
    }
    // Exactly one of the three containers ends up visible: Zen, Extreme, or the challenge lines
    // for the remaining difficulties.
    show(w_._zenContainerOnPause, d == Difficulty::Zen);
    show(w_._extremeContainerOnPause, d == Difficulty::Extreme);
    show(w_._challengesContainerOnPause, d != Difficulty::Zen && d != Difficulty::Extreme);
    // Zen shows just the level name, so it returns before any challenge line is filled.
    if (d == Difficulty::Zen) {
        if (w_._levelNameOnPause) w_._levelNameOnPause->SetText(name);
        return;
    }
    // The Extreme container has a name label of its own; the other difficulties use the common one
    // and fill the challenge lines as well.
    if (d == Difficulty::Extreme) {
        if (w_._extremeLevelNameOnPause) w_._extremeLevelNameOnPause->SetText(name);
    } else {
        if (w_._levelNameOnPause) w_._levelNameOnPause->SetText(name);
        SetChallengesToDifficultyOnPause();
    }
    fillExtremeLine(w_._extremeChallengeOnPause);
}

// ---- Recording ---------------------------------------------------------------------------------

void ChallengeScreens::payChallenge(float cash) {
    // The cash is the middle of the three reward arguments; the other two stay zero. The tally
    // below grows even without a profile, so cashEarned covers every payment made through here.
    if (ui_.profile()) ui_.profile()->SetRewardsToBeAdded(0, cash, 0);
    _cashEarnedForChallenges += cash;
}

void ChallengeScreens::UpdateChallenges() {
    // Filled before the profile check so that the line has its text even when there is no profile
    // to record into.
    fillExtremeLine(w_._extremeChallengeOnSummary);
    if (!ui_.profile()) return;
    const int level = ui_.profile()->LevelId();
    const ChallengeIds ids = currentChallengeIds();
    const bool winter = ui_.flow().isWinterLevel();
    const ChallengeTexts texts = challengeTexts();
    const ChallengeLimits limits = currentChallengeLimits();
    const ChallengeCash cash = currentChallengeCash();
    const std::string completed = Localization::of(engine()).Get("CompletedLabel");
    const std::string timeIcon = challengeIcon(ids.time);

    // Letters were paid when the fourth letter was collected; here they are only recorded.
    if (CheckIfChallengeCompleted(ids.letters, false)) ui_.profile()->UnlockChallenge1(level, 1);
    if (CheckIfChallengeCompleted(ids.letters, true)) ui_.profile()->UnlockChallenge1(level, 2);

    if (CheckIfChallengeCompleted(ids.time, false)) {
        // Progress is read before the unlock below raises it, so a step recorded earlier brings
        // neither banner nor cash. On winter levels this step is recorded without banner or cash.
        if (ui_.profile()->GetChallenge_2_Progress(level) == 0 && !winter) {
            ui_.banners().Show(ChallengeLineText(ChallengeLine::Time, texts, limits, cash), timeIcon,
                                        completed, false);
            payChallenge(cash.time);
        }
        ui_.profile()->UnlockChallenge2(level, 1);
    }
    if (CheckIfChallengeCompleted(ids.time, true)) {
        // Accepts progress 0 and 1, so one fast run can earn both time steps: with the default
        // amounts 1000 + 1500 = 2500 before the level multiplier. Unlike the easier step, this one
        // pays on winter levels too.
        if (ui_.profile()->GetChallenge_2_Progress(level) <= 1) {
            ui_.banners().Show(ChallengeLineText(ChallengeLine::HardTime, texts, limits, cash), timeIcon,
                                        completed, true);
            payChallenge(cash.hardTime);
        }
        ui_.profile()->UnlockChallenge2(level, 2);
    }
    if (CheckIfChallengeCompleted(kExtremeChallengeId, true)) {
        // The gate is the level's progress, not a challenge's, so this has to run before that
        // progress is raised above 3; otherwise the extreme cash is not paid.
        if (ui_.profile()->GetLevelProgress(level) <= 3) {
            const std::string text = ExtremeLineText(texts, limits, cash);
            ui_.banners().Show(text, timeIcon, completed, true);
            payChallenge(cash.extreme);
            // The line was filled at the top from the older record, so it is struck through here
            // by hand.
            if (w_._extremeChallengeOnSummary.label) {
                w_._extremeChallengeOnSummary.label->SetText(strikeThrough(text));
                w_._extremeChallengeOnSummary.label->color = ui_.flow().widgets()._challengesCompletedColor;
            }
        }
        // An extreme completion also records the second step of the time challenge.
        ui_.profile()->UnlockChallenge2(level, 2);
    }
    if (CheckIfChallengeCompleted(ids.crashes, false)) {
        if (ui_.profile()->GetChallenge_3_Progress(level) == 0 && !winter) {
            ui_.banners().Show(ChallengeLineText(ChallengeLine::Crashes, texts, limits, cash),
                                        challengeIcon(ids.crashes), completed, false);
            payChallenge(cash.crashes);
        }
        ui_.profile()->UnlockChallenge3(level, 1);
    }
    // One save covers all the unlocks above.
    ui_.profile()->SaveUserData();
    // Comes after the unlocks because the lines read the record again, and so show what this run
    // has just completed.
    fillChallengeLines(w_._challengesOnSummary, kSummaryLineOrder.data(), true, false);
}

void ChallengeScreens::CollectLetters(const std::string& letter) {
    const bool winter = ui_.flow().isWinterLevel();
    std::string shown = letter;
    // Only the displayed letter changes on winter levels. The flags, the small labels and the
    // callers keep using F, O, R and K, so "O" shows M and still sets the O flag.
    if (winter) {
        if (letter == "F") shown = "X";
        else if (letter == "O") shown = "M";
        else if (letter == "R") shown = "A";
        else if (letter == "K") shown = "S";
    }
    if (w_._collectLetterLabel) {
        w_._collectLetterLabel->SetText(shown);
        if (winter) w_._collectLetterLabel->color = ui_.flow().widgets()._specialLettersCollectedColor;
        if (auto* tween = w_._collectLetterLabel->gameObject().GetComponent<TweenPosition>()) {
            tween->ResetToBeginning();
            tween->PlayForward();
        }
    }
    Label* small = nullptr;
    bool* flag = nullptr;
    if (letter == "F") small = ui_.flow().widgets()._F, flag = &_fCollected;
    else if (letter == "O") small = ui_.flow().widgets()._O, flag = &_oCollected;
    else if (letter == "R") small = ui_.flow().widgets()._R, flag = &_rCollected;
    else if (letter == "K") small = ui_.flow().widgets()._K, flag = &_kCollected;
    // Any other string has been shown on the big label by now, but it collects nothing.
    if (!flag) return;
    if (small) {
        Color c =
            winter ? ui_.flow().widgets()._specialLettersCollectedColor : ui_.flow().widgets()._lettersCollectedColor;
        // Forces the letter opaque, whatever alpha the configured colour has.
        c.a = 1;
        small->color = c;
    }
    *flag = true;
    // The set completes once; a letter met again later changes nothing.
    if (lettersCollected() < 4 || _forkCollected) return;
    // The time and the flag are both set before the checks below, because those checks build a new
    // run from them. With the old values the letters challenge would be judged as unfinished.
    _allLettersCollectTime = ui_.flow().levelTime();
    _forkCollected = true;
    engine().log().info("fork collected full");

    if (ui_.profile()) {
        const int level = ui_.profile()->LevelId();
        const ChallengeIds ids = currentChallengeIds();
        // Training levels and tutorial scenes still show the banner and record the challenge, but
        // pay nothing.
        const bool pays = !ui_.flow().isTrainingLevel() && !ui_.flow().isTutorialScene();
        // The banner's name comes from entry 3 of the name lists on winter levels and entry 0
        // elsewhere, while the completion check uses ids.letters. A list too short for the entry
        // gives an empty name.
        const int nameIndex = winter ? 3 : 0;
        const std::string completed = Localization::of(engine()).Get("CompletedLabel");
        const std::string icon = challengeIcon(0);
        if (CheckIfChallengeCompleted(ids.letters, false)) {
            if (ui_.profile()->GetChallenge_1_Progress(level) == 0) {
                ui_.banners().Show(challengeName(w_._challengeEasyNames, nameIndex), icon, completed, false);
                if (pays) payChallenge(_cashReward_EasyChallenge);
            }
            ui_.profile()->UnlockChallenge1(level, 1);
            ui_.profile()->SaveUserData();
        }
        if (CheckIfChallengeCompleted(ids.letters, true)) {
            // Both steps can be earned by the same pick-up: from progress 0 with the default
            // amounts, 300 + 800 = 1100 before the multiplier. The easy banner is requested first,
            // so the hard one waits behind it.
            if (ui_.profile()->GetChallenge_1_Progress(level) <= 1) {
                // The hard name has a place for a value, filled with the time limit for collecting
                // all four letters.
                ui_.banners().Show(withValue(challengeName(w_._challengeHardNames, nameIndex),
                                             formatTimerSeconds(currentChallengeLimits().forkCollectTimeHard)),
                                            icon, completed, true);
                if (pays) payChallenge(_cashReward_NormalChallenge3);
            }
            ui_.profile()->UnlockChallenge1(level, 2);
            ui_.profile()->SaveUserData();
        }
    }
    // Stands outside the profile check, so on this training level the finish location appears once
    // the set is complete, with or without a profile.
    if (ui_.flow().levelManager() && ui_.flow().levelManager()->_thisIsChallengesTrainingFork)
        ui_.flow().levelManager()->ShowFinishLocation();
}

// ---- Scene fields and handlers -------------------------------------------------------------------

void ChallengeScreens::Widgets::describeFields(FieldTable<Widgets>& fields) {
    // The strings are the names the scene is wired by. Renaming a member is harmless as long as
    // its string stays the same.
    fields.add("_challengeEasyNames", &Widgets::_challengeEasyNames);
    fields.add("_challengeHardNames", &Widgets::_challengeHardNames);
    fields.add("_challengeIconSprites", &Widgets::_challengeIconSprites);
    fields.add("_lockedChallengeSprite", &Widgets::_lockedChallengeSprite);
    fields.add("_challengesNotCompletedColor", &Widgets::_challengesNotCompletedColor);
    fields.add("_levelNameOnStart", &Widgets::_levelNameOnStart);
    fields.add("_levelNameOnStartExtreme", &Widgets::_levelNameOnStartExtreme);
    fields.add("_challengesOnStart", &Widgets::_challengesOnStart);
    fields.add("_extremeChallengeOnStart", &Widgets::_extremeChallengeOnStart);
    fields.add("_normalChall", &Widgets::_normalChall);
    fields.add("_hardChall", &Widgets::_hardChall);
    fields.add("_levelNameOnPause", &Widgets::_levelNameOnPause);
    fields.add("_extremeLevelNameOnPause", &Widgets::_extremeLevelNameOnPause);
    fields.add("_difficultyLabelOnPause", &Widgets::_difficultyLabelOnPause);
    fields.add("_challengesContainerOnPause", &Widgets::_challengesContainerOnPause);
    fields.add("_zenContainerOnPause", &Widgets::_zenContainerOnPause);
    fields.add("_extremeContainerOnPause", &Widgets::_extremeContainerOnPause);
    fields.add("_challengesOnPause", &Widgets::_challengesOnPause);
    fields.add("_extremeChallengeOnPause", &Widgets::_extremeChallengeOnPause);
    fields.add("_normalChallengesOnPause", &Widgets::_normalChallengesOnPause);
    fields.add("_hardChallengesOnPause", &Widgets::_hardChallengesOnPause);
    fields.add("_challengesOnSummary", &Widgets::_challengesOnSummary);
    fields.add("_extremeChallengeOnSummary", &Widgets::_extremeChallengeOnSummary);
    fields.add("_collectLetterLabel", &Widgets::_collectLetterLabel);
}

void ChallengeScreens::describeFields(FieldTable<ChallengeScreens>& fields) {
    fields.add("_cashReward_EasyChallenge", &ChallengeScreens::_cashReward_EasyChallenge);
    fields.add("_cashReward_NormalChallenge1", &ChallengeScreens::_cashReward_NormalChallenge1);
    fields.add("_cashReward_NormalChallenge2", &ChallengeScreens::_cashReward_NormalChallenge2);
    fields.add("_cashReward_NormalChallenge3", &ChallengeScreens::_cashReward_NormalChallenge3);
    fields.add("_cashReward_HardChallenge1", &ChallengeScreens::_cashReward_HardChallenge1);
    fields.add("_cashReward_HardChallenge2", &ChallengeScreens::_cashReward_HardChallenge2);
    fields.add("_cashReward_ExtremeChallenge", &ChallengeScreens::_cashReward_ExtremeChallenge);
    // Brings the widgets' names into this part's own table, so a new widget needs an entry only in
    // Widgets::describeFields.
    includePartFields(fields, &ChallengeScreens::w_);
}

void ChallengeScreens::describeHandlers(PartHandlerTable<ChallengeScreens>& handlers) {
    // Registered by text so that it can be called by name; the string has to stay even if the
    // method is renamed.
    handlers.add("UpdatePauseSummary", &ChallengeScreens::UpdatePauseSummary);
}

Engine& ChallengeScreens::engine() const { return ui_.engine(); }

std::string ChallengeScreens::easyChallengeName(int id) const { return challengeName(w_._challengeEasyNames, id); }

// Expects the upper-case letters F, O, R and K on winter levels too, not the ones displayed there.
// Any other character gives false.
bool ChallengeScreens::letterCollected(char letter) const {
    switch (letter) {
        case 'F': return _fCollected;
        case 'O': return _oCollected;
        case 'R': return _rCollected;
        case 'K': return _kCollected;
        default: return false;
    }
}

// Lets the set be completed again after a restart. The collect time keeps its old value until
// then, so it means something only while allLettersCollected is true. The cash tally and the
// scaled amounts are not touched.
void ChallengeScreens::clearLetters() {
    _fCollected = _oCollected = _rCollected = _kCollected = false;
    _forkCollected = false;
}

}  // namespace trovanix
