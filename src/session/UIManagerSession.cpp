// The level flow of the in-level controller: scene start by level kind, the start popups, the
// running timer, the delivered and crash counts, the Extreme failure and the end of the level with
// its summary by level kind. The banner queue is UIManagerBanners.cpp; pause, restart and leaving
// are UIManagerPause.cpp.

#include <cmath>
#include <optional>

#include "core/AppStart.h"
#include "core/LevelIds.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "level/LevelManager.h"
#include "level/Props.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "services/AdvertService.h"
#include "services/ReviewService.h"
#include "services/WatchRewardedAdButton.h"
#include "session/UIManager.h"
#include "session/RewardBoxOffer.h"
#include "vehicle/FloatText.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix {

namespace {

// Carries a level from scene start to its summary. StartSession reads the settings and the level
// kind, fits the display to them and opens a start popup, which locks the controls until
// HidePopup. Every frame the part before the controls starts and advances the timer, and the part
// after them turns the arrow and eases the summary bar. Deliveries and crashes feed the counters;
// AdBeforeSummary then ends the level and ShowLevelSummaryScreen chooses the screen by kind. The
// flags _levelFinished, _isAtStart and _summaryDisplayed decide which of these steps may run.
constexpr float kCooldownSeconds = 0.1f;
// These values are compared with the stored difficulty setting, so they must not be renumbered.
// They do not rise with difficulty (normal is 0, easy is 2), so test them for equality and not
// with less-than.
constexpr int kNormal = 0;
constexpr int kHard = 1;
constexpr int kEasy = 2;
constexpr int kZen = 3;
constexpr int kExtreme = 4;
// The stored frame rate setting is an index into this table: 0 gives 30 and 3 gives 120. A new
// rate belongs at the end, or stored choices would shift.
constexpr int kFrameRates[] = {30, 60, 100, 120, 144};

void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

// Counts direct children only; a null object counts as empty.
int childCount(const GameObject* o) { return o ? static_cast<int>(o->children().size()) : 0; }

// An object of the loaded scenes by name, shown or not.
GameObject* findAnywhere(Engine& engine, std::string_view name) {
    // The first scene that has the name wins, so a name used in two loaded scenes gives the one
    // listed earlier.
    for (Scene* s : engine.loadedScenes())
        if (GameObject* o = s->find(name)) return o;
    return nullptr;
}

// Restarts the tweens an object plays when it appears.
void replayTweens(GameObject& o) {
    // The cast picks out every kind of tween on the object, and destroyed ones still in the list
    // are passed over.
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<Tween*>(c.get()); t && !t->destroyed()) {
            t->PlayForward();
            t->ResetToBeginning();
        }
}

// Anchors a widget over a scene object (a point in the level, projected onto the interface).
void anchorOver(GameObject& o, GameObject& target, float left, float bottom, float right, float top) {
    // An object without a widget stays where it is.
    Widget* w = o.GetComponent<Widget>();
    if (!w) return;
    w->anchor.enabled = true;
    w->anchor.target = &target;
    w->anchor.left = left;
    w->anchor.bottom = bottom;
    w->anchor.right = right;
    w->anchor.top = top;
    // Applied at once, so the object does not wait at its old place for a later anchor update.
    w->UpdateAnchor();
}

// Slides the first child of a screen (or the screen itself) in from above.
void slideIn(GameObject* screen, Vector3 to) {
    if (!screen) return;
    // With no children the screen itself is moved, so the caller need not know how the screen is
    // built.
    GameObject& panel = screen->children().empty() ? *screen : *screen->children().front();
    // The tween gets only an end point and starts from where the panel stands, so the panel is
    // first put at y 1000.
    panel.transform().setLocalPosition({0, 1000, 0});
    TweenPosition::Begin(panel, 0.3f, to).ease = TweenEase::EaseOut;
}

}  // namespace

// ---- Level kind ------------------------------------------------------------------------------

bool UIManager::isTutorialScene() const { return engine().activeSceneName() == "0"; }
LevelKind UIManager::currentLevelKind() const { return LevelKindOfScene(engine().activeSceneName()); }
// The kind is read from the first part of the scene's name, so renaming a scene can change how its
// level behaves.
bool UIManager::isTrainingLevel() const { return FirstNamePart(engine().activeSceneName()) == "t"; }
bool UIManager::isRodeoLevel() const { return FirstNamePart(engine().activeSceneName()) == "r"; }
bool UIManager::isWinterLevel() const { return FirstNamePart(engine().activeSceneName()) == "winter"; }
// Either the level manager's flag or the scene name is enough. Before StartSession has found the
// level manager, only the name can answer.
bool UIManager::isSurvivalLevel() const {
    return (_lm && _lm->_survivalMode) || FirstNamePart(engine().activeSceneName()) == "pp";
}
bool UIManager::isSandboxLevel() const {
    return (_lm && _lm->_SandboxMode) || currentLevelKind() == LevelKind::Sandbox;
}
bool UIManager::isRandomLevel() const {
    return (_lm && _lm->_RandomMode) || currentLevelKind() == LevelKind::RandomDelivery;
}

