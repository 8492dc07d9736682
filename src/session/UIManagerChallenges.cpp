// Difficulty and level challenges of the in-level controller: the conditions on the running level,
// the cash they pay on this level, the lines of the start popup, the pause summary and the level
// summary, and recording the challenges (at the fourth letter and at the summary).

#include <algorithm>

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

// Turns the running level's state, its limits and the saved profile into challenge lines, banners
// and cash. Small getters gather ids, limits, amounts, record and run into plain values for the
// rule functions, and the fill methods draw the results on the start, pause and summary screens.
// UpdateLevelStartPopup has to run before a payment, because it scales the cash fields to the
// level. CollectLetters pays and records the letters once the set is full; UpdateChallenges later
// settles time, crashes and the extreme challenge. Both compare the stored progress before raising
// it, so that a repeat does not pay again.
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

constexpr int kWinterLevelBase = 119;  // winter level k + 1 is id 120 + k

}  // namespace

void UIManager::ChallengeLineWidgets::describeFields(FieldTable<ChallengeLineWidgets>& t) {
    t.add("label", &ChallengeLineWidgets::label);
    t.add("icon", &ChallengeLineWidgets::icon);
}

// ---- The run and the level as the rules see them ---------------------------------------------

ChallengeIds UIManager::currentChallengeIds() const {
    // Tested before the profile, so a winter level has its fixed ids even when no profile was
    // found.
    if (_flow.isWinterLevel()) return kWinterChallengeIds;
    if (!_pdM) return {};
    return {_pdM->_level_challegne_1, _pdM->_level_challegne_2, _pdM->_level_challegne_3, _pdM->_level_challegne_4};
}

// Without a level manager the limits are value-initialised rather than read, so the text and rule
// functions still get a usable struct.
ChallengeLimits UIManager::currentChallengeLimits() const {
    if (!_flow.levelManager()) return {};
    return {_flow.levelManager()->_forkCollectTimeHardChallenge, _flow.levelManager()->_finishInTimeEasyChallenge, _flow.levelManager()->_finishInTimeHardChallenge};
}

// The order is positional and has to match the fields that SetRewardsBasedOnCurrentLevel writes
// back: letters, hard letters, time, poster, hard time, crashes, extreme. That is why
// NormalChallenge3 stands second; swapping two entries would pay one challenge's amount for
// another. The values are the current fields, so they are unscaled until the start popup has been
// filled.
ChallengeCash UIManager::currentChallengeCash() const {
    return {_cashReward_EasyChallenge,  _cashReward_NormalChallenge3, _cashReward_NormalChallenge1,
            _cashReward_NormalChallenge2, _cashReward_HardChallenge1,  _cashReward_HardChallenge2,
            _cashReward_ExtremeChallenge};
}

// Read afresh from the profile on each call, so a fill that follows an unlock works from the new
// progress. The last value is the progress of the level itself, not of a challenge.
ChallengeRecord UIManager::currentChallengeRecord() const {
    if (!_pdM) return {};
    const int level = _pdM->LevelId();
    return {_pdM->GetChallenge_1_Progress(level), _pdM->GetChallenge_2_Progress(level),
            _pdM->GetChallenge_3_Progress(level), _pdM->GetChallenge_4_Progress(level), _pdM->GetLevelProgress(level)};
}

// A snapshot by value: the rules see the run as it stands at this call. CollectLetters therefore
// has to set the letter time and flag before it checks a challenge.
ChallengeRun UIManager::currentChallengeRun() const {
    ChallengeRun run;
    run.difficulty = _flow.difficulty();
    run.allLettersCollected = _forkCollected;
    run.allLettersCollectTime = _allLettersCollectTime;
    run.timer = _flow.levelTime();
    run.crashes = _flow.crashes();
    run.limits = currentChallengeLimits();
    return run;
}

// Each flag counts as 0 or 1, so the result runs from 0 to 4 and a letter picked up twice still
// counts once.
int UIManager::lettersCollected() const {
    return int(_fCollected) + int(_oCollected) + int(_rCollected) + int(_kCollected);
}

