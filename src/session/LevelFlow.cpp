// The level flow: scene start by level kind, the start popups, the running timer, the delivered
// and crash counts, the Extreme failure and the end of the level with its summary by level kind.
// Pause, restart and leaving are LevelFlowPause.cpp.

#include "session/LevelFlow.h"

#include <cmath>
#include <optional>

#include "camera/CameraModes.h"
#include "core/AppStart.h"
#include "core/LevelIds.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "level/LevelManager.h"
#include "level/Props.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "services/AdvertService.h"
#include "services/WatchRewardedAdButton.h"
#include "session/RewardBoxOffer.h"
#include "session/UIManager.h"
#include "vehicle/FloatText.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix {

namespace {

// These carry the same numbers as the Difficulty enum, since _currentDifficulty is filled straight
// from the stored setting and compared with them.
constexpr int kNormal = 0;
constexpr int kHard = 1;
constexpr int kEasy = 2;
constexpr int kZen = 3;
constexpr int kExtreme = 4;
// Indexed by the frame rate setting, so 0 means 30 and 4 means 144. Reordering the entries would
// change what saved settings mean.
constexpr int kFrameRates[] = {30, 60, 100, 120, 144};

void show(GameObject* o, bool on) {
    // Widgets may be unassigned, so a null object is skipped; callers rely on this instead of
    // testing each widget themselves.
    if (o) o->SetActive(on);
}
// Looks at the whole hierarchy: an active object under a hidden parent counts as not shown.
bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

int childCount(const GameObject* o) { return o ? static_cast<int>(o->children().size()) : 0; }

// An object of the loaded scenes by name, shown or not.
GameObject* findAnywhere(Engine& engine, std::string_view name) {
    // Scenes are searched in the engine's order and the first match wins. The result is null when
    // no loaded scene has the name.
    for (Scene* s : engine.loadedScenes())
        if (GameObject* o = s->find(name)) return o;
    return nullptr;
}

// Restarts the tweens an object plays when it appears.
void replayTweens(GameObject& o) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<Tween*>(c.get()); t && !t->destroyed()) {
            // The direction is set to forward before the rewind, so the tween starts over from its
            // beginning whichever way it last ran.
            t->PlayForward();
            t->ResetToBeginning();
        }
}

// Anchors a widget over a scene object (a point in the level, projected onto the interface).
void anchorOver(GameObject& o, GameObject& target, float left, float bottom, float right, float top) {
    Widget* w = o.GetComponent<Widget>();
    if (!w) return;
    w->anchor.enabled = true;
    w->anchor.target = &target;
    w->anchor.left = left;
    w->anchor.bottom = bottom;
    w->anchor.right = right;
    w->anchor.top = top;
    // Applied once the target and the four offsets are all set, so the widget is not placed from a
    // mix of old and new values.
    w->UpdateAnchor();
}

// Slides the first child of a screen (or the screen itself) in from above.
void slideIn(GameObject* screen, Vector3 to) {
    if (!screen) return;
    // A screen without children is moved as a whole. Otherwise the first child is the moving panel
    // and the screen object itself stays put.
    GameObject& panel = screen->children().empty() ? *screen : *screen->children().front();
    // The panel is put at its starting point before the tween is begun, so it travels from a
    // height of 1000 to the given place in 0.3 seconds.
    panel.transform().setLocalPosition({0, 1000, 0});
    TweenPosition::Begin(panel, 0.3f, to).ease = TweenEase::EaseOut;
}

}  // namespace

Engine& LevelFlow::engine() const { return ui_.engine(); }

// Without a profile every setting reads as 0, which means Normal difficulty and the 30 frame
// limit.
int LevelFlow::setting(int index) const { return ui_.profile() ? ui_.profile()->GetPlayerSettings(index) : 0; }

// ---- Level kind ------------------------------------------------------------------------------

bool LevelFlow::isTutorialScene() const { return engine().activeSceneName() == "0"; }
// The kind tests work on the active scene's name, so renaming a scene changes how its level
// behaves.
LevelKind LevelFlow::currentLevelKind() const { return LevelKindOfScene(engine().activeSceneName()); }
bool LevelFlow::isTrainingLevel() const { return FirstNamePart(engine().activeSceneName()) == "t"; }
bool LevelFlow::isRodeoLevel() const { return FirstNamePart(engine().activeSceneName()) == "r"; }
bool LevelFlow::isWinterLevel() const { return FirstNamePart(engine().activeSceneName()) == "winter"; }
bool LevelFlow::isSurvivalLevel() const {
    // Either the level manager's flag or the scene name is enough. Until Start has found the
    // manager only the name can answer, which is why Start takes its stored copy afterwards.
    return (_lm && _lm->_survivalMode) || FirstNamePart(engine().activeSceneName()) == "pp";
}
bool LevelFlow::isSandboxLevel() const {
    return (_lm && _lm->_SandboxMode) || currentLevelKind() == LevelKind::Sandbox;
}
bool LevelFlow::isRandomLevel() const {
    return (_lm && _lm->_RandomMode) || currentLevelKind() == LevelKind::RandomDelivery;
}

// ---- Creation and scene start ----------------------------------------------------------------