// ---- Creation and scene start ----------------------------------------------------------------

void UIManager::StartSession() {
    Engine& e = engine();
    _sceneIsMenu = e.activeSceneName() == kMainMenuScene;
    _soundManager = SoundManager::Instance(e);
    AdvertService& ads = AdvertService::of(e);
    // A failed ad load is retried only once consent has been set up.
    if (ads.consentInitialized()) ads.TryLoadAdIfPreviousFailed();

    const int rate = setting(settings::kFrameRateLimit);
    // An index outside the table leaves the target frame rate as it was.
    if (rate >= 0 && rate < static_cast<int>(std::size(kFrameRates)))
        e.time().targetFrameRate = kFrameRates[rate];

    _currentDifficulty = setting(settings::kDifficulty);
    _thisLevelIsSpecial = false;
    if (isWinterLevel()) applyWinterLook();

    // The level kind tests below and the display setup read _lm, so it has to be found before
    // them.
    if (GameObject* o = e.Find("LevelManager")) _lm = o->GetComponent<LevelManager>();
    _rlm = e.Find("RodeoLevelManager");
    // Kept as copies for the code that runs every frame, which then need not take the scene name
    // apart again.
    _survivalLevel = isSurvivalLevel();
    _rodeoLevel = isRodeoLevel();

    show(pauseWidget, false);
    pauseWidgetVisible = false;
    _totalCrashesCount = 0;
    if (_CrashesUICountLabel) _CrashesUICountLabel->SetText("0");
    // Easy and Zen run without a visible timer. This comes before applyHudForLevelKind, which may
    // overrule it for a training level.
    show(_timer, _currentDifficulty != kEasy && _currentDifficulty != kZen);

    applyHudForLevelKind();

    // Has to be found before LoadTemporaryElements at the end, which switches this camera to its
    // stored state.
    _cameraForks = findAnywhere(e, "CameraForks");
    if (isTutorialScene()) {
        show(_mirror, false);
        _controls.setCameraLocked(true);
        show(_boxesCounter, false);
        show(_crahsesCounter, false);
        show(_forkCounter, false);
        show(_pauseButton, false);
        show(_timer, false);
        // The tutorial's first step comes a second after the scene starts; other levels get their
        // popup at once.
        Invoke("EnableFirstPopup", 1.0, [this] { EnableFirstPopup(); });
    } else {
        ShowPopup(0);
    }

    _rootStart = findAnywhere(e, "UIRootStart");
    show(_rootStart, false);
    applySound();
    LoadTemporaryElements();
}

// The four letter labels are reused to spell XMAS. Only their look changes, so the code that
// tracks collected letters goes on using the same fields and flags.
void UIManager::applyWinterLook() {
    _thisLevelIsSpecial = true;
    for (GameObject* o : _winterObjectsToEnable) show(o, true);
    _summaries.useWinterStars();
    if (_F) _F->SetText("X");
    if (_O) _O->SetText("M");
    if (_R) _R->SetText("A");
    if (_K) {
        _K->SetText("S");
        _K->transform().setLocalPosition({138, 0, 0});
    }
    if (_lettersCollectedLabel) _lettersCollectedLabel->SetKey("XmasLettersCollectedLabel");
}

void UIManager::applyHudForLevelKind() {
    if (_lm) {
        // A driving lesson counts checkpoints instead of pallets, so the first branch replaces
        // this total. The flags are tested in order, and the first one set decides what is hidden.
        _totalPalletsToDeliver = static_cast<float>(childCount(_lm->_palletsContainer));
        if (_lm->_thisIsTraining) {
            _totalPalletsToDeliver = static_cast<float>(_lm->_Checkpoints.size());
            show(_uiPallets, false);
            show(_uiFork, false);
            show(_uiCrashes, false);
            show(_timer, false);
        } else if (_lm->_thisIsPalletsTraining) {
            show(_uiFork, false);
            show(_uiCrashes, false);
            show(_timer, false);
        } else if (_lm->_thisIsChallengesTrainingFork) {
            show(_uiPallets, false);
            show(_uiCrashes, false);
            show(_timer, false);
        } else if (_lm->_thisIsChallengesTrainingTime) {
            show(_uiFork, false);
            show(_uiCrashes, false);
            // The time limit is the task here, so the timer shows even on Easy or Zen, where
            // StartSession has just hidden it.
            show(_timer, true);
        } else if (_lm->_SandboxMode) {
            show(_uiPallets, false);
            show(_uiCrashes, false);
            show(_uiFork, false);
            show(_timer, false);
        }
        if (isSurvivalLevel()) {
            show(_uiFork, false);
            // Overrides the player's setting for this level. A crash here therefore cannot trigger
            // the Extreme failure, which TimePenaltyOnCollision starts by difficulty.
            _currentDifficulty = kNormal;
        } else {
            UpdatePalletsDeliveryStatusUI(false);
        }
    }
    // A rodeo level's display joins with the rodeo mode.
}