// Builds a new run for each check, so two checks in a row may see a different timer if the level
// is still running.
bool UIManager::CheckIfChallengeCompleted(int challengeID, bool hard) const {
    return CheckChallengeCompleted(challengeID, hard, currentChallengeRun());
}

void UIManager::SetRewardsBasedOnCurrentLevel() {
    // The amounts are scaled in place, so a popup filled again must not scale them again.
    if (_cashRewardsSetForLevel) return;
    // Set before the scaling and not cleared here. If the multiplier were 2, a reward of 100 would
    // become 200; a second pass would start from that 200 and make it 400.
    _cashRewardsSetForLevel = true;
    // Without a profile the level id passed is 0.
    const ChallengeCash c = WithLevelMultiplier(currentChallengeCash(), _pdM ? _pdM->LevelId() : 0);
    _cashReward_EasyChallenge = c.letters;
    _cashReward_NormalChallenge3 = c.hardLetters;
    _cashReward_NormalChallenge1 = c.time;
    _cashReward_NormalChallenge2 = c.poster;
    _cashReward_HardChallenge1 = c.hardTime;
    _cashReward_HardChallenge2 = c.crashes;
    _cashReward_ExtremeChallenge = c.extreme;
}

// ---- Texts -----------------------------------------------------------------------------------

std::string UIManager::challengeName(const std::vector<std::string>& keys, int id) const {
    // An id outside the list gives an empty text instead of an out-of-range read: with four keys,
    // id 3 is the last valid one and id 4 returns empty. The sign is tested first because the cast
    // would turn -1 into a huge index.
    if (id < 0 || static_cast<std::size_t>(id) >= keys.size()) return {};
    return Localization::of(engine()).Get(keys[static_cast<std::size_t>(id)]);
}

// An empty result means there is no icon for the id; fillChallengeLines then leaves the sprite as
// it is.
std::string UIManager::challengeIcon(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= _challengeIconSprites.size()) return {};
    return _challengeIconSprites[static_cast<std::size_t>(id)];
}

// Letters and time use one id for both the easy and the hard list, so the two lists must keep the
// same challenge at the same index. Poster and crashes have fixed keys and need no index.
ChallengeTexts UIManager::challengeTexts() const {
    const Localization& loc = Localization::of(engine());
    const ChallengeIds ids = currentChallengeIds();
    ChallengeTexts t;
    t.lettersName = challengeName(_challengeEasyNames, ids.letters);
    t.timeName = challengeName(_challengeEasyNames, ids.time);
    t.hardLettersName = challengeName(_challengeHardNames, ids.letters);
    t.hardTimeName = challengeName(_challengeHardNames, ids.time);
    t.posterName = loc.Get("ChallengeNameLabel_Poster");
    t.crashesName = loc.Get("UI_FinishWithMaximumOneCrash");
    t.extremeFormat = loc.Get("UI_ExtremeChallenge");
    t.locked = loc.Get("LockedLabel");
    return t;
}

// ---- Lines on the three screens --------------------------------------------------------------