void LevelFlow::Start() {
    Engine& e = engine();
    _sceneIsMenu = e.activeSceneName() == kMainMenuScene;
    _soundManager = SoundManager::Instance(e);
    AdvertService& ads = AdvertService::of(e);
    // A failed ad load is tried again here, but not before consent has been set up.
    if (ads.consentInitialized()) ads.TryLoadAdIfPreviousFailed();

    const int rate = setting(settings::kFrameRateLimit);
    // An index outside the table leaves the engine's frame rate as it was.
    if (rate >= 0 && rate < static_cast<int>(std::size(kFrameRates)))
        e.time().targetFrameRate = kFrameRates[rate];

    // Read before applyHudForLevelKind, which replaces it with Normal on survival levels.
    _currentDifficulty = setting(settings::kDifficulty);
    _thisLevelIsSpecial = false;
    if (isWinterLevel()) applyWinterLook();

    // The manager has to be found before the two stored flags below are filled, because
    // isSurvivalLevel also reads it. Later code such as UpdateTimer uses the stored flags.
    if (GameObject* o = e.Find("LevelManager")) _lm = o->GetComponent<LevelManager>();
    _rlm = e.Find("RodeoLevelManager");
    _survivalLevel = isSurvivalLevel();
    _rodeoLevel = isRodeoLevel();

    show(w_.pauseWidget, false);
    pauseWidgetVisible = false;
    _totalCrashesCount = 0;
    if (w_._CrashesUICountLabel) w_._CrashesUICountLabel->SetText("0");
    // This is the choice by difficulty alone. It comes before applyHudForLevelKind so that a level
    // kind can still overrule it, as time training does by showing the timer.
    show(w_._timer, _currentDifficulty != kEasy && _currentDifficulty != kZen);

    applyHudForLevelKind();

    if (isTutorialScene()) {
        // The tutorial begins with a bare screen, and its first popup comes a second later. Other
        // levels get their popup at once.
        show(w_._mirror, false);
        ui_.controls().setCameraLocked(true);
        show(w_._boxesCounter, false);
        show(w_._crahsesCounter, false);
        show(w_._forkCounter, false);
        show(w_._pauseButton, false);
        show(w_._timer, false);
        startTutorialControls();
        ui_.Invoke("EnableFirstPopup", 1.0, [this] { EnableFirstPopup(); });
    } else {
        ShowPopup(0);
    }

    _rootStart = findAnywhere(e, "UIRootStart");
    // Looked up through all loaded scenes because it may live outside the active one, then hidden;
    // a missing object is harmless to show().
    show(_rootStart, false);
    applySound();
    LoadTemporaryElements();
}

void LevelFlow::applyWinterLook() {
    // Set after Start has cleared the flag, so it holds for winter scenes and does not carry over
    // from an earlier level.
    _thisLevelIsSpecial = true;
    for (GameObject* o : w_._winterObjectsToEnable) show(o, true);
    ui_.summaries().useWinterStars();
    // The four letter texts change to X, M, A and S. The last one also moves to its own position.
    if (w_._F) w_._F->SetText("X");
    if (w_._O) w_._O->SetText("M");
    if (w_._R) w_._R->SetText("A");
    if (w_._K) {
        w_._K->SetText("S");
        w_._K->transform().setLocalPosition({138, 0, 0});
    }
    if (w_._lettersCollectedLabel) w_._lettersCollectedLabel->SetKey("XmasLettersCollectedLabel");
}

void LevelFlow::applyHudForLevelKind() {
    if (_lm) {
        // The goal is the number of children in the pallets container, so an object added there
        // counts as one more pallet to deliver.
        _totalPalletsToDeliver = static_cast<float>(childCount(_lm->_palletsContainer));
        // One branch at most applies, the first whose flag is set. A checkpoint course counts its
        // checkpoints in place of pallets, so delivered and goal stay in the same unit.
        if (_lm->_thisIsTraining) {
            _totalPalletsToDeliver = static_cast<float>(_lm->_Checkpoints.size());
            show(w_._uiPallets, false);
            show(w_._uiFork, false);
            show(w_._uiCrashes, false);
            show(w_._timer, false);
        } else if (_lm->_thisIsPalletsTraining) {
            show(w_._uiFork, false);
            show(w_._uiCrashes, false);
            show(w_._timer, false);
        } else if (_lm->_thisIsChallengesTrainingFork) {
            show(w_._uiPallets, false);
            show(w_._uiCrashes, false);
            show(w_._timer, false);
        } else if (_lm->_thisIsChallengesTrainingTime) {
            show(w_._uiFork, false);
            show(w_._uiCrashes, false);
            // Shown explicitly, because Start hides the timer on Easy and Zen and this training is
            // about the time.
            show(w_._timer, true);
        } else if (_lm->_SandboxMode) {
            show(w_._uiPallets, false);
            show(w_._uiCrashes, false);
            show(w_._uiFork, false);
            show(w_._timer, false);
        }
        // Tested apart from the chain above, so it applies on top of it. Fixing the difficulty at
        // Normal keeps a crash here from reaching the Extreme failure, whatever the profile says.
        // The goal comes from the survival mode.
        if (isSurvivalLevel()) {
            show(w_._uiFork, false);
            _currentDifficulty = kNormal;
            _totalPalletsToDeliver = palletsToDeliverNow();
        } else {
            UpdatePalletsDeliveryStatusUI(false);
        }
    } else if (_rodeoLevel) {
        // Reached when no level manager exists. The rodeo mode supplies the goal here, and
        // palletsToDeliverNow then keeps returning this stored value.
        _totalPalletsToDeliver = ui_.rodeo().palletsToDeliver();
        show(w_._uiFork, false);
        UpdatePalletsDeliveryStatusUI(false);
    }
}