void UIManager::applySound() {
    const int sound = setting(settings::kSoundEffects);
    const int music = setting(settings::kMusic);
    if (_controls.controlledForklift()) {
        // Only 0 and 1 change the forklift's volume; another value leaves it alone.
        if (sound == 0) _controls.controlledForklift()->SetVolumeZero();
        else if (sound == 1) _controls.controlledForklift()->SetVolumeMax();
    }
    _summaries.setCountingVolume(static_cast<float>(sound));
    if (_soundManager) {
        // The stored settings serve directly as volumes, so 0 is silent and 1 is full.
        _soundManager->SetVolume(static_cast<float>(sound));
        _soundManager->SetMusicVolume(static_cast<float>(music));
    }
    // Both players start at _currentVolume and not at the music setting, because
    // UpdateSessionBeforeControls fades the music in from there.
    if (_audioSource) _audioSource->volume = _currentVolume;
    if (BgMusicPlayer) BgMusicPlayer->volume = _currentVolume;
}

// ---- Start popups ----------------------------------------------------------------------------

bool UIManager::anyStartPopupShown() const {
    // Tests each popup's own switch, so a popup that is on under a hidden parent still counts.
    for (const GameObject* p : startPopups())
        if (p && p->activeSelf()) return true;
    return false;
}

// The single list behind anyStartPopupShown and HidePopup. A new start popup must be added here,
// or it would neither be noticed nor closed; the array size then grows with it.
std::array<GameObject*, 12> UIManager::startPopups() const {
    return {levelStartPopup,          levelStartPopupZen,          levelStartPopupExtreme,
            levelStartPopupSandbox,   levelStartPopupRandom,       levelStartPopupSurvival,
            levelStartPopupRodeo,     levelStartPopupTrainingDriving, levelStartPopupTrainingPallets,
            levelStartPopupTrainingFork, levelStartPopupTrainingTime, levelStartPopupTrainingCrashes};
}

void UIManager::EnableFirstPopup() {
    _controls.setCameraLocked(true);
    ShowPopup(0);
}

void UIManager::ShowPopup(int id) {
    // Held controls are let go before the lock, so that none stays pressed behind the popup.
    _controls.ReleaseControls();
    _controls.setLocked(true);
    if (isTutorialScene()) {
        // The tutorial's dialogue for this step joins here; its button closes it through HidePopup.
        DisableForksCamera();
        playSound(_challengeSound);
        show(levelStartPopup, false);
        // Remembers the tutorial step that was asked for.
        _currentTutorialPopup = id;
        return;
    }
    if (isRodeoLevel()) return;  // the rodeo popup joins with the rodeo mode

    Localization& loc = Localization::of(engine());
    // The level's mode is tested before the difficulty, so a sandbox level played on Zen shows the
    // sandbox popup. Where several flags are set, the earlier test wins.
    if (_lm && _lm->_thisIsTraining) {
        engine().log().info("Driving");
        show(levelStartPopupTrainingDriving, true);
    } else if (isSandboxLevel()) {
        show(levelStartPopupSandbox, true);
    } else if (isSurvivalLevel()) {
        show(levelStartPopupSurvival, true);
        if (_palletsDeliveryStatusLabel) _palletsDeliveryStatusLabel->SetText("0");
        show(_timer, false);
    } else if (isRandomLevel()) {
        show(levelStartPopupRandom, true);
    } else if (_lm && _lm->_thisIsPalletsTraining) {
        show(levelStartPopupTrainingPallets, true);
    } else if (_lm && _lm->_thisIsChallengesTrainingFork) {
        show(levelStartPopupTrainingFork, true);
    } else if (_lm && _lm->_thisIsChallengesTrainingCrashes) {
        show(levelStartPopupTrainingCrashes, true);
    } else if (_lm && _lm->_thisIsChallengesTrainingTime) {
        show(levelStartPopupTrainingTime, true);
        if (levelStartPopupTrainingTimeLabel)
            levelStartPopupTrainingTimeLabel->SetText(loc.Get("ChallengeName2LongLabel") + " " +
                                                      ConvertFloatToTime(_lm->_finishInTimeEasyChallenge));
    } else if (_currentDifficulty == kZen) {
        show(levelStartPopupZen, true);
    } else {
        engine().log().info("Else");
        const bool extreme = _currentDifficulty == kExtreme;
        // Extreme has a popup and a label of its own. Normal, hard and easy share the other pair
        // and differ in the label's text and colour.
        show(extreme ? levelStartPopupExtreme : levelStartPopup, true);
        UpdateLevelStartPopup();
        Label* label = extreme ? _levelStartDifficultyLabelExtreme : _levelStartDifficultyLabel;
        if (label) {
            switch (_currentDifficulty) {
                case kNormal: label->SetKey("NormalLabel"); label->color = _normalColor; break;
                case kHard: label->SetKey("HardLabel"); label->color = _hardColor; break;
                case kEasy: label->SetKey("EasyLabel"); label->color = _easyColor; break;
                case kExtreme: label->SetKey("UI_ExtremeDifficulty"); label->color = _extremeColor; break;
                default: break;
            }
        }
    }
}