void UIManager::fillChallengeLines(const std::vector<ChallengeLineWidgets>& lines, const ChallengeLine* order,
                                   bool resetColours, bool lockedIconOnSecondChild) {
    const Difficulty d = _flow.difficulty();
    const ChallengeRecord record = currentChallengeRecord();
    const ChallengeTexts texts = challengeTexts();
    const ChallengeLimits limits = currentChallengeLimits();
    const ChallengeCash cash = currentChallengeCash();
    const ChallengeIds ids = currentChallengeIds();
    // The order arrives as a bare pointer without a length, so it must hold at least this many
    // entries. Surplus widgets in the scene list are left untouched.
    const std::size_t n = std::min<std::size_t>(lines.size(), kSummaryLineOrder.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ChallengeLine line = order[i];
        const ChallengeLineWidgets& w = lines[i];
        const LineState state = ChallengeLineState(line, d, record);
        if (w.label) {
            w.label->SetText(DisplayedLineText(line, state, texts, limits, cash));
            // A completed line takes the completed colour and a locked one the not-completed
            // colour. An open line is recoloured only when the caller asks; otherwise it keeps the
            // colour its label already has.
            if (state == LineState::Completed)
                w.label->color = _flow.widgets()._challengesCompletedColor;
            else if (resetColours || state == LineState::Locked)
                w.label->color = _challengesNotCompletedColor;
        }
        // The label is done by now, so a line without an icon still shows its text.
        if (!w.icon) continue;
        if (state == LineState::Locked) {
            w.icon->spriteName = _lockedChallengeSprite;
            // Some layouts have a further sprite beside the icon, as the second child of the same
            // parent, which must show the lock too. The size test keeps index 1 within the
            // children.
            if (lockedIconOnSecondChild) {
                GameObject* parent = w.icon->gameObject().parent();
                if (parent && parent->children().size() > 1)
                    if (auto* second = parent->children()[1]->GetComponent<Sprite>())
                        second->spriteName = _lockedChallengeSprite;
            }
        } else {
            // Letters is the default, which covers both the normal and the hard letter line; the
            // tests below replace it for the other kinds.
            int id = ids.letters;
            if (line == ChallengeLine::Time || line == ChallengeLine::HardTime) id = ids.time;
            if (line == ChallengeLine::Crashes) id = ids.crashes;
            if (line == ChallengeLine::Poster) id = ids.poster;
            const std::string icon = challengeIcon(id);
            if (!icon.empty()) w.icon->spriteName = icon;
        }
    }
}

// The widgets are const here but only as pointers, so the label they point to can still be
// changed. Text and colour are both set in either case, so a label struck through earlier is
// restored if the record no longer says completed.
void UIManager::fillExtremeLine(const ChallengeLineWidgets& w) {
    if (!w.label) return;
    const std::string text = ExtremeLineText(challengeTexts(), currentChallengeLimits(), currentChallengeCash());
    if (ExtremeRecorded(currentChallengeRecord())) {
        w.label->SetText(strikeThrough(text));
        w.label->color = _flow.widgets()._challengesCompletedColor;
    } else {
        w.label->SetText(text);
        w.label->color = _challengesNotCompletedColor;
    }
}

void UIManager::SetChallengesToDifficulty() {
    const Difficulty d = _flow.difficulty();
    fillChallengeLines(_challengesOnStart, kStartAndPauseLineOrder.data(), false, false);
    // The group heading is greyed into the completed colour only when the difficulty rules the
    // group out; otherwise its colour is not touched.
    if (_hardChall && HardGroupUnavailable(d)) _hardChall->color = _flow.widgets()._challengesCompletedColor;
    if (_normalChall && NormalGroupUnavailable(d)) _normalChall->color = _flow.widgets()._challengesCompletedColor;
}

// Safe to call at each pause, since the lines are rebuilt from the current record: letters
// recorded during this run can already show as completed. Winter levels also ask for the lock on
// the second child sprite.
void UIManager::SetChallengesToDifficultyOnPause() {
    const Difficulty d = _flow.difficulty();
    fillChallengeLines(_challengesOnPause, kStartAndPauseLineOrder.data(), false, _flow.isWinterLevel());
    if (_hardChallengesOnPause && HardGroupUnavailable(d)) _hardChallengesOnPause->color = _flow.widgets()._challengesCompletedColor;
    if (_normalChallengesOnPause && NormalGroupUnavailable(d))
        _normalChallengesOnPause->color = _flow.widgets()._challengesCompletedColor;
}

namespace {
// Winter levels are numbered from 1 within their own set: id 120 gives 120 - 119 = 1 and id 125
// gives 6. Other levels show their id as it is.
std::string levelName(Engine& engine, int levelId, bool winter) {
    const Localization& loc = Localization::of(engine);
    if (winter)
        return loc.Get("SantasWorkshopLabel") + " " + loc.Get("LevelLabel") + " " +
               std::to_string(levelId - kWinterLevelBase);
    return loc.Get("LevelLabel") + " " + std::to_string(levelId);
}
}  // namespace