void LevelFlow::applySound() {
    const int sound = setting(settings::kSoundEffects);
    const int music = setting(settings::kMusic);
    // As the pause panel's switch leaves them: the beeper at a third of the effects volume.
    if (ui_.controls().controlledForklift() && (sound == 0 || sound == 1))
        ui_.controls().controlledForklift()->SetVolumeLevel(static_cast<float>(sound));
    ui_.summaries().setCountingVolume(static_cast<float>(sound));
    if (_soundManager) {
        _soundManager->SetVolume(static_cast<float>(sound));
        _soundManager->SetMusicVolume(static_cast<float>(music));
    }
    // Both players follow the fade value rather than the music setting, so the fade in
    // UpdateBeforeControls can raise it gradually.
    if (w_._audioSource) w_._audioSource->volume = _currentVolume;
    if (w_.BgMusicPlayer) w_.BgMusicPlayer->volume = _currentVolume;
}

// ---- Start popups ----------------------------------------------------------------------------

bool LevelFlow::anyStartPopupShown() const {
    // Looks at each popup's own flag, so one that is switched on under a hidden parent still
    // counts.
    for (const GameObject* p : startPopups())
        if (p && p->activeSelf()) return true;
    return false;
}

std::array<GameObject*, 12> LevelFlow::startPopups() const {
    // Shared by anyStartPopupShown and HidePopup. A new start popup has to be listed here, or it
    // is neither noticed nor closed. Entries may be null.
    return {w_.levelStartPopup,          w_.levelStartPopupZen,          w_.levelStartPopupExtreme,
            w_.levelStartPopupSandbox,   w_.levelStartPopupRandom,       w_.levelStartPopupSurvival,
            w_.levelStartPopupRodeo,     w_.levelStartPopupTrainingDriving, w_.levelStartPopupTrainingPallets,
            w_.levelStartPopupTrainingFork, w_.levelStartPopupTrainingTime, w_.levelStartPopupTrainingCrashes};
}

void LevelFlow::EnableFirstPopup() {
    ui_.controls().setCameraLocked(true);
    ShowPopup(0);
}

void LevelFlow::ShowPopup(int id) {
    // Controls are released before they are locked. The lock lasts until HidePopup takes it off.
    // The id matters to the tutorial alone; other levels choose their popup by kind.
    ui_.controls().ReleaseControls();
    ui_.controls().setLocked(true);
    if (isTutorialScene()) {
        showTutorialPopup(id);
        return;
    }
    if (isRodeoLevel()) {
        ui_.rodeo().ShowStartPopup();
        return;
    }

    Localization& loc = Localization::of(engine());
    // The first kind that matches wins, so the order of these tests matters: difficulty decides
    // the popup only for a level that none of the kinds above it claims.
    if (_lm && _lm->_thisIsTraining) {
        engine().log().info("Driving");
        show(w_.levelStartPopupTrainingDriving, true);
    } else if (isSandboxLevel()) {
        show(w_.levelStartPopupSandbox, true);
    } else if (isSurvivalLevel()) {
        show(w_.levelStartPopupSurvival, true);
        // A survival level shows a plain count with no goal behind it, so the label starts as "0".
        if (w_._palletsDeliveryStatusLabel) w_._palletsDeliveryStatusLabel->SetText("0");
        show(w_._timer, false);
    } else if (isRandomLevel()) {
        show(w_.levelStartPopupRandom, true);
    } else if (_lm && _lm->_thisIsPalletsTraining) {
        show(w_.levelStartPopupTrainingPallets, true);
    } else if (_lm && _lm->_thisIsChallengesTrainingFork) {
        show(w_.levelStartPopupTrainingFork, true);
    } else if (_lm && _lm->_thisIsChallengesTrainingCrashes) {
        show(w_.levelStartPopupTrainingCrashes, true);
    } else if (_lm && _lm->_thisIsChallengesTrainingTime) {
        show(w_.levelStartPopupTrainingTime, true);
        if (w_.levelStartPopupTrainingTimeLabel)
            w_.levelStartPopupTrainingTimeLabel->SetText(
                withValue(loc.Get("ChallengeName2LongLabel"), ConvertFloatToTime(_lm->_finishInTimeEasyChallenge)));
    } else if (_currentDifficulty == kZen) {
        show(w_.levelStartPopupZen, true);
    } else {
        engine().log().info("Else");
        const bool extreme = _currentDifficulty == kExtreme;
        // Extreme has a popup and a difficulty label of its own. Normal, Hard and Easy share the
        // other pair and differ in text and colour.
        show(extreme ? w_.levelStartPopupExtreme : w_.levelStartPopup, true);
        ui_.challenges().UpdateLevelStartPopup();
        Label* label = extreme ? w_._levelStartDifficultyLabelExtreme : w_._levelStartDifficultyLabel;
        if (label) {
            switch (_currentDifficulty) {
                case kNormal: label->SetKey("NormalLabel"); label->color = w_._normalColor; break;
                case kHard: label->SetKey("HardLabel"); label->color = w_._hardColor; break;
                case kEasy: label->SetKey("EasyLabel"); label->color = w_._easyColor; break;
                case kExtreme: label->SetKey("UI_ExtremeDifficulty"); label->color = w_._extremeColor; break;
                // Other difficulty values leave the label's text and colour untouched.
                default: break;
            }
        }
    }
}