// The argument is ignored: whichever start popups are open get closed.
void UIManager::HidePopup(GameObject*) {
    _controls.holdGamepadPolling();
    playSound(_clickSound);
    if (isTutorialScene()) {
        // The tutorial's next step (by _currentTutorialPopup) joins here.
        _controls.setLocked(false);
        return;
    }
    // Until this point ToggleForksCamera ignores the player.
    _forksCameraStillLocked = false;
    if (_currentDifficulty == kZen) show(_crahsesCounter, false);
    if (isSurvivalLevel() && levelStartPopupSurvival && levelStartPopupSurvival->activeSelf()) {
        // The survival countdown and its first round join here with the pallet-pressure mode.
        show(_timer, false);
    }
    // Goes through the whole list, so the code need not know which popup ShowPopup chose.
    for (GameObject* p : startPopups())
        if (p && p->activeSelf()) p->SetActive(false);
    _controls.setLocked(false);
    _controls.ShowAllControls();
}

void UIManager::DisableStartPanel() {
    show(levelStartPopup, false);
    if (!isTutorialScene()) _controls.OfferGamepadDetectedPopup();
}

void UIManager::ShowLevelObjective() {
    Localization& loc = Localization::of(engine());
    std::string objective;
    // These two kinds announce no goal.
    if (isSandboxLevel() || isSurvivalLevel()) return;
    if (_lm && _lm->_thisIsTraining) objective = loc.Get("FollowTheCheckpointsLabel");
    else if (_lm && _lm->_thisIsChallengesTrainingTime)
        objective = loc.Get("ChallengeName2Label") + " " + ConvertFloatToTime(_lm->_finishInTimeEasyChallenge);
    else if (_lm && _lm->_thisIsChallengesTrainingFork) objective = loc.Get("ChallengeName1LongLabel");
    else if (_lm && _lm->_thisIsChallengesTrainingCrashes) objective = loc.Get("ChallengeName3Label");
    else objective = loc.Get("DeliverThePalletsLabel");
    // Borrows the banner of completed challenges to announce the goal.
    ShowChallengeCompletedPopup(objective, "", "", false);
}

// ---- Every frame -----------------------------------------------------------------------------

void UIManager::UpdateSessionBeforeControls() {
    Engine& e = engine();
    // Second half of ClearCrashesOnSummary: the grant is looked for each frame after the ad was
    // requested. Both the grant and the flag are reset, so one ad clears the crashes once, and the
    // summary is then built again with a count of zero.
    if (_clearCrashesAfterAd) {
        AdvertService& ads = AdvertService::of(e);
        if (ads.rewardGranted()) {
            ads.ResetRewardGranted();
            _clearCrashesAfterAd = false;
            _totalCrashesCount = 0;
            ShowLevelSummaryScreen();
        }
    }
    if (_summaryDisplayed) {
        // Asked every frame while the summary is up, so the buttons follow an ad that becomes
        // ready or stops being ready.
        const bool ready = AdvertService::of(e).IsRewardedReady();
        for (WatchRewardedAdButton* b : {_clearCrashesAdButton, _clearCrashesAdButtonSurvival})
            if (b) ready ? b->SetAdAvailable() : b->SetAdUnavailable();
    }
    // The timer starts with the first touch of a driving control (as seen in the previous frame).
    if (_controls.GetTouchingControls() && _levelFinished && _isAtStart) {
        // Both flags are needed. When the level ends _levelFinished is set again, but _isAtStart
        // stays false after the first touch, so touching a control then does not start the timer
        // again.
        _levelFinished = false;
        _isAtStart = false;
    }
    if (!_sceneIsMenu && !_levelFinished && !_timepaused) UpdateTimer();

    if (_smoothStart && _soundManager) {
        // While the music setting is 0 nothing moves and the fade stays pending, so it runs once
        // music is turned on.
        const float music = _soundManager->musicVolume;
        if (music > 0 && _currentVolume != music) {
            // Rises by 0.125 a second up to 70 percent of the music volume. With music at 1 and a
            // start from 0 that takes 0.7 / 0.125 = 5.6 seconds, after which _smoothStart ends the
            // fade.
            _currentVolume += 0.125f * e.time().deltaTime();
            if (_currentVolume >= 0.7f * music) {
                _currentVolume = 0.7f * music;
                _smoothStart = false;
            }
            if (BgMusicPlayer) BgMusicPlayer->volume = _currentVolume;
        }
    }
}