void UIManager::UpdateLevelStartPopup() {
    if (_flow.isTrainingLevel()) return;
    // Has to come before the lines are filled, because their texts are built with the cash amounts
    // and would otherwise show the unscaled ones.
    SetRewardsBasedOnCurrentLevel();
    const std::string name = levelName(engine(), _pdM ? _pdM->LevelId() : 0, _flow.isWinterLevel());
    // Both name labels are filled whatever the difficulty, so this method need not know which of
    // the two is on view.
    if (_levelNameOnStart) _levelNameOnStart->SetText(name);
    if (_levelNameOnStartExtreme) _levelNameOnStartExtreme->SetText(name);
    SetChallengesToDifficulty();
    fillExtremeLine(_extremeChallengeOnStart);
}

void UIManager::UpdatePauseSummary() {
    const char* modeKey = nullptr;
    // The first match wins, so the order matters when a level fits several tests: a tutorial scene
    // that is also a training level gets the tutorial title.
    if (_flow.isTutorialScene()) modeKey = "TutorialLabel";
    else if (_flow.isRodeoLevel()) modeKey = "ForkliftRodeoGameMode";
    else if (_flow.isTrainingLevel()) modeKey = "TrainingLabel";
    else if (_flow.isSandboxLevel()) modeKey = "SandboxMode";
    else if (_flow.isSurvivalLevel()) modeKey = "UI_PalletPressure";
    else if (_flow.isRandomLevel()) modeKey = "RandomDeliveryMode";
    if (modeKey) {
        // A mode without level challenges: only its title.
        if (_levelNameOnPause) _levelNameOnPause->SetKey(modeKey);
        show(_challengesContainerOnPause, false);
        show(_zenContainerOnPause, false);
        show(_extremeContainerOnPause, false);
        return;
    }

    const Difficulty d = _flow.difficulty();
    const std::string name = levelName(engine(), _pdM ? _pdM->LevelId() : 0, _flow.isWinterLevel());
    if (_difficultyLabelOnPause) {
        _difficultyLabelOnPause->SetKey(std::string(DifficultyLabelKey(d)));
        // The label key comes from the difficulty rules, but the colours are scene fields, so a
        // new difficulty needs its own case here or the label keeps its earlier colour.
        switch (d) {
            case Difficulty::Normal: _difficultyLabelOnPause->color = _flow.widgets()._normalColor; break;
            case Difficulty::Hard: _difficultyLabelOnPause->color = _flow.widgets()._hardColor; break;
            case Difficulty::Easy: _difficultyLabelOnPause->color = _flow.widgets()._easyColor; break;
            case Difficulty::Zen: _difficultyLabelOnPause->color = _flow.widgets()._zencolor; break;
            case Difficulty::Extreme: _difficultyLabelOnPause->color = _flow.widgets()._extremeColor; break;
        }
    }
    // The three conditions exclude each other, so one container is switched on and two are
    // switched off. Hard, for example, hides zen and extreme and shows the challenges.
    show(_zenContainerOnPause, d == Difficulty::Zen);
    show(_extremeContainerOnPause, d == Difficulty::Extreme);
    show(_challengesContainerOnPause, d != Difficulty::Zen && d != Difficulty::Extreme);
    // Zen shows the name alone and leaves before any challenge line is filled.
    if (d == Difficulty::Zen) {
        if (_levelNameOnPause) _levelNameOnPause->SetText(name);
        return;
    }
    // The extreme container has a name label of its own, so the ordinary one is not written.
    if (d == Difficulty::Extreme) {
        if (_extremeLevelNameOnPause) _extremeLevelNameOnPause->SetText(name);
    } else {
        if (_levelNameOnPause) _levelNameOnPause->SetText(name);
        SetChallengesToDifficultyOnPause();
    }
    fillExtremeLine(_extremeChallengeOnPause);
}

// ---- Recording ---------------------------------------------------------------------------------

void UIManager::payChallenge(float cash) {
    // The profile takes the cash as a pending reward, while the sum below gathers what this
    // controller has paid, from the letters during the level as well as from the summary. Callers
    // decide beforehand whether the challenge is still unpaid.
    if (_pdM) _pdM->SetRewardsToBeAdded(0, cash, 0);
    _cashEarnedForChallenges += cash;
}