void LevelFlow::HidePopup(GameObject*) {
    ui_.controls().holdGamepadPolling();
    playSound(w_._clickSound);
    // The tutorial closes its own popups and returns, so the camera and survival steps below do
    // not run for it.
    if (isTutorialScene()) {
        ui_.controls().setLocked(false);
        hideTutorialPopup();
        return;
    }
    if (CameraModes* modes = cameraModes()) modes->UnlockForksCamera();
    if (_currentDifficulty == kZen) show(w_._crahsesCounter, false);
    // Has to come before the loop that closes the popups, because it checks that the survival
    // popup is still open. That check also keeps a second call from beginning the rounds again.
    if (isSurvivalLevel() && w_.levelStartPopupSurvival && w_.levelStartPopupSurvival->activeSelf()) {
        // The rounds begin and the session clock runs (it counts down to the next drop).
        show(w_._timer, false);
        // Survival starts its clock here, where other levels wait for the first touch of a driving
        // control.
        _levelFinished = false;
        _isAtStart = false;
        ui_.survival().BeginRounds();
    }
    for (GameObject* p : startPopups())
        if (p && p->activeSelf()) p->SetActive(false);
    // Lifts the lock set in ShowPopup, once the popups are down.
    ui_.controls().setLocked(false);
    ui_.controls().ShowAllControls();
}

void LevelFlow::DisableStartPanel() {
    show(w_.levelStartPopup, false);
    // The gamepad popup is not offered in the tutorial scene.
    if (!isTutorialScene()) ui_.controls().OfferGamepadDetectedPopup();
}

void LevelFlow::ShowLevelObjective() {
    Localization& loc = Localization::of(engine());
    std::string objective;
    // These two kinds have no delivery goal to announce, so no banner is shown.
    if (isSandboxLevel() || isSurvivalLevel()) return;
    if (_lm && _lm->_thisIsTraining) objective = loc.Get("FollowTheCheckpointsLabel");
    else if (_lm && _lm->_thisIsChallengesTrainingTime)
        objective = withValue(loc.Get("ChallengeName2Label"), ConvertFloatToTime(_lm->_finishInTimeEasyChallenge));
    else if (_lm && _lm->_thisIsChallengesTrainingFork) objective = loc.Get("ChallengeName1LongLabel");
    else if (_lm && _lm->_thisIsChallengesTrainingCrashes) objective = loc.Get("ChallengeName3Label");
    else objective = loc.Get("DeliverThePalletsLabel");
    ui_.banners().Show(objective, "", "", false);
}

// ---- Every frame -----------------------------------------------------------------------------

void LevelFlow::UpdateBeforeControls() {
    Engine& e = engine();
    // Set by ClearCrashesOnSummary and kept until the reward is granted, which may be many frames
    // later. The grant is reset as it is used, so it pays for one clearing. The summary is then
    // built again with no crashes.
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
        const bool ready = AdvertService::of(e).IsRewardedReady();
        // Checked each frame while the summary is up, since an ad can become ready or run out in
        // the meantime.
        for (WatchRewardedAdButton* b : {w_._clearCrashesAdButton, w_._clearCrashesAdButtonSurvival})
            if (b) ready ? b->SetAdAvailable() : b->SetAdUnavailable();
    }
    // The timer starts with the first touch of a driving control (as seen in the previous frame).
    if (ui_.controls().GetTouchingControls() && _levelFinished && _isAtStart) {
        _levelFinished = false;
        _isAtStart = false;
    }
    if (!_sceneIsMenu && !_levelFinished && !_timepaused) UpdateTimer();

    if (_smoothStart && _soundManager) {
        const float music = _soundManager->musicVolume;
        // The fade waits while the music volume is 0. It climbs by 0.125 a second and stops at 70
        // percent of the music volume: with music at 1, a start from 0 takes 5.6 seconds.
        if (music > 0 && _currentVolume != music) {
            _currentVolume += 0.125f * e.time().deltaTime();
            if (_currentVolume >= 0.7f * music) {
                _currentVolume = 0.7f * music;
                _smoothStart = false;
            }
            if (w_.BgMusicPlayer) w_.BgMusicPlayer->volume = _currentVolume;
        }
    }
}

void LevelFlow::UpdateAfterControls() {
    if (ui_.controls().directionalArrow() && _directionalArrowTarget) {
        Transform& arrow = ui_.controls().directionalArrow()->transform();
        Vector3 target = _directionalArrowTarget->transform().position();
        // The target is brought to the arrow's own height, so the arrow turns level and does not
        // tip towards targets above or below it.
        target.y = arrow.position().y;
        arrow.LookAt(target);
        // The arrow is switched back on while it has a target, even if something else has hidden
        // it.
        if (!ui_.controls().directionalArrow()->activeSelf()) ui_.controls().directionalArrow()->SetActive(true);
    }
    if (_summaryDisplayed)
        if (ProgressBar* bar = activeSummaryBar()) {
            // The smooth step covers a share of the remaining gap, so the bar slows as it nears
            // its target. At 60 frames a second t is about 0.167 and the share about 7.4 percent;
            // a frame of 0.1 seconds or longer jumps straight to the target.
            const float t = clamp01(engine().time().deltaTime() * 10);
            const float s = 3 * t * t - 2 * t * t * t;
            bar->setValue(bar->value() * (1 - s) + ui_.summaries().targetBarValue() * s);
        }
}