void UIManager::UpdateSessionAfterControls() {
    if (_controls.directionalArrow() && _directionalArrowTarget) {
        Transform& arrow = _controls.directionalArrow()->transform();
        Vector3 target = _directionalArrowTarget->transform().position();
        // Gives the target the arrow's own height, so the arrow only turns sideways and does not
        // tilt up or down.
        target.y = arrow.position().y;
        arrow.LookAt(target);
        if (!_controls.directionalArrow()->activeSelf()) _controls.directionalArrow()->SetActive(true);
    }
    if (_summaryDisplayed)
        if (ProgressBar* bar = activeSummaryBar()) {
            // Moves the bar part of the remaining way each frame. A frame of 0.02 s gives t = 0.2
            // and s = 0.12 - 0.016 = 0.104, so about a tenth of the gap closes. The clamp makes a
            // frame of 0.1 s or longer land exactly on the target instead of overshooting.
            const float t = clamp01(engine().time().deltaTime() * 10);
            const float s = 3 * t * t - 2 * t * t * t;
            bar->setValue(bar->value() * (1 - s) + _summaries.targetBarValue() * s);
        }
}

// Levels that are neither survival nor rodeo all use the scored summary's bar.
ProgressBar* UIManager::activeSummaryBar() const {
    if (_survivalLevel) return _summaryFinalPointsProgressBarSurvival;
    if (_rodeoLevel) return _summaryFinalPointsProgressBarRodeo;
    return _summaries.widgets()._summaryFinalPointsProgressBar;
}

void UIManager::UpdateTimer() {
    // Pallet-pressure levels count down; that joins with their mode.
    if (_survivalLevel) return;
    // Summed in double precision: an hour of frames in float drifts by seconds. A value written
    // from outside (a restart, another mode) is taken over.
    if (static_cast<float>(_timerSeconds) != timer) _timerSeconds = timer;
    _timerSeconds += engine().time().deltaTime();
    timer = static_cast<float>(_timerSeconds);
    const auto whole = static_cast<long long>(std::floor(_timerSeconds));
    // The text is rebuilt only when the whole second changes, as from 12.98 to 13.02, and not on
    // every frame.
    if (TimerLabel && whole != _shownTimerSeconds) {
        _shownTimerSeconds = whole;
        TimerLabel->SetText(ConvertFloatToTime(timer));
    }
}

std::string UIManager::ConvertFloatToTime(float seconds) { return formatTimerSeconds(seconds); }

// ---- Counts ----------------------------------------------------------------------------------

float UIManager::palletsToDeliverNow() const {
    // Without a level manager the last known total is kept; otherwise the total is counted afresh
    // from the level's objects.
    if (!_lm) return _totalPalletsToDeliver;
    if (_lm->_thisIsTraining) return static_cast<float>(_lm->_Checkpoints.size());
    return static_cast<float>(childCount(_lm->_palletsContainer));
}

void UIManager::RegisterPalletDelivery() {
    _totalPalletsDelivered += 1;
    UpdatePalletsDeliveryStatusUI(false);
    engine().log().info("Adding palet delivered");
}

void UIManager::RegisterCheckpointCollection() {
    _totalPalletsDelivered += 1;
    UpdatePalletsDeliveryStatusUI(false);
}

void UIManager::UnregisterPalletDelivery() {
    _totalPalletsDelivered -= 1;
    // The true marks a loss, so the counter blinks red instead of green.
    UpdatePalletsDeliveryStatusUI(true);
    engine().log().info("Removing palet delivered");
}

void UIManager::UpdatePalletsDeliveryStatusUI(bool negative) {
    // The total is refreshed before the text is built, so pallets added or removed during the
    // level show up in it.
    if (_lm) _totalPalletsToDeliver = palletsToDeliverNow();
    // A rodeo level's count joins with the rodeo mode.
    if (!_palletsDeliveryStatusLabel) return;
    std::string text(floatText(_totalPalletsDelivered).view());
    // Survival shows the bare count, without a slash and a total.
    if (!isSurvivalLevel()) {
        text += "/";
        text += floatText(_totalPalletsToDeliver).view();
    }
    _palletsDeliveryStatusLabel->SetText(std::move(text));
    blink(_palletsDeliveryStatusLabel, negative ? _blinkRedIconColor : _blinkGreenIconColor);
}