void UIManager::UpdateChallenges() {
    // Drawn before the profile test so that the line has a text even without a profile. It
    // therefore shows the record from before this run, and a new extreme completion has to redraw
    // it further down.
    fillExtremeLine(_extremeChallengeOnSummary);
    if (!_pdM) return;
    const int level = _pdM->LevelId();
    const ChallengeIds ids = currentChallengeIds();
    const bool winter = _flow.isWinterLevel();
    const ChallengeTexts texts = challengeTexts();
    const ChallengeLimits limits = currentChallengeLimits();
    const ChallengeCash cash = currentChallengeCash();
    const std::string completed = Localization::of(engine()).Get("CompletedLabel");
    const std::string timeIcon = challengeIcon(ids.time);

    // Letters were paid when the fourth letter was collected; here they are only recorded.
    if (CheckIfChallengeCompleted(ids.letters, false)) _pdM->UnlockChallenge1(level, 1);
    // The hard grade is written after the normal one, so a run that earns both ends with 2.
    if (CheckIfChallengeCompleted(ids.letters, true)) _pdM->UnlockChallenge1(level, 2);

    if (CheckIfChallengeCompleted(ids.time, false)) {
        // Progress is read before the unlock below; the other way round, a first completion would
        // look like an old one and go unpaid. Winter levels skip the banner and cash for this
        // grade but still record it.
        if (_pdM->GetChallenge_2_Progress(level) == 0 && !winter) {
            ShowChallengeCompletedPopup(ChallengeLineText(ChallengeLine::Time, texts, limits, cash), timeIcon,
                                        completed, false);
            payChallenge(cash.time);
        }
        _pdM->UnlockChallenge2(level, 1);
    }
    if (CheckIfChallengeCompleted(ids.time, true)) {
        // Accepts 0 and 1, so the hard grade pays on top of the normal one. A first run that
        // passes both checks gets cash.time and then cash.hardTime. Since the normal unlock above
        // also runs when 2 is stored, paying once depends on the profile keeping the higher grade.
        if (_pdM->GetChallenge_2_Progress(level) <= 1) {
            ShowChallengeCompletedPopup(ChallengeLineText(ChallengeLine::HardTime, texts, limits, cash), timeIcon,
                                        completed, true);
            payChallenge(cash.hardTime);
        }
        _pdM->UnlockChallenge2(level, 2);
    }
    if (CheckIfChallengeCompleted(kExtremeChallengeId, true)) {
        // This gate uses the level's own progress, not the time challenge's. The method must run
        // before that progress is raised above 3 for the current run, or the extreme reward is
        // skipped.
        if (_pdM->GetLevelProgress(level) <= 3) {
            const std::string text = ExtremeLineText(texts, limits, cash);
            ShowChallengeCompletedPopup(text, timeIcon, completed, true);
            payChallenge(cash.extreme);
            // The line was filled at the top, before the completion was known, so it is struck
            // through and recoloured by hand.
            if (_extremeChallengeOnSummary.label) {
                _extremeChallengeOnSummary.label->SetText(strikeThrough(text));
                _extremeChallengeOnSummary.label->color = _flow.widgets()._challengesCompletedColor;
            }
        }
        // An extreme completion also counts as the hard time grade. It is recorded after the hard
        // time check, so it cannot block that reward in the same call.
        _pdM->UnlockChallenge2(level, 2);
    }
    if (CheckIfChallengeCompleted(ids.crashes, false)) {
        // There is one grade only, so any stored progress means it was paid before.
        if (_pdM->GetChallenge_3_Progress(level) == 0 && !winter) {
            ShowChallengeCompletedPopup(ChallengeLineText(ChallengeLine::Crashes, texts, limits, cash),
                                        challengeIcon(ids.crashes), completed, false);
            payChallenge(cash.crashes);
        }
        _pdM->UnlockChallenge3(level, 1);
    }
    // One save covers the unlocks and pending cash above. The lines are filled after them, so they
    // read the new record, and open lines have their colour reset.
    _pdM->SaveUserData();
    fillChallengeLines(_challengesOnSummary, kSummaryLineOrder.data(), true, false);
}