ProgressBar* LevelFlow::activeSummaryBar() const {
    // Picks the bar that belongs to the summary on show. The result is null when that widget is
    // unassigned, and the caller then skips the animation.
    if (_survivalLevel) return w_._summaryFinalPointsProgressBarSurvival;
    if (_rodeoLevel) return w_._summaryFinalPointsProgressBarRodeo;
    return ui_.summaries().widgets()._summaryFinalPointsProgressBar;
}

void LevelFlow::UpdateTimer() {
    // Pallet-pressure levels count down to the next drop instead.
    if (_survivalLevel) {
        ui_.survival().UpdateCountdown();
        return;
    }
    // Summed in double precision: an hour of frames in float drifts by seconds. A value written
    // from outside (a restart, another mode) is taken over.
    if (static_cast<float>(_timerSeconds) != timer) _timerSeconds = timer;
    _timerSeconds += engine().time().deltaTime();
    timer = static_cast<float>(_timerSeconds);
    const auto whole = static_cast<long long>(std::floor(_timerSeconds));
    // The text is rebuilt when the whole second changes, not on every frame: going from 59.98 to
    // 60.01 updates the label, going from 60.01 to 60.03 does not.
    if (w_.TimerLabel && whole != _shownTimerSeconds) {
        _shownTimerSeconds = whole;
        w_.TimerLabel->SetText(ConvertFloatToTime(timer));
    }
}

std::string LevelFlow::ConvertFloatToTime(float seconds) { return formatTimerSeconds(seconds); }

// ---- Counts ----------------------------------------------------------------------------------

float LevelFlow::palletsToDeliverNow() const {
    // Without a level manager there is nothing to count, so the last known goal stands.
    if (!_lm) return _totalPalletsToDeliver;
    // Checked in this order so that a checkpoint course never falls through to the pallet
    // container.
    if (_lm->_thisIsTraining) return static_cast<float>(_lm->_Checkpoints.size());
    if (_survivalLevel) return ui_.survival().palletsToDrop();
    return static_cast<float>(childCount(_lm->_palletsContainer));
}

void LevelFlow::RegisterPalletDelivery() {
    _totalPalletsDelivered += 1;
    UpdatePalletsDeliveryStatusUI(false);
    engine().log().info("Adding palet delivered");
    // Told last, so the rodeo mode sees the new count.
    if (_rodeoLevel) ui_.rodeo().afterDelivery();
}

void LevelFlow::RegisterCheckpointCollection() {
    // Checkpoints share the pallet counter, which lets a course reuse the same status label
    // against its checkpoint goal.
    _totalPalletsDelivered += 1;
    UpdatePalletsDeliveryStatusUI(false);
}

void LevelFlow::UnregisterPalletDelivery() {
    // Takes back an earlier delivery when a pallet no longer counts; the label then blinks red
    // instead of green.
    _totalPalletsDelivered -= 1;
    UpdatePalletsDeliveryStatusUI(true);
    engine().log().info("Removing palet delivered");
}

void LevelFlow::UpdatePalletsDeliveryStatusUI(bool negative) {
    // The goal is counted afresh on every update, so it follows pallets added to or removed from
    // the container.
    if (_lm) _totalPalletsToDeliver = palletsToDeliverNow();
    // A rodeo level's count joins with the rodeo mode.
    if (!w_._palletsDeliveryStatusLabel) return;
    std::string text(floatText(_totalPalletsDelivered).view());
    // With 3 of 8 delivered the label reads "3/8", while a survival level reads just "3".
    if (!isSurvivalLevel()) {
        text += "/";
        text += floatText(_totalPalletsToDeliver).view();
    }
    w_._palletsDeliveryStatusLabel->SetText(std::move(text));
    blink(w_._palletsDeliveryStatusLabel, negative ? w_._blinkRedIconColor : w_._blinkGreenIconColor);
}

void LevelFlow::blink(Label* label, Color from) {
    if (!label) return;
    // Jumps to the signal colour and eases back to the base colour in half a second. Setting the
    // colour first makes a repeated blink start from full strength.
    label->color = from;
    TweenColor::Begin(label->gameObject(), 0.5f, w_._baseIconColor).ease = TweenEase::EaseIn;
}

// ---- Crashes ---------------------------------------------------------------------------------

void LevelFlow::showCrashMarkerOver(GameObject& anchor) {
    if (!w_._crashPenaltyObject) return;
    // Shown before its tweens are replayed. The marker may still be up from the last crash, in
    // which case activating it changes nothing and the replay is what makes it appear anew.
    w_._crashPenaltyObject->SetActive(true);
    anchorOver(*w_._crashPenaltyObject, anchor, -200, -200, 200, 200);
    replayTweens(*w_._crashPenaltyObject);
    // A marker that times itself restarts its countdown too (and hides when it runs out).
    if (auto* marker = w_._crashPenaltyObject->GetComponent<CrashPenaltyObject>()) marker->Activate();
}

