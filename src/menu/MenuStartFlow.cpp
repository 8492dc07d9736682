/*
 * Brings the menu from its creation to an open screen, and later puts a replaced profile into
 * effect. Awake fetches the profile and raises the loading screen, then Start runs the cloud
 * start-up coroutine, whose callback picks the tutorial or the normal menu flow. The normal flow
 * applies the profile's settings, fills bars and star totals, drops the loading screen and opens
 * the return target. The Apply and Update steps read the profile afresh on each call, so
 * RefreshAllFromPlayerData can run them again. They do nothing while there is no profile.
 */
#include "menu/MenuStartFlow.h"

#include <array>

#include "cloud/CloudSaveManager.h"
#include "core/AppStart.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "garage/GarageScreen.h"
#include "menu/MenuRodeo.h"
#include "menu/mainMenuManager.h"
#include "platform/audio/Audio.h"
#include "platform/input/InputActions.h"
#include "platform/scene/Engine.h"
#include "platform/services/GameServices.h"
#include "platform/services/Notifications.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "services/ConsentFlow.h"

namespace trovanix {

namespace {
using settings::kDifficulty;
using settings::kFrameRateLimit;
using settings::kGraphicsQuality;
using settings::kLanguage;
using settings::kMusic;
using settings::kSoundEffects;

// The profile stores the position in this table, not the rate: a setting of 2 means 100 frames per
// second. Reordering or inserting entries would change the meaning of settings already saved.
constexpr std::array<int, 5> kFrameRates = {30, 60, 100, 120, 144};
// Ultra, High, Medium, Low as the engine's quality levels.
constexpr std::array<int, 4> kQualityLevels = {3, 2, 1, 0};
// Indexed by the saved difficulty, so the order is that of the stored values and not of rising
// hardness: 0 is normal, 1 hard and 2 easy.
constexpr std::array<const char*, 5> kDifficultyLabels = {"NormalLabel", "HardLabel", "EasyLabel", "UI_Zen",
                                                          "UI_ExtremeDifficulty"};
}  // namespace

// The quoted names are the keys under which the fields are described, so a renamed member needs
// its string checked against the scene data. Run-time state such as input_ and the flags is left
// out.
void MenuStartFlow::describeFields(FieldTable<MenuStartFlow>& f) {
    f.add("_menuMusic", &MenuStartFlow::_menuMusic);
    f.add("_adIcons", &MenuStartFlow::_adIcons);
    f.add("_careerStarsLabel", &MenuStartFlow::_careerStarsLabel);
    f.add("_trainingStarsLabel", &MenuStartFlow::_trainingStarsLabel);
    f.add("_rodeoStarsLabel", &MenuStartFlow::_rodeoStarsLabel);
    f.add("_palletPressureStarsLabel", &MenuStartFlow::_palletPressureStarsLabel);
    f.add("_difficultyLabel", &MenuStartFlow::_difficultyLabel);
    f.add("_gamepadIndicator", &MenuStartFlow::_gamepadIndicator);
}

void MenuStartFlow::describeHandlers(PartHandlerTable<MenuStartFlow>& h) {
    h.add("StartNormalMenuFlow", &MenuStartFlow::StartNormalMenuFlow);
    h.add("StartTutorialLevelWithoutMenu", &MenuStartFlow::StartTutorialLevelWithoutMenu);
    h.add("CheckForGamepad", &MenuStartFlow::CheckForGamepad);
}

// ---- Creation and start ---------------------------------------------------------------------

void MenuStartFlow::Awake() {
    MenuScreens& screens = menu().screens();
    show(screens._enviro, false);
    // Has to be set before a part calls profile(), which returns this pointer. The controller's
    // OnEnable also subscribes to profile reloads only when it is set.
    menu()._playerData = PlayerDataManager::Instance(engine());
    // The cloud manager lives for the whole run from the menu's first start: the pause, quit and
    // milestone uploads go through it.
    CloudSaveManager::Instance(engine());
    const auto file = engine().options().contentDir / "config" / "input_actions.json";
    // An InputActionsError is logged and input_ stays null, so the menu still starts, just without
    // its action maps. A map missing from a loaded file is skipped.
    try {
        input_ = InputActionAsset::load(engine().input(), file);
        if (InputActionMap* player = input_->FindActionMap("Player")) player->Disable();
        if (InputActionMap* ui = input_->FindActionMap("UI")) ui->Enable();
    } catch (const InputActionsError& e) {
        engine().log().error(e.what());
    }
    show(screens._LoadingScreen, true);
}

void MenuStartFlow::Start() {
    menu().review().StartInitReview(false);
    GameServices& services = GameServices::For(engine());
    // Signing in is optional: an exception becomes a warning, and the empty callback means the
    // flow neither waits for the result nor acts on it.
    try {
        services.Activate();
        services.Authenticate([](SignInStatus) {});
    } catch (const std::exception& e) {
        engine().log().warning(std::string("Game services: ") + e.what());
    }
    // Neither the tutorial nor the menu opens until this routine calls back, so the loading screen
    // raised in Awake stays up meanwhile.
    menu().StartCoroutine(menu().cloud().ResolveAdroidStartupFlow([this](bool goToTutorial) {
        if (goToTutorial) StartTutorialLevelWithoutMenu();
        else StartNormalMenuFlow();
    }));
}

void MenuStartFlow::StartTutorialLevelWithoutMenu() {
    tutorialStarted_ = true;
    // The level id is set before the load is requested, so the profile already names level 0 when
    // the tutorial scene starts.
    if (PlayerDataManager* p = profile()) p->SetLevelId(0);
    engine().LoadScene(kTutorialScene);
    // A load asked for inside a frame happens at its end; when the menu is still there a frame
    // later, the tutorial could not be loaded, and the player gets the menu instead of a loading
    // screen that never ends.
    if (engine().inFrame()) menu().StartCoroutine(MenuIfTutorialMissing());
}

Routine MenuStartFlow::MenuIfTutorialMissing() {
    co_await Wait::nextFrame();
    engine().log().error(std::string("The tutorial level \"") + kTutorialScene +
                         "\" could not be loaded; the menu opens instead.");
    // tutorialStarted_ is not cleared, so after this fallback tutorialStarted(), tutorialMissing()
    // and menuFlowStarted() all return true. Code asking whether the tutorial is really running
    // has to look at more than the first.
    tutorialMissing_ = true;
    StartNormalMenuFlow();
}

// ---- The normal menu flow -------------------------------------------------------------------

void MenuStartFlow::StartNormalMenuFlow() {
    // Cleared so that the list describes the latest run only. Each name is added before its work
    // begins, which makes the last entry the step in progress if the flow stops early.
    steps_.clear();
    MenuBars& bars = menu().bars();
    MenuScreens& screens = menu().screens();
    PlayerDataManager* p = profile();

    step("language");
    ApplyLanguage();
    step("gamepad");
    CheckForGamepad();
    step("review");
    menu().review().StartInitReview(false);
    step("frame rate");
    ApplyFrameRate();
    step("quality and difficulty");
    SetQualitySettings();
    UpdateDifficultyLabels();
    step("advert icons");
    for (GameObject* icon : _adIcons) show(icon, true);
    step("consent");
    ConsentFlow::of(menu().engine()).CheckForConsent();
    step("environment");
    show(screens._enviro, true);
    step("turbo");
    // Both flags are raised ahead of the license bar and counter steps, so they are already true
    // when the bars are first filled.
    bars.turboUpdatingExperience = true;
    bars.turboUpdatingMoney = true;
    step("starting items");
    // Runs before LoadCustomization below, so the default items and slot values are in the profile
    // by the time the garage loads.
    UnlockElementsAtStart();
    step("license bar");
    bars.SetExperienceAtStart();
    step("star totals");
    UpdateStarTotals();
    step("counters");
    bars.ShowCountersFromProfile();
    bars.UpdateExperienceCashAndLetters();
    step("customization");
    if (screens._garage) screens._garage->LoadCustomization();
    step("sound");
    ApplySound();
    step("hide loading");
    show(screens._DevMenu, false);
    show(screens._driverDisplay, false);
    // Hidden only after the settings, bars and garage have been brought up to date, so the player
    // doesn't watch them change. The return target opens right after.
    show(screens._LoadingScreen, false);
    step("return target");
    const int target = p ? p->_goToLevelSelection : 0;
    const bool subScreen = screens.OpenReturnTarget(target);
    // The counting animation is for a player coming back to a sub-screen with something pending.
    // Any nonzero amount is enough: 0 cash, 0 experience and 3 letters still starts it. The listed
    // objects are hidden at once to make room, while the tween follows after a delay of 0.5.
    if (subScreen && p &&
        (p->GetCashToBeAdded() != 0 || p->GetExperienceToBeAdded() != 0 || p->GetLettersToBeAdded() != 0)) {
        for (GameObject* o : bars._tempHideObjectsToShowCurrency) show(o, false);
        menu().Invoke("TweenCurrencyAndExperienceIn", 0.5, [&bars] { bars.TweenCurrencyAndExperienceIn(); });
    }
    step("notifications");
    NotificationService::For(menu().engine()).CancelAllDisplayedNotifications();
    flowStarted_ = true;
}

// Called through the controller's OnPlayerDataReloaded subscription. It leaves out consent, the
// loading screen and the return target, so the player stays on the current screen, and it records
// no steps.
void MenuStartFlow::RefreshAllFromPlayerData() {
    ApplyLanguage();
    CheckForGamepad();
    ApplyFrameRate();
    SetQualitySettings();
    UpdateDifficultyLabels();
    UpdateStarTotals();
    menu().bars().ShowCountersFromProfile();
    menu().bars().UpdateExperienceCashAndLetters();
    if (menu().screens()._garage) menu().screens()._garage->LoadCustomization();
    ApplySound();
}

// ---- Steps ----------------------------------------------------------------------------------

void MenuStartFlow::ApplyLanguage() {
    PlayerDataManager* p = profile();
    Localization& loc = Localization::of(engine());
    const auto& languages = loc.languages();
    if (!p || languages.empty()) return;
    int index = p->GetPlayerSettings(kLanguage);
    // An index outside the list falls back to the first language and is written back: a saved 7
    // with five languages becomes 0. The empty-list check above keeps a valid choice from being
    // reset when no languages are there.
    if (index < 0 || static_cast<std::size_t>(index) >= languages.size()) {
        index = 0;
        p->ChangePlayerSettings(kLanguage, 0);
    }
    loc.setLanguage(languages[static_cast<std::size_t>(index)]);
}

void MenuStartFlow::CheckForGamepad() {
    const bool connected = engine().input().gamepad.connected;
    // Acts on a change only, so repeated calls are cheap. As gamepadActive_ starts false, a first
    // call without a gamepad returns here and leaves the indicator as the scene set it.
    if (connected == gamepadActive_) return;
    gamepadActive_ = connected;
    engine().log().info(connected ? "Activating gamepad controls" : "Deactivating gamepad controls");
    show(_gamepadIndicator, connected);
    menu().settings().ShowGamepad(connected);
}

void MenuStartFlow::ApplyFrameRate() {
    const PlayerDataManager* p = profile();
    if (!p) return;
    const int index = p->GetPlayerSettings(kFrameRateLimit);
    // Unlike the language, an index out of range is not corrected in the profile; the engine
    // simply keeps its current limit.
    if (index >= 0 && static_cast<std::size_t>(index) < kFrameRates.size())
        engine().time().targetFrameRate = kFrameRates[static_cast<std::size_t>(index)];
}

void MenuStartFlow::SetQualitySettings() {
    const PlayerDataManager* p = profile();
    if (!p) return;
    const int index = p->GetPlayerSettings(kGraphicsQuality);
    if (index >= 0 && static_cast<std::size_t>(index) < kQualityLevels.size())
        engine().device().qualityLevel = kQualityLevels[static_cast<std::size_t>(index)];
    // Anti-aliasing: 0 two samples per pixel, 1 off; other values leave it as it is.
    const int antiAliasing = p->GetPlayerSettings(settings::kAntiAliasing);
    if (antiAliasing == 0) engine().device().antiAliasing = 2;
    else if (antiAliasing == 1) engine().device().antiAliasing = 0;
}

void MenuStartFlow::UpdateDifficultyLabels() {
    const PlayerDataManager* p = profile();
    if (!p || !_difficultyLabel) return;
    const int d = p->GetPlayerSettings(kDifficulty);
    if (d >= 0 && static_cast<std::size_t>(d) < kDifficultyLabels.size())
        _difficultyLabel->SetKey(kDifficultyLabels[static_cast<std::size_t>(d)]);
}

void MenuStartFlow::UpdateStarTotals() {
    const PlayerDataManager* p = profile();
    if (!p) return;
    // Adds up value(progress) over the level ids from..to, both ends included. The totals passed
    // to formatCount follow from these ranges: 80 career levels at 3 stars give 240, 18 training
    // levels at 1 give 18, and 10 levels at 3 give 30. Changing a range means changing its total
    // too.
    auto sum = [p](int from, int to, auto value) {
        int total = 0;
        for (int id = from; id <= to; ++id) total += value(p->GetLevelProgress(id));
        return total;
    };
    // Career: 1..3 stars, 4 is three stars completed on Extreme.
    const int career = sum(1, 80, [](int v) { return std::clamp(v, 0, 3); });
    // A training level is worth a single star, earned at progress 2 or more; a progress of 1
    // counts nothing.
    const int training = sum(100, 117, [](int v) { return v >= 2 ? 1 : 0; });
    const int rodeo = sum(172, 181, [](int v) { return std::clamp(v, 0, 3); });
    const int pressure = sum(200, 209, [](int v) { return std::clamp(v, 0, 3); });
    if (_careerStarsLabel) _careerStarsLabel->SetText(formatCount(career, 240));
    if (_trainingStarsLabel) _trainingStarsLabel->SetText(formatCount(training, 18));
    if (_rodeoStarsLabel) _rodeoStarsLabel->SetText(formatCount(rodeo, 30));
    if (MenuRodeo* screen = menu().screens()._rodeo) screen->GetCurrentTotalRodeoStars();
    if (_palletPressureStarsLabel) _palletPressureStarsLabel->SetText(formatCount(pressure, 30));
    menu().career().SetupCarrerScreen();
}

void MenuStartFlow::UnlockElementsAtStart() {
    PlayerDataManager* p = profile();
    if (!p) return;
    // Raises an item's unlock value to 2 but never lowers it, so running this at each menu start
    // leaves higher values alone.
    auto own = [p](int item) {
        if (p->GetItemUnlockData(item) < 2) p->ChangeUnlockData(item, 2);
    };
    for (int item : {0, 10, 50, 100, 104, 108, 112}) own(item);
    for (int item = 90; item <= 98; ++item) own(item);
    for (int item = 35; item <= 39; ++item) own(item);
    const std::array<std::pair<int, int>, 3> slots = {{{4, 4}, {5, 8}, {6, 12}}};
    // A default goes in only where the slot holds 0, which keeps the player's own choice. The size
    // check skips slots that a shorter table doesn't have.
    for (auto [slot, value] : slots)
        if (p->profile.playerCurrentCustomizationDataTable.size() > static_cast<std::size_t>(slot) &&
            p->profile.playerCurrentCustomizationDataTable[static_cast<std::size_t>(slot)] == 0)
            p->ChangeCurrentCustomization(slot, value);
}

void MenuStartFlow::ApplySound() {
    const PlayerDataManager* p = profile();
    if (!p) return;
    // The integer settings serve directly as volumes: 0 is silent and 1 is full volume.
    const auto sound = static_cast<float>(p->GetPlayerSettings(kSoundEffects));
    const auto music = static_cast<float>(p->GetPlayerSettings(kMusic));
    if (SoundManager* manager = SoundManager::Instance(engine())) {
        manager->SetVolume(sound);
        manager->SetMusicVolume(music);
    }
    if (_menuMusic) {
        _menuMusic->volume = music;
        show(&_menuMusic->gameObject(), true);
        // Music that is already playing is not restarted, so a profile refresh changes its volume
        // without a jump back to the beginning.
        if (!_menuMusic->isPlaying()) _menuMusic->Play();
    }
    if (AudioSource* counting = menu().bars()._countingSoundSource) counting->volume = music;
}

}  // namespace trovanix