// Takes the letter by its plain name, F, O, R or K, in winter levels too. An unknown letter is
// still shown on the large label but counts for nothing. The steps after the fourth letter run
// once, and the letter reward is paid there instead of at the summary.
void UIManager::CollectLetters(const std::string& letter) {
    const bool winter = _flow.isWinterLevel();
    std::string shown = letter;
    if (winter) {
        // Only the displayed text changes; the flags and small labels below still go by the
        // original letter, so F appears as X but sets the F flag.
        if (letter == "F") shown = "X";
        else if (letter == "O") shown = "M";
        else if (letter == "R") shown = "A";
        else if (letter == "K") shown = "S";
    }
    if (_collectLetterLabel) {
        _collectLetterLabel->SetText(shown);
        if (winter) _collectLetterLabel->color = _flow.widgets()._specialLettersCollectedColor;
        if (auto* tween = _collectLetterLabel->gameObject().GetComponent<TweenPosition>()) {
            // Rewinding first makes the label's movement play from its start even if the previous
            // letter's has not ended or has already run through.
            tween->ResetToBeginning();
            tween->PlayForward();
        }
    }
    Label* small = nullptr;
    bool* flag = nullptr;
    // The comma joins both assignments into one statement, so the label and its flag are chosen
    // together without braces.
    if (letter == "F") small = _flow.widgets()._F, flag = &_fCollected;
    else if (letter == "O") small = _flow.widgets()._O, flag = &_oCollected;
    else if (letter == "R") small = _flow.widgets()._R, flag = &_rCollected;
    else if (letter == "K") small = _flow.widgets()._K, flag = &_kCollected;
    if (!flag) return;
    // A missing small label only loses the colouring; the letter is still counted.
    if (small) {
        Color c = winter ? _flow.widgets()._specialLettersCollectedColor : _flow.widgets()._lettersCollectedColor;
        // Forces full opacity, whatever alpha the scene colour carries.
        c.a = 1;
        small->color = c;
    }
    *flag = true;
    // The set completes once; a letter met again later changes nothing.
    if (lettersCollected() < 4 || _forkCollected) return;
    // Fixes the moment the set was complete. If the fourth letter comes at 42, the run keeps 42
    // while the level timer moves on. Both this and the flag must be set before the checks below,
    // which read them through currentChallengeRun.
    _allLettersCollectTime = _flow.levelTime();
    _forkCollected = true;
    engine().log().info("fork collected full");

    if (_pdM) {
        const int level = _pdM->LevelId();
        const ChallengeIds ids = currentChallengeIds();
        // Training and tutorial levels still show the banner and record the challenge; only the
        // cash is held back.
        const bool pays = !_flow.isTrainingLevel() && !_flow.isTutorialScene();
        // The names are taken by a fixed index, so entry 3 of both name lists has to be the winter
        // wording and entry 0 the ordinary one.
        const int nameIndex = winter ? 3 : 0;
        const std::string completed = Localization::of(engine()).Get("CompletedLabel");
        const std::string icon = challengeIcon(0);
        if (CheckIfChallengeCompleted(ids.letters, false)) {
            // Tested before the unlock, as at the summary, so a replay of a level whose letters
            // are recorded shows no banner and pays nothing.
            if (_pdM->GetChallenge_1_Progress(level) == 0) {
                ShowChallengeCompletedPopup(challengeName(_challengeEasyNames, nameIndex), icon, completed, false);
                if (pays) payChallenge(_cashReward_EasyChallenge);
            }
            _pdM->UnlockChallenge1(level, 1);
            // Saved at once, so the record does not depend on the player reaching the summary.
            _pdM->SaveUserData();
        }
        if (CheckIfChallengeCompleted(ids.letters, true)) {
            // A quick first collection that passes both checks gives two banners and two payments:
            // with 100 for the easy and 200 for the hard grade, 300 in total. With progress 1 only
            // the hard part is paid.
            if (_pdM->GetChallenge_1_Progress(level) <= 1) {
                ShowChallengeCompletedPopup(challengeName(_challengeHardNames, nameIndex) + " " +
                                                formatTimerSeconds(currentChallengeLimits().forkCollectTimeHard),
                                            icon, completed, true);
                if (pays) payChallenge(_cashReward_NormalChallenge3);
            }
            _pdM->UnlockChallenge1(level, 2);
            _pdM->SaveUserData();
        }
    }
    // Stands outside the profile block, so the training level can go on without a profile. The
    // finish appears only once the fourth letter is in, because incomplete sets have returned
    // earlier.
    if (_flow.levelManager() && _flow.levelManager()->_thisIsChallengesTrainingFork) _flow.levelManager()->ShowFinishLocation();
}