void LevelFlow::TimePenaltyOnCollision(GameObject* anchor, float penalty) {
    playSound(w_._collisionSound);
    // A null anchor still counts the crash and plays the sound; just the marker and the effect are
    // left out, as they need a place.
    if (anchor) showCrashMarkerOver(*anchor);
    _totalCrashesCount += 1;
    // The penalty is added up separately here and does not change the timer in this method.
    _timePenaltyTotal += penalty;
    if (w_._CrashesUICountLabel) {
        w_._CrashesUICountLabel->SetText(std::string(floatText(_totalCrashesCount).view()));
        blink(w_._CrashesUICountLabel, w_._blinkRedIconColor);
    }
    if (w_.CollisitonFXObject && anchor) {
        w_.CollisitonFXObject->transform().setPosition(anchor->transform().position());
        w_.CollisitonFXObject->SetActive(true);
        // The systems are played explicitly, because the effect object may already be active from
        // an earlier crash.
        for (ParticleSystem* p : w_.CollisitonFXObject->GetComponentsInChildren<ParticleSystem>()) p->Play();
    }
    // Only where the Extreme failure applies does a crash fail the level (FailExtremeMode decides).
    if (_currentDifficulty == kExtreme) FailExtremeMode();
}

void LevelFlow::FailExtremeMode() {
    // Further crashes during the three-second wait stop at _ended, so a single summary is
    // scheduled. Sandbox, random and rodeo levels do not fail this way.
    if (_ended || isSandboxLevel() || isRandomLevel() || isRodeoLevel()) return;
    _ended = true;
    // Read by ShowLevelSummaryScreen, which then shows the failed screen instead of the scored
    // one.
    _levelFailed = true;
    show(w_._rodeoFailMessage, true);
    show(w_.CollisitonFXObject, false);
    if (_lm) _lm->HideFinishLocation();
    // The delay leaves the fail message on screen for three seconds; AdBeforeSummary takes it
    // down.
    ui_.Invoke("AdBeforeSummary", 3.0, [this] { AdBeforeSummary(); });
}

// ---- Modes that join later -------------------------------------------------------------------

// The reward box itself joins with the garage's reward box; until then the request is counted.
void LevelFlow::ShowBoxCollectPanel() {
    ++_boxCollectPanelRequests;
    // The panel is looked for when asked: a box is offered at most a few times a level.
    for (auto& object : ui_.gameObject().scene().objects())
        for (auto& c : object->components())
            if (auto* box = dynamic_cast<RewardBoxOffer*>(c.get()); box && !c->destroyed()) {
                // The first live box found takes the request and the search ends, so one request
                // opens one panel.
                box->ShowBoxCollectPanel();
                return;
            }
}
void LevelFlow::FailSurvivalMode(GameObject& pallet) {
    if (_ended || isSandboxLevel() || isRandomLevel() || isRodeoLevel()) return;
    // The same guard as in FailExtremeMode: a second fallen pallet during the wait changes
    // nothing.
    _ended = true;
    _levelFailed = true;
    // Control is taken away at once here, ahead of the three-second wait. AdBeforeSummary calls
    // this again afterwards, so DeactivateBeforeSummary has to stay repeatable.
    DeactivateBeforeSummary();
    ui_.survival().failed();
    playSound(w_._collisionSound);
    // The marker points at the pallet that ended the run, not at the forklift.
    showCrashMarkerOver(pallet);
    show(w_._rodeoFailMessage, true);
    _survivalFailed = true;
    show(w_.CollisitonFXObject, false);
    ui_.Invoke("AdBeforeSummary", 3.0, [this] { AdBeforeSummary(); });
}

// ---- End of the level ------------------------------------------------------------------------

void LevelFlow::AdBeforeSummary() {
    // A level ends once: a second request while its summary is on screen would count the level
    // end and pay its rewards twice.
    if (_summaryDisplayed) return;
    // Camera preferences are stored before the controls are shut down and the camera is locked.
    SaveTemporaryElements();
    DeactivateBeforeSummary();
    if (w_._rodeoFailMessage && w_._rodeoFailMessage->activeSelf()) w_._rodeoFailMessage->SetActive(false);
    // Stops the clock, so the summary works with a time that no longer changes.
    _levelFinished = true;
    // Level id 0 is passed when there is no profile.
    AdvertService::of(engine()).InterstitialBeforeSummary(ui_.profile() ? ui_.profile()->LevelId() : 0);
    ShowLevelSummaryScreen();
    // One more level end towards the review prompt, counted once the summary is on screen.
    if (ui_.profile()) ui_.profile()->RegisterLevelCompleted();
}

void LevelFlow::DeactivateBeforeSummary() {
    // HideLevelSummaryScreen later gives back the forklift controls, the forklift itself and the
    // camera.
    ui_.controls().DisableControls(0);
    ui_.controls().DisableControls(1);
    ui_.controls().DisableControls(4);
    show(ui_.controls().widgets().angleButton, false);
    show(ui_.controls().widgets().cameraButton, false);
    ui_.controls().TurnOffForkliftControls();
    if (ui_.controls().controlledForklift()) ui_.controls().controlledForklift()->DeactivateControl();
    ui_.controls().setCameraLocked(true);
}