// The label jumps to the given colour and fades back to the base colour in half a second. A second
// blink during the fade starts again from the full colour.
void UIManager::blink(Label* label, Color from) {
    if (!label) return;
    label->color = from;
    TweenColor::Begin(label->gameObject(), 0.5f, _baseIconColor).ease = TweenEase::EaseIn;
}

// ---- Crashes ---------------------------------------------------------------------------------

void UIManager::showCrashMarkerOver(GameObject& anchor) {
    if (!_crashPenaltyObject) return;
    _crashPenaltyObject->SetActive(true);
    // The offsets make a box 400 units wide and high, centred on the anchor.
    anchorOver(*_crashPenaltyObject, anchor, -200, -200, 200, 200);
    // A marker that times itself restarts its countdown with its tweens; a plain one its tweens.
    if (auto* marker = _crashPenaltyObject->GetComponent<CrashPenaltyObject>()) marker->Activate();
    else replayTweens(*_crashPenaltyObject);
}

// Without an anchor the crash still sounds and counts, but shows no marker or effect. The penalty
// is only added to _timePenaltyTotal; the running timer is not touched here.
void UIManager::TimePenaltyOnCollision(GameObject* anchor, float penalty) {
    playSound(_collisionSound);
    if (anchor) showCrashMarkerOver(*anchor);
    _totalCrashesCount += 1;
    _timePenaltyTotal += penalty;
    if (_CrashesUICountLabel) {
        _CrashesUICountLabel->SetText(std::string(floatText(_totalCrashesCount).view()));
        blink(_CrashesUICountLabel, _blinkRedIconColor);
    }
    if (CollisitonFXObject && anchor) {
        CollisitonFXObject->transform().setPosition(anchor->transform().position());
        CollisitonFXObject->SetActive(true);
        // Played explicitly because the effect object may still be active from an earlier crash,
        // in which case activating it again would start nothing.
        for (ParticleSystem* p : CollisitonFXObject->GetComponentsInChildren<ParticleSystem>()) p->Play();
    }
    // Only where the Extreme failure applies does a crash fail the level (FailExtremeMode decides).
    if (_currentDifficulty == kExtreme) FailExtremeMode();
}

void UIManager::FailExtremeMode() {
    // _ended lets only the first crash through. Further crashes during the wait below would
    // otherwise each schedule another summary.
    if (_ended || isSandboxLevel() || isRandomLevel() || isRodeoLevel()) return;
    _ended = true;
    _levelFailed = true;
    show(_rodeoFailMessage, true);
    show(CollisitonFXObject, false);
    if (_lm) _lm->HideFinishLocation();
    // The fail message stays up for these three seconds, then AdBeforeSummary takes it down.
    // Because _levelFailed is set, the summary step shows the failed screen.
    Invoke("AdBeforeSummary", 3.0, [this] { AdBeforeSummary(); });
}

// ---- Modes that join later -------------------------------------------------------------------

// The reward box itself joins with the garage's reward box; until then the request is counted.
void UIManager::ShowBoxCollectPanel() {
    // Counted even when no panel is found below; when there are several, only the first live one
    // opens.
    ++_boxCollectPanelRequests;
    // The panel is looked for when asked: a box is offered at most a few times a level.
    for (auto& object : gameObject().scene().objects())
        for (auto& c : object->components())
            if (auto* box = dynamic_cast<RewardBoxOffer*>(c.get()); box && !c->destroyed()) {
                box->ShowBoxCollectPanel();
                return;
            }
}
void UIManager::FailSurvivalMode(GameObject&) {}
void UIManager::PlayPalletDropFX(GameObject&) {}

// ---- End of the level ------------------------------------------------------------------------

void UIManager::AdBeforeSummary() {
    // A level ends once: a second request while its summary is on screen would count the level
    // end and pay its rewards twice.
    if (_summaryDisplayed) return;
    SaveTemporaryElements();
    DeactivateBeforeSummary();
    if (_rodeoFailMessage && _rodeoFailMessage->activeSelf()) _rodeoFailMessage->SetActive(false);
    // Stops UpdateTimer, so the time that the training summary compares with its limit no longer
    // grows.
    _levelFinished = true;
    // The level id is 0 when there is no profile.
    AdvertService::of(engine()).InterstitialBeforeSummary(_pdM ? _pdM->LevelId() : 0);
    ShowLevelSummaryScreen();
    ReviewService::of(engine()).RegisterLevelCompleted();
}

void UIManager::DeactivateBeforeSummary() {
    _controls.DisableControls(0);
    _controls.DisableControls(1);
    _controls.DisableControls(4);
    show(_controls.widgets().angleButton, false);
    show(_controls.widgets().cameraButton, false);
    // This, the forklift's deactivation and the camera lock are undone by HideLevelSummaryScreen,
    // so a change to one side needs its match on the other.
    _controls.TurnOffForkliftControls();
    if (_controls.controlledForklift()) _controls.controlledForklift()->DeactivateControl();
    _controls.setCameraLocked(true);
}