// ---- Scene fields and handlers -------------------------------------------------------------------

void UIManager::describeScoringFields(FieldTable<UIManager>& fields) {
    // The strings are the names under which the scene supplies the values. A member can be renamed
    // freely, but a changed string no longer matches the scene's entry.
    fields.add("_cashReward_EasyChallenge", &UIManager::_cashReward_EasyChallenge);
    fields.add("_cashReward_NormalChallenge1", &UIManager::_cashReward_NormalChallenge1);
    fields.add("_cashReward_NormalChallenge2", &UIManager::_cashReward_NormalChallenge2);
    fields.add("_cashReward_NormalChallenge3", &UIManager::_cashReward_NormalChallenge3);
    fields.add("_cashReward_HardChallenge1", &UIManager::_cashReward_HardChallenge1);
    fields.add("_cashReward_HardChallenge2", &UIManager::_cashReward_HardChallenge2);
    fields.add("_cashReward_ExtremeChallenge", &UIManager::_cashReward_ExtremeChallenge);
    fields.add("_challengeEasyNames", &UIManager::_challengeEasyNames);
    fields.add("_challengeHardNames", &UIManager::_challengeHardNames);
    fields.add("_challengeIconSprites", &UIManager::_challengeIconSprites);
    fields.add("_lockedChallengeSprite", &UIManager::_lockedChallengeSprite);
    fields.add("_challengesNotCompletedColor", &UIManager::_challengesNotCompletedColor);
    fields.add("_levelNameOnStart", &UIManager::_levelNameOnStart);
    fields.add("_levelNameOnStartExtreme", &UIManager::_levelNameOnStartExtreme);
    fields.add("_challengesOnStart", &UIManager::_challengesOnStart);
    fields.add("_extremeChallengeOnStart", &UIManager::_extremeChallengeOnStart);
    fields.add("_normalChall", &UIManager::_normalChall);
    fields.add("_hardChall", &UIManager::_hardChall);
    fields.add("_levelNameOnPause", &UIManager::_levelNameOnPause);
    fields.add("_extremeLevelNameOnPause", &UIManager::_extremeLevelNameOnPause);
    fields.add("_difficultyLabelOnPause", &UIManager::_difficultyLabelOnPause);
    fields.add("_challengesContainerOnPause", &UIManager::_challengesContainerOnPause);
    fields.add("_zenContainerOnPause", &UIManager::_zenContainerOnPause);
    fields.add("_extremeContainerOnPause", &UIManager::_extremeContainerOnPause);
    fields.add("_challengesOnPause", &UIManager::_challengesOnPause);
    fields.add("_extremeChallengeOnPause", &UIManager::_extremeChallengeOnPause);
    fields.add("_normalChallengesOnPause", &UIManager::_normalChallengesOnPause);
    fields.add("_hardChallengesOnPause", &UIManager::_hardChallengesOnPause);
    fields.add("_challengesOnSummary", &UIManager::_challengesOnSummary);
    fields.add("_extremeChallengeOnSummary", &UIManager::_extremeChallengeOnSummary);
    fields.add("_collectLetterLabel", &UIManager::_collectLetterLabel);
}

void UIManager::describeScoringHandlers(HandlerTable<UIManager>& handlers) {
    // Registered by name so that a widget can trigger it; the string has to stay equal to the name
    // the scene uses.
    handlers.add("UpdatePauseSummary", &UIManager::UpdatePauseSummary);
}

}  // namespace trovanix