void LevelFlow::ShowLevelSummaryScreen() {
    show(w_._mirror, false);
    // Turns on the per-frame work of the summary, the ad buttons and the bar, and makes
    // AdBeforeSummary ignore further requests. This method itself may run again, as it does after
    // the crashes are cleared.
    _summaryDisplayed = true;
    if (_totalCrashesCount > 0) {
        if (shown(w_._levelSummaryScreen)) show(w_._clearCrashesButton, true);
        if (shown(w_._levelSummaryScreenSurvival)) show(w_._clearCrashesButtonSurvival, true);
    } else {
        // Once the count is 0, as after a watched ad, there is nothing left to clear and both
        // buttons go.
        show(w_._clearCrashesButton, false);
        show(w_._clearCrashesButtonSurvival, false);
    }
    playSound(w_._summarySound);
    show(w_._trainingFailedMark, false);
    show(w_._trainingCompletedMark, false);

    // The kind is tested before the failure flag, so training, rodeo, survival and tutorial levels
    // keep their own summaries even when failed. The failed screen is left for the remaining
    // kinds.
    if (isTrainingLevel()) showTrainingSummary();
    else if (isRodeoLevel()) ui_.rodeo().ShowSummary();
    else if (_survivalLevel) ui_.survival().ShowSummary();
    else if (isTutorialScene()) showTutorialSummary();
    else if (_levelFailed) showFailedScreen();
    else showScoredSummary();
}

void LevelFlow::showTrainingSummary() {
    show(w_._levelSummaryScreenTraining, true);
    Localization& loc = Localization::of(engine());
    std::string task;
    // Success is assumed, and just the time and crash trainings can take it back. The others are
    // finished by reaching their goal.
    bool succeeded = true;
    if (_lm) {
        if (_lm->_thisIsTraining) task = loc.Get("FollowTheCheckpointsLabel");
        else if (_lm->_thisIsPalletsTraining) task = loc.Get("DeliverThePalletsLabel");
        else if (_lm->_thisIsChallengesTrainingFork) task = loc.Get("ChallengeName1LongLabel");
        else if (_lm->_thisIsChallengesTrainingTime) {
            task = withValue(loc.Get("ChallengeName2LongLabel"), ConvertFloatToTime(_lm->_finishInTimeEasyChallenge));
            // The limit is strict, without the second of grace the challenges give: with a limit
            // of 120, a time of exactly 120 fails.
            succeeded = timer < _lm->_finishInTimeEasyChallenge;
        } else if (_lm->_thisIsChallengesTrainingCrashes) {
            task = loc.Get("ChallengeName3LongLabel");
            succeeded = _totalCrashesCount == 0;
        }
    }
    float xp = 0;
    if (succeeded) {
        if (w_._trainingTaskLabel) {
            w_._trainingTaskLabel->SetText(strikeThrough(task));
            w_._trainingTaskLabel->color = w_._challengesCompletedColor;
        }
        show(w_._trainingCompletedMark, true);
        if (ui_.profile()) {
            const int level = ui_.profile()->LevelId();
            // This level is set to 2 and the following id to 1, then both are saved together. A
            // failed try changes neither.
            ui_.profile()->ChangeLevelProgress(level, 2);
            ui_.profile()->ChangeLevelProgress(level + 1, 1);
            ui_.profile()->SaveUserData();
        }
        // The level's value is scaled by 100, so 2.5 becomes 250 experience. Without a level
        // manager it is 0.
        xp = (_lm ? _lm->_experienceForFinishing : 0.0f) * 100;
    } else {
        if (w_._trainingTaskLabel) w_._trainingTaskLabel->SetText(task);
        show(w_._trainingFailedMark, true);
    }
    if (w_._trainingExperienceLabel) w_._trainingExperienceLabel->SetText(formatN0(static_cast<double>(xp)));
    // Runs for a failed try too, with 0 experience.
    if (ui_.profile()) ui_.profile()->SetRewardsToBeAdded(xp, 0, 0);
}

void LevelFlow::showTutorialSummary() {
    show(w_._levelSummaryScreenTutorial, true);
    slideIn(w_._levelSummaryScreenTutorial, {0, 0, 0});
    if (ui_.profile()) {
        // The tutorial has a fixed level id, so the profile's current level is not consulted.
        ui_.profile()->ChangeLevelProgress(kTutorialLevelId, 1);
        ui_.profile()->SaveUserData();
    }
}

void LevelFlow::showFailedScreen() {
    show(w_._levelFailedScreen, true);
    // The panel comes to rest at a height of 67, where the tutorial summary rests at 0.
    slideIn(w_._levelFailedScreen, {0, 67, 0});
}