void UIManager::ShowLevelSummaryScreen() {
    // Also runs while a summary is already up, after the crashes were cleared, so everything from
    // here on must bear being repeated.
    show(_mirror, false);
    // AdBeforeSummary refuses a second end of the level by this flag, and the per-frame code uses
    // it to update the ad buttons and the bar.
    _summaryDisplayed = true;
    if (_totalCrashesCount > 0) {
        if (shown(_levelSummaryScreen)) show(_clearCrashesButton, true);
        if (shown(_levelSummaryScreenSurvival)) show(_clearCrashesButtonSurvival, true);
    } else {
        show(_clearCrashesButton, false);
        show(_clearCrashesButtonSurvival, false);
    }
    playSound(_summarySound);
    // Both marks are cleared first because showTrainingSummary only switches one on; after a
    // repeat the old one would remain beside it.
    show(_trainingFailedMark, false);
    show(_trainingCompletedMark, false);

    // The special kinds come before the failure test, so a failed lesson gets the training screen
    // with its failed mark and not the general failed screen.
    if (isTrainingLevel()) showTrainingSummary();
    else if (isRodeoLevel()) {
        // The rodeo summary joins with the rodeo mode.
    } else if (FirstNamePart(engine().activeSceneName()) == "pp") {
        // The pallet-pressure summary and failed screen join with that mode.
    } else if (isTutorialScene()) showTutorialSummary();
    else if (_levelFailed) showFailedScreen();
    else showScoredSummary();
}

void UIManager::showTrainingSummary() {
    show(_levelSummaryScreenTraining, true);
    Localization& loc = Localization::of(engine());
    std::string task;
    // Success is the default: only the time and crash lessons can be failed, while the others
    // count as passed once the summary is reached.
    bool succeeded = true;
    if (_lm) {
        if (_lm->_thisIsTraining) task = loc.Get("FollowTheCheckpointsLabel");
        else if (_lm->_thisIsPalletsTraining) task = loc.Get("DeliverThePalletsLabel");
        else if (_lm->_thisIsChallengesTrainingFork) task = loc.Get("ChallengeName1LongLabel");
        else if (_lm->_thisIsChallengesTrainingTime) {
            task = loc.Get("ChallengeName2LongLabel") + " " + ConvertFloatToTime(_lm->_finishInTimeEasyChallenge);
            // Strictly less: with a limit of 60 seconds, 59.9 passes and exactly 60 fails.
            succeeded = timer < _lm->_finishInTimeEasyChallenge;
        } else if (_lm->_thisIsChallengesTrainingCrashes) {
            task = loc.Get("ChallengeName3LongLabel");
            succeeded = _totalCrashesCount == 0;
        }
    }
    float xp = 0;
    if (succeeded) {
        if (_trainingTaskLabel) {
            _trainingTaskLabel->SetText(strikeThrough(task));
            _trainingTaskLabel->color = _challengesCompletedColor;
        }
        show(_trainingCompletedMark, true);
        if (_pdM) {
            const int level = _pdM->LevelId();
            // The passed lesson gets progress 2 and the next id gets 1, and both are saved
            // together.
            _pdM->ChangeLevelProgress(level, 2);
            _pdM->ChangeLevelProgress(level + 1, 1);
            _pdM->SaveUserData();
        }
        // The level's value is scaled by 100, so 1.5 gives 150 points; without a level manager it
        // is 0.
        xp = (_lm ? _lm->_experienceForFinishing : 0.0f) * 100;
    } else {
        if (_trainingTaskLabel) _trainingTaskLabel->SetText(task);
        show(_trainingFailedMark, true);
    }
    if (_trainingExperienceLabel) _trainingExperienceLabel->SetText(formatN0(static_cast<double>(xp)));
    // Also called after a failed lesson, with 0 experience.
    if (_pdM) _pdM->SetRewardsToBeAdded(xp, 0, 0);
}

void UIManager::showTutorialSummary() {
    show(_levelSummaryScreenTutorial, true);
    slideIn(_levelSummaryScreenTutorial, {0, 0, 0});
    if (_pdM) {
        _pdM->ChangeLevelProgress(kTutorialLevelId, 1);
        _pdM->SaveUserData();
    }
}

// Shows the screen and nothing more: no progress or reward is recorded for a failed level.
void UIManager::showFailedScreen() {
    show(_levelFailedScreen, true);
    slideIn(_levelFailedScreen, {0, 67, 0});
}

void UIManager::showScoredSummary() {
    show(_levelSummaryScreen, true);
    // The summary can be built again after crashes are cleared. The earlier routine is stopped so
    // that two do not fill the same screen at once.
    if (_summaryRoutine) StopCoroutine(_summaryRoutine);
    // Zen takes its own routine and skips the scoring and challenge steps below.
    if (_currentDifficulty == kZen) {
        _summaryRoutine = StartCoroutine(_summaries.UpdatingSummaryScreenZen());
        return;
    }
    _summaries.UpdateSummaryBeforeShowing();
    if (!isRandomLevel()) UpdateChallenges();
    _summaryRoutine = StartCoroutine(_currentDifficulty == kExtreme ? _summaries.UpdatingSummaryScreenExtreme()
                                                                    : _summaries.UpdatingSummaryScreen());
}

// Called by RestartLevel, which loads the scene again right after its own resets.
void UIManager::HideLevelSummaryScreen() {
    _levelFinished = false;
    _isAtStart = true;
    _controls.TurnOnForkliftControls();
    if (_controls.controlledForklift()) _controls.controlledForklift()->ActivateControl();
    _controls.setCameraLocked(false);
    for (GameObject* s : {_levelSummaryScreen, _levelSummaryScreenTutorial, _levelSummaryScreenTraining,
                          _levelSummaryScreenRodeo, _levelSummaryScreenSurvival})
        show(s, false);
    show(_loadingScreen, true);
    // The bar eases from its current value, so without this the next summary would start from the
    // old score instead of from empty.
    if (_summaries.widgets()._summaryFinalPointsProgressBar) _summaries.widgets()._summaryFinalPointsProgressBar->setValue(0);
    if (_summaryFinalPointsProgressBarRodeo) _summaryFinalPointsProgressBarRodeo->setValue(0);
}

void UIManager::ClearCrashesOnSummary() {
    AdvertService& ads = AdvertService::of(engine());
    // With no ad ready the press does nothing.
    if (!ads.IsRewardedReady()) return;
    ads.ShowRewardedInterstitialAd();
    // The crashes are not cleared here: the count stands until UpdateSessionBeforeControls sees
    // that the reward was granted.
    _clearCrashesAfterAd = true;
}

void UIManager::ClearCrashesAfterTimeout() {
    _totalCrashesCount = 0;
    ShowLevelSummaryScreen();
}

// ---- Preferences kept between runs -----------------------------------------------------------

void UIManager::SaveTemporaryElements() {
    Preferences& prefs = engine().prefs();
    // A missing forks camera is stored as 0, the same as one that is switched off.
    prefs.SetInt("cameraForks", _cameraForks && _cameraForks->activeSelf() ? 1 : 0);
    if (Camera* main = Camera::main(engine())) prefs.SetFloat("cameraDistance", main->orthographicSize);
    prefs.Save();
}

void UIManager::LoadTemporaryElements() {
    Engine& e = engine();
    const int level = _pdM ? _pdM->LevelId() : 0;
    e.log().info("LoadTemporaryElements(), level id = " + std::to_string(level));
    Preferences& prefs = e.prefs();
    // Without a stored value the camera keeps the state the scene gave it. The tutorial turns it
    // off whatever was stored.
    if (prefs.HasKey("cameraForks")) {
        if (level == kTutorialLevelId) DisableForksCamera();
        else if (prefs.GetInt("cameraForks") == 1) EnableForksCamera();
        else if (prefs.GetInt("cameraForks") == 0) DisableForksCamera();
    }
    // A distance never saved leaves the scene's own camera size in place.
    if (prefs.HasKey("cameraDistance"))
        if (Camera* main = Camera::main(e)) main->orthographicSize = prefs.GetFloat("cameraDistance");
    if (_controlsGrid) _controlsGrid->Reposition();
}

void UIManager::DeletePreferences() {
    // Empties the whole preference store, not just the two camera values written by
    // SaveTemporaryElements.
    engine().prefs().DeleteAll();
    engine().prefs().Save();
}

// ---- Cameras ---------------------------------------------------------------------------------

void UIManager::ToggleCamerasWidget() {}

void UIManager::ToggleForksCamera() {
    // Ignored until HidePopup lifts the lock, and in scenes without a forks camera.
    if (_forksCameraStillLocked || !_cameraForks) return;
    if (_cameraForks->activeSelf()) DisableForksCamera();
    else EnableForksCamera();
}

void UIManager::EnableForksCamera() { show(_cameraForks, true); }
void UIManager::DisableForksCamera() { show(_cameraForks, false); }

// ---- Sounds ----------------------------------------------------------------------------------

void UIManager::playSound(const AudioClip& clip) {
    // An unset clip or a missing sound manager means silence, so callers need no check of their
    // own.
    if (clip.valid() && _soundManager) _soundManager->PlaySelectedSound(clip, 0);
}

}  // namespace trovanix