void LevelFlow::showScoredSummary() {
    show(w_._levelSummaryScreen, true);
    // A summary can be shown twice, for instance after the crashes are cleared. The earlier
    // routine is stopped first, so two of them do not write to the same widgets.
    if (_summaryRoutine) ui_.StopCoroutine(_summaryRoutine);
    // Zen leaves before the challenges are updated, so a Zen run goes through no challenge update
    // here.
    if (_currentDifficulty == kZen) {
        _summaryRoutine = ui_.StartCoroutine(ui_.summaries().UpdatingSummaryScreenZen());
        return;
    }
    ui_.summaries().UpdateSummaryBeforeShowing();
    // Random levels skip the challenges but still get the scored summary.
    if (!isRandomLevel()) ui_.challenges().UpdateChallenges();
    _summaryRoutine = ui_.StartCoroutine(_currentDifficulty == kExtreme ? ui_.summaries().UpdatingSummaryScreenExtreme()
                                                                    : ui_.summaries().UpdatingSummaryScreen());
}

void LevelFlow::HideLevelSummaryScreen() {
    // Puts the clock flags, the forklift controls and the camera back for play before the loading
    // screen goes up.
    _levelFinished = false;
    _isAtStart = true;
    ui_.controls().TurnOnForkliftControls();
    if (ui_.controls().controlledForklift()) ui_.controls().controlledForklift()->ActivateControl();
    ui_.controls().setCameraLocked(false);
    for (GameObject* s : {w_._levelSummaryScreen, w_._levelSummaryScreenTutorial, w_._levelSummaryScreenTraining,
                          w_._levelSummaryScreenRodeo, w_._levelSummaryScreenSurvival})
        show(s, false);
    show(w_._loadingScreen, true);
    // The bar is emptied so that the next summary fills it from zero instead of from the last
    // result.
    if (ui_.summaries().widgets()._summaryFinalPointsProgressBar)
        ui_.summaries().widgets()._summaryFinalPointsProgressBar->setValue(0);
    if (w_._summaryFinalPointsProgressBarRodeo) w_._summaryFinalPointsProgressBarRodeo->setValue(0);
}

void LevelFlow::ClearCrashesOnSummary() {
    AdvertService& ads = AdvertService::of(engine());
    // Without a ready ad the press does nothing and the crashes stay.
    if (!ads.IsRewardedReady()) return;
    ads.ShowRewardedInterstitialAd();
    // Nothing is cleared yet. UpdateBeforeControls does that when the reward is granted, so an ad
    // that grants none leaves the count as it is.
    _clearCrashesAfterAd = true;
}

void LevelFlow::ClearCrashesAfterTimeout() {
    // Clears and rebuilds the summary directly, without waiting for a reward.
    _totalCrashesCount = 0;
    ShowLevelSummaryScreen();
}

// ---- Preferences kept between runs -----------------------------------------------------------

// The camera modes keep both camera preferences.
void LevelFlow::SaveTemporaryElements() {
    if (CameraModes* modes = cameraModes()) modes->SaveTemporaryElements();
}

void LevelFlow::LoadTemporaryElements() {
    // The level id goes along, or 0 when there is no profile.
    if (CameraModes* modes = cameraModes()) modes->LoadTemporaryElements(ui_.profile() ? ui_.profile()->LevelId() : 0);
    if (w_._controlsGrid) w_._controlsGrid->Reposition();
}

void LevelFlow::DeletePreferences() {
    // Removes everything in the engine's preferences, not just what the camera modes keep, and
    // saves at once so the removal lasts.
    engine().prefs().DeleteAll();
    engine().prefs().Save();
}

// ---- Cameras ---------------------------------------------------------------------------------

// The modes and the forks camera belong to the camera modes on the controller's object; the
// gamepad's buttons and the level flow reach them through these.
CameraModes* LevelFlow::cameraModes() const {
    // The component is looked up on first use and then kept. While it is missing the lookup
    // repeats on each call, so a component added later is still found.
    if (!_cameraModes) _cameraModes = ui_.gameObject().GetComponent<CameraModes>();
    return _cameraModes;
}

GameObject* LevelFlow::forksCamera() const {
    const CameraModes* modes = cameraModes();
    // Null when there are no camera modes, so callers have to test the result.
    return modes ? modes->cameraForks() : nullptr;
}

void LevelFlow::ToggleCamerasWidget() {
    // Like the three methods below, does nothing when the controller's object has no camera modes.
    if (CameraModes* modes = cameraModes()) modes->ToggleCamerasWidget();
}
void LevelFlow::ToggleForksCamera() {
    if (CameraModes* modes = cameraModes()) modes->ToggleForksCamera();
}
void LevelFlow::EnableForksCamera() {
    if (CameraModes* modes = cameraModes()) modes->EnableForksCamera();
}
void LevelFlow::DisableForksCamera() {
    if (CameraModes* modes = cameraModes()) modes->DisableForksCamera();
}

// ---- Sounds ----------------------------------------------------------------------------------

void LevelFlow::playSound(const AudioClip& clip) {
    // An unassigned clip or a missing sound manager means silence, so callers need not check
    // either.
    if (clip.valid() && _soundManager) _soundManager->PlaySelectedSound(clip, 0);
}

void LevelFlow::PlayCheckpointCollectSound() { playSound(w_._challengeSound); }

void LevelFlow::SetDirectionalArrowTarget(GameObject* target) {
    _directionalArrowTarget = target;
    // A null target hides the arrow and also stops UpdateAfterControls from turning it and
    // switching it back on.
    if (ui_.controls().directionalArrow()) ui_.controls().directionalArrow()->SetActive(target != nullptr);
}

}  // namespace trovanix
