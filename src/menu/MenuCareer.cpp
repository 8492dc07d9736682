/*
 * Runs the career part of the menu: the warehouse overview, the warehouse pages with their levels,
 * the difficulty bar and the start of a level. Profile data is turned into labels, locks and stars
 * by the Setup methods, and taps then move _selectedWarehouse and _selectedLevel, where -1 means
 * no level. A first tap selects and a second tap on the same open item enters it. The star total
 * is cached by GetCurrentTotalStars, which must run before the methods that read the cache. Locks
 * are worked out again from the profile before a page opens from its button or a level starts.
 */
#include "menu/MenuCareer.h"

#include <array>

#include "core/LevelIds.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "menu/MenuButtons.h"
#include "menu/MenuProgress.h"
#include "menu/MenuViews.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/Difficulty.h"

namespace trovanix {

using namespace progress;

namespace {

// These are the values stored in the difficulty setting. They also index kDescriptions and the
// colour table in setDifficulty, so renumbering one would mix up texts, colours and saved choices.
constexpr int kNormal = 0, kHard = 1, kEasy = 2, kZen = 3, kExtreme = 4;
// Indexed by the setting's value, not by the order on the bar: value 2 is Easy here, though Easy
// stands second in kBarOrder.
constexpr std::array<const char*, 5> kDescriptions = {"UI_NormalModeDescription", "UI_HardModeDescription",
                                                      "UI_EasyModeDescription", "UI_ZenDescription",
                                                      "UI_ExtremeDifficultyDescription"};
// The level screen's order, Right goes forwards: Zen, Easy, Normal, Hard, Extreme.
constexpr std::array<int, 5> kBarOrder = {kZen, kEasy, kNormal, kHard, kExtreme};

}  // namespace

// Registers the scene fields of the career view under their names. The lists may be shorter than
// the code's ranges and single fields may stay null, which is why later code checks sizes and
// pointers before use.
void MenuCareer::Widgets::describeFields(FieldTable<Widgets>& f) {
    f.add("_warehouseButtons", &Widgets::_warehouseButtons);
    f.add("_warehouseImages", &Widgets::_warehouseImages);
    f.add("_levelsButtons", &Widgets::_levelsButtons);
    f.add("_careerStarsLabels", &Widgets::_careerStarsLabels);
    f.add("_warehouseLabels", &Widgets::_warehouseLabels);
    f.add("_warehouseStarsLabel", &Widgets::_warehouseStarsLabel);
    f.add("_warehouseEasyLabel", &Widgets::_warehouseEasyLabel);
    f.add("_warehouseNormalLabel", &Widgets::_warehouseNormalLabel);
    f.add("_warehouseHardLabel", &Widgets::_warehouseHardLabel);
    f.add("_warehouseExtremeLabel", &Widgets::_warehouseExtremeLabel);
    f.add("_openWarehouseButton", &Widgets::_openWarehouseButton);
    f.add("_unlockHint", &Widgets::_unlockHint);
    f.add("_levelPanel", &Widgets::_levelPanel);
    f.add("_levelEasyLabel", &Widgets::_levelEasyLabel);
    f.add("_levelNormalLabel", &Widgets::_levelNormalLabel);
    f.add("_levelHardLabel", &Widgets::_levelHardLabel);
    f.add("_levelExtremeLabel", &Widgets::_levelExtremeLabel);
    f.add("_challengeGroupSprites", &Widgets::_challengeGroupSprites);
    f.add("_challengeGroupIcons", &Widgets::_challengeGroupIcons);
    f.add("_challengeGroupLocked", &Widgets::_challengeGroupLocked);
    f.add("_extremeBaseIcon", &Widgets::_extremeBaseIcon);
    f.add("_difficultyBarLabel", &Widgets::_difficultyBarLabel);
    f.add("_difficultyDescription", &Widgets::_difficultyDescription);
    f.add("_difficultyBarBackground", &Widgets::_difficultyBarBackground);
    f.add("_normalColor", &Widgets::_normalColor);
    f.add("_hardColor", &Widgets::_hardColor);
    f.add("_easyColor", &Widgets::_easyColor);
    f.add("_zenColor", &Widgets::_zenColor);
    f.add("_extremeColor", &Widgets::_extremeColor);
    f.add("_levelsStartButton", &Widgets::_levelsStartButton);
    f.add("_levelStartButton", &Widgets::_levelStartButton);
    f.add("_extremeLockedPrompt", &Widgets::_extremeLockedPrompt);
    f.add("_levelLockedReason", &Widgets::_levelLockedReason);
    f.add("_difficultyInfoPanel", &Widgets::_difficultyInfoPanel);
    f.add("_difficultyInfoLabel", &Widgets::_difficultyInfoLabel);
    f.add("_careerNewMarker", &Widgets::_careerNewMarker);
}

// Registers the handlers by name. SelectWarehouse and SelectLevel receive the tapped button and
// read the warehouse or level number from its object name.
void MenuCareer::describeHandlers(PartHandlerTable<MenuCareer>& h) {
    h.add("SelectWarehouse", &MenuCareer::SelectWarehouse);
    h.add("SelectWarehouseDefault", &MenuCareer::SelectWarehouseDefault);
    h.add("WarehouseScreen", &MenuCareer::WarehouseScreen);
    h.add("SelectLevel", &MenuCareer::SelectLevel);
    h.add("StartLevel", &MenuCareer::StartLevel);
    h.add("ShowExtremeDifficultyLockedPrompt", &MenuCareer::ShowExtremeDifficultyLockedPrompt);
    h.add("HideExtremeDifficultyLockedPrompt", &MenuCareer::HideExtremeDifficultyLockedPrompt);
    h.add("ToggleDifficultyInformation", &MenuCareer::ToggleDifficultyInformation);
    h.add("SetDifficultyNormal", &MenuCareer::SetDifficultyNormal);
    h.add("SetDifficultyHard", &MenuCareer::SetDifficultyHard);
    h.add("SetDifficultyEasy", &MenuCareer::SetDifficultyEasy);
    h.add("SetDifficultyZen", &MenuCareer::SetDifficultyZen);
    h.add("SetDifficultyExtreme", &MenuCareer::SetDifficultyExtreme);
    h.add("SetDifficultyRight", &MenuCareer::SetDifficultyRight);
    h.add("SetDifficultyLeft", &MenuCareer::SetDifficultyLeft);
}

void MenuCareer::setUp() {
    // w_ points into the view without owning it, so it is good for as long as the view lives. The
    // other methods read their widgets through it, so this has to run before them. When no view is
    // found, w_ keeps its earlier value.
    if (CareerView* view = menu().gameObject().GetComponentInChildren<CareerView>(true)) w_ = &view->w;
}

mainMenuButton* MenuCareer::levelButton(int id) const {
    const std::size_t i = static_cast<std::size_t>(id - 1);
    // Level ids start at 1 and the list at 0, so level 7 is entry 6. For id 0 the subtraction
    // wraps to a huge index, but the id < 1 test returns before it is used.
    if (id < 1 || i >= w_->_levelsButtons.size()) return nullptr;
    return componentOf<mainMenuButton>(w_->_levelsButtons[i]);
}

// Normal stands in when there is no profile. The stored value is passed on unchecked, so callers
// that index with it test its range first.
int MenuCareer::difficulty() const {
    const PlayerDataManager* p = profile();
    return p ? p->GetPlayerSettings(settings::kDifficulty) : kNormal;
}

const std::string& MenuCareer::levelPanelText(int group) const {
    // Groups run from easy (0) to extreme (3) and are clamped, so -1 reads group 0 and 9 reads
    // group 3. The reference is to panelText_, whose content changes with the next
    // SetupStarsForLevel.
    return panelText_[static_cast<std::size_t>(std::clamp(group, 0, 3))];
}

// ---- Stars, percentages and locks -----------------------------------------------------------

float MenuCareer::GetCurrentTotalStars() {
    // More than a getter: it recounts the stars from the profile, stores the total that
    // SetupWarehouseLocks and SelectWarehouse read, and rewrites the star labels.
    _currentTotalStars = static_cast<float>(TotalCareerStars(profileData()));
    // The marker goes once a star is earned. Nothing here brings it back when the total returns to
    // zero.
    if (_currentTotalStars > 0) show(w_->_careerNewMarker, false);
    for (Label* l : w_->_careerStarsLabels)
        if (l) l->SetText(formatCount(static_cast<int>(_currentTotalStars), kCareerStarsMaximum));
    return _currentTotalStars;
}

void MenuCareer::SetupStarsForWarehouse(int warehouse) {
    if (warehouse < 0 || warehouse >= kWarehouses) return;
    const WarehouseSummary s = SummaryOfWarehouse(profileData(), warehouse);
    // The maxima scale with the number of levels. A warehouse of 10 levels gives 30 stars, 10
    // easy, 30 normal, 20 hard and 10 extreme.
    const int n = s.levels;
    const auto set = [](Label* l, int count, int maximum) {
        if (l) l->SetText(formatCount(count, maximum));
    };
    set(w_->_warehouseStarsLabel, s.counts.stars, 3 * n);
    set(w_->_warehouseEasyLabel, s.counts.easy, n);
    set(w_->_warehouseNormalLabel, s.counts.normal, 3 * n);
    set(w_->_warehouseHardLabel, s.counts.hard, 2 * n);
    set(w_->_warehouseExtremeLabel, s.counts.extreme, n);
    // The labels above are one shared set that shows the last warehouse passed in, while the
    // percentage goes to that warehouse's own button.
    if (static_cast<std::size_t>(warehouse) < w_->_warehouseButtons.size())
        if (auto* b = componentOf<mainMenuButton>(w_->_warehouseButtons[static_cast<std::size_t>(warehouse)]))
            b->UpdateButtonProgress(static_cast<float>(s.percent));
}

// The passes set each look both ways: after a cloud load replaced the profile with one that has
// less, a button must not keep an open look its level no longer has.
void MenuCareer::SetupWarehouseLocks() {
    // Uses the cached star total, so GetCurrentTotalStars must have run since the profile last
    // changed; SetupCarrerScreen calls it first.
    for (std::size_t w = 0; w < w_->_warehouseButtons.size(); ++w)
        SetButtonOpen(w_->_warehouseButtons[w], WarehouseOpen(static_cast<int>(w), static_cast<int>(_currentTotalStars)));
}

void MenuCareer::SetupLevelLocks() {
    const ProfileData& p = profileData();
    for (std::size_t b = 0; b < w_->_levelsButtons.size(); ++b) {
        const int id = static_cast<int>(b) + 1;
        const bool open = CareerLevelOpen(p, id);
        SetButtonOpen(w_->_levelsButtons[b], open);
        if (mainMenuButton* button = levelButton(id)) {
            // Opening a level here changes just the stars' background. The lock sprites of a level
            // that has opened since are replaced by SetupStarsForAllLevels, so that pass has to
            // follow.
            if (open) button->SetStarsOpaque();
            else button->ShowLockedStars();
        }
    }
}

// Walks the level ids and not the button list, and ids without a button are skipped. An open level
// shows its saved progress, from 0 to 4.
void MenuCareer::SetupStarsForAllLevels() {
    const ProfileData& p = profileData();
    for (int id = kFirstCareerLevel; id <= kLastCareerLevel; ++id)
        if (mainMenuButton* b = levelButton(id)) {
            if (CareerLevelOpen(p, id)) b->ShowProgressStars(Entry(p.levelsSaveDataTable, id));
            else b->ShowLockedStars();
        }
}

void MenuCareer::SetupCarrerScreen() {
    // Comes first because the lock pass below reads the total it stores.
    GetCurrentTotalStars();
    // Warehouse 0 is last on purpose: each call overwrites the shared labels, so they end on the
    // warehouse whose image is shown below, while the other buttons have already received their
    // percentages.
    for (int w : {1, 2, 3, 4, 5, 6, 7, 0}) SetupStarsForWarehouse(w);
    SetupWarehouseLocks();
    SetupLevelLocks();
    for (Widget* image : w_->_warehouseImages)
        if (image) show(&image->gameObject(), false);
    if (!w_->_warehouseImages.empty() && w_->_warehouseImages[0]) show(&w_->_warehouseImages[0]->gameObject(), true);
    if (w_->_unlockHint) show(&w_->_unlockHint->gameObject(), false);
    SetupStarsForAllLevels();
}

// ---- The overview and the level pages --------------------------------------------------------

void MenuCareer::CareerScreen() {
    clickSound();
    MenuScreens& screens = menu().screens();
    // Everything is hidden first, and the career screen is shown only at the end, when its
    // contents are filled in. Deactivating later would hide it again.
    screens.DeactivateAllScreens();
    SetupCarrerScreen();
    SelectWarehouseDefault();
    show(screens._CareerScreen, true);
}

void MenuCareer::DeselectAllWarehouses() {
    DeselectAll<mainMenuButton>(w_->_warehouseButtons);
    for (Widget* image : w_->_warehouseImages)
        if (image) show(&image->gameObject(), false);
}

void MenuCareer::DeselectAllLevels() { DeselectAll<mainMenuButton>(w_->_levelsButtons); }

// Puts the overview back on warehouse 0 with no level chosen. Warehouse 0 is treated as open,
// without asking WarehouseOpen.
void MenuCareer::SelectWarehouseDefault() {
    DeselectAllWarehouses();
    if (!w_->_warehouseButtons.empty())
        if (auto* b = componentOf<mainMenuButton>(w_->_warehouseButtons[0])) b->Select();
    if (!w_->_warehouseImages.empty() && w_->_warehouseImages[0]) {
        show(&w_->_warehouseImages[0]->gameObject(), true);
        w_->_warehouseImages[0]->setColor(Color::white());
    }
    // Recorded as selected, so the next tap on warehouse 0 opens its page straight away.
    _selectedWarehouse = 0;
    _selectedLevel = -1;
    SetupStarsForLevel(1);
    SetupStarsForWarehouse(0);
    show(w_->_warehouseLabels, true);
    show(w_->_openWarehouseButton, true);
    if (w_->_unlockHint) show(&w_->_unlockHint->gameObject(), false);
    SetCurrentDifficulty();
}

// The first tap on a warehouse selects it and shows its figures or what it still needs. A second
// tap opens its page if it is unlocked; on a locked one it just shows the hint again.
void MenuCareer::SelectWarehouse(GameObject* button) {
    clickSound();
    DeselectAllWarehouses();
    DeselectAllLevels();
    SetCurrentDifficulty();
    // A button whose name is no number selects warehouse 0, and a number that is too high selects
    // the last one, so the array accesses by w below stay in range.
    const int w = std::clamp(ButtonNumber(button), 0, kWarehouses - 1);
    if (auto* b = componentOf<mainMenuButton>(button)) b->Select();
    Widget* image = static_cast<std::size_t>(w) < w_->_warehouseImages.size() ? w_->_warehouseImages[w] : nullptr;
    if (image) show(&image->gameObject(), true);
    // No level is selected after a change of warehouse, so the start panel must not remain from
    // the previous choice.
    show(w_->_levelsStartButton, false);
    _selectedLevel = -1;
    const bool open = WarehouseOpen(w, static_cast<int>(_currentTotalStars));
    // Compared before _selectedWarehouse is updated below; afterwards the test would be true for
    // each tap on an open warehouse, and the first one would already open the page.
    if (w == _selectedWarehouse && open) {
        WarehouseScreen();
        SetupStarsForLevel(CareerLevelId(w, 1));
        return;
    }
    _selectedWarehouse = w;
    SetupStarsForLevel(CareerLevelId(w, 1));
    if (open) {
        SetupStarsForWarehouse(w);
        show(w_->_warehouseLabels, true);
        show(w_->_openWarehouseButton, true);
        if (w_->_unlockHint) show(&w_->_unlockHint->gameObject(), false);
        if (image) image->setColor(Color::white());
    } else {
        show(w_->_warehouseLabels, false);
        show(w_->_openWarehouseButton, false);
        if (w_->_unlockHint) {
            // Shows the stars owned against the stars needed: with 12 stars and a threshold of 40
            // the hint reads "12 / 40".
            w_->_unlockHint->SetText(std::to_string(static_cast<int>(_currentTotalStars)) + " / " +
                                     std::to_string(kStarsToUnlockWarehouse[static_cast<std::size_t>(w)]));
            show(&w_->_unlockHint->gameObject(), true);
        }
        // A locked warehouse's image becomes a faint black shape. Selecting an open one sets it
        // back to white.
        if (image) image->setColor(Color{0, 0, 0, 0.2f});
    }
}

void MenuCareer::WarehouseScreen() {
    // The page of a locked warehouse never opens from its button.
    if (!WarehouseOpen(_selectedWarehouse, static_cast<int>(GetCurrentTotalStars()))) return;
    openPage();
}

// Shows the page of _selectedWarehouse without asking whether it is open. WarehouseScreen checks
// that before the call, while SelectWarehouseAndOpen relies on the player coming from one of its
// levels. The level buttons lose their highlight here, but _selectedLevel is left to the callers.
void MenuCareer::openPage() {
    clickSound();
    MenuScreens& screens = menu().screens();
    screens.DeactivateAllScreens();
    DeselectAllLevels();
    show(screens._MainMenuClatter, false);
    if (static_cast<std::size_t>(_selectedWarehouse) < screens._warehouseScreens.size())
        show(screens._warehouseScreens[static_cast<std::size_t>(_selectedWarehouse)], true);
    show(w_->_levelPanel, true);
    if (w_->_levelLockedReason) show(&w_->_levelLockedReason->gameObject(), false);
    showObjectsHiddenForTheBars();
}

void MenuCareer::SelectWarehouseAndOpen(int warehouse) {
    // Back from one of the warehouse's levels: its page, as the player left it.
    SetupCarrerScreen();
    // Set after SetupCarrerScreen, which leaves the shared labels on warehouse 0. An index outside
    // the range is clamped, so -1 opens the page of warehouse 0.
    _selectedWarehouse = std::clamp(warehouse, 0, kWarehouses - 1);
    _selectedLevel = -1;
    openPage();
    SetCurrentDifficulty();
    SetupStarsForLevel(CareerLevelId(_selectedWarehouse, 1));
}

// ---- Levels ---------------------------------------------------------------------------------

std::string MenuCareer::whyLocked(int levelId) const {
    // The checks go from the widest lock to the narrowest and the first that fails supplies the
    // text; an empty result means the level may start. Stars are counted from the profile here,
    // not taken from the cached total.
    const ProfileData& p = profileData();
    Localization& texts = Localization::of(engine());
    const auto w = WarehouseOfLevel(levelId);
    if (!w) return texts.Get("UI_LevelNotInCareer");
    const int stars = TotalCareerStars(p);
    if (!WarehouseOpen(*w, stars))
        return texts.Format("UI_CollectStarsToOpenWarehouse",
                            {std::to_string(kStarsToUnlockWarehouse[static_cast<std::size_t>(*w)]), std::to_string(stars)});
    // The text names the level before this one: for level 12 it asks for level 11.
    if (!CareerLevelOpen(p, levelId)) return texts.Format("UI_FinishPreviousLevelToOpen", {std::to_string(levelId - 1)});
    // This lock depends on the chosen difficulty, so the same level can be closed on Extreme and
    // startable on Hard.
    if (difficulty() == kExtreme && !ExtremeAllowed(CountsOfLevel(p, levelId))) return texts.Get("UI_ExtremeLockedPrompt");
    return {};
}

void MenuCareer::refreshStartPanel() {
    // With no level selected the panel stays as it is.
    if (_selectedLevel == -1) return;
    const std::string why = whyLocked(_selectedLevel);
    // A level that only Extreme keeps closed shows its start panel with the Extreme prompt over
    // the start button; any other lock shows no start panel.
    const bool extremeOnly = !why.empty() && CareerLevelPlayable(profileData(), _selectedLevel);
    // With no reason the panel and its start button show. With Extreme as the sole lock the panel
    // shows, but the prompt takes the button's place. With any other lock the whole panel is
    // hidden and the reason label explains why.
    show(w_->_levelsStartButton, why.empty() || extremeOnly);
    if (extremeOnly) ShowExtremeDifficultyLockedPrompt();
    else HideExtremeDifficultyLockedPrompt();
    showReason(w_->_levelLockedReason, why);
}

void MenuCareer::SelectLevel(GameObject* button) {
    clickSound();
    DeselectAllLevels();
    // The difficulty information closes with each tap on a level, so it does not stay open over a
    // new selection.
    show(w_->_difficultyInfoPanel, false);
    const int n = ButtonNumber(button);
    if (auto* b = componentOf<mainMenuButton>(button)) b->Select();
    // Fills the challenge panel for the tapped level, even a locked one. On Extreme it also sets
    // the prompt, which refreshStartPanel decides again below from the full set of locks.
    SetupStarsForLevel(n);
    // A second tap on the selected open level starts it (StartLevel checks the lock again).
    if (IsOpenButton(button) && n == _selectedLevel) {
        StartLevel();
        return;
    }
    // Stored after the comparison above, so the first tap on a level can never start it.
    _selectedLevel = n;
    refreshStartPanel();
}

void MenuCareer::StartLevel() {
    if (_selectedLevel == -1) return;
    // The lock is checked now, not only when the level was selected: a difficulty step or a
    // profile replaced since then must not start a locked level.
    const std::string why = whyLocked(_selectedLevel);
    if (!why.empty()) {
        // Brings the panel up to date with the lock just found, so the player sees the reason
        // instead of a button that does nothing.
        refreshStartPanel();
        engine().log().info("Level " + std::to_string(_selectedLevel) + " not started: " + why);
        return;
    }
    clickSound();
    const int id = _selectedLevel;
    // whyLocked has already turned away a level that belongs to no warehouse, so the fallback to 0
    // is not expected to be used.
    const auto warehouse = static_cast<std::size_t>(WarehouseOfLevel(id).value_or(0));
    GameObject* page = warehouse < menu().screens()._warehouseScreens.size() ? menu().screens()._warehouseScreens[warehouse]
                                                                             : nullptr;
    // The scene is named after the level number, so level 7 loads scene "7". The warehouse page
    // goes along as the place to return to if loading fails.
    LoadLevel(id, std::to_string(id), "Starting level " + std::to_string(id), page);
}

void MenuCareer::LoadLevel(int levelId, const std::string& scene, const std::string& logLine, GameObject* returnTo) {
    menu().screens().ShowLoadingScreen();
    engine().log().info(logLine);
    // The level id is stored before the load is requested, so the profile already names the level
    // when the scene comes up.
    if (PlayerDataManager* p = profile()) p->SetLevelId(levelId);
    engine().LoadScene(scene);
    // The check waits for the next frame, which fits a load deferred to the end of the current
    // one. Outside a frame it is not started.
    if (engine().inFrame()) menu().StartCoroutine(ComeBackIfNotLoaded(scene, returnTo));
}

// The scene name is taken by value because the coroutine outlives the call that started it; a
// reference to the caller's temporary string would dangle after the wait. A null returnTo leads to
// the home screen.
Routine MenuCareer::ComeBackIfNotLoaded(std::string scene, GameObject* returnTo) {
    // A load asked for in a frame happens at its end; the menu still here a frame later means the
    // scene could not be loaded.
    co_await Wait::nextFrame();
    engine().log().error("The level \"" + scene + "\" could not be loaded: " + engine().lastSceneLoadError());
    MenuScreens& screens = menu().screens();
    screens.DeactivateAllScreens();
    if (returnTo) show(returnTo, true);
    else screens.Home();
}

// ---- The level panel and the difficulty bar -------------------------------------------------

void MenuCareer::SetupStarsForLevel(int levelId) {
    // Holds the easy, normal, hard and extreme texts in the form done/maximum, such as "2/3". The
    // labels below follow the same order, so both must change together.
    panelText_ = ChallengeTexts(CountsOfLevel(profileData(), levelId));
    Label* labels[] = {w_->_levelEasyLabel, w_->_levelNormalLabel, w_->_levelHardLabel, w_->_levelExtremeLabel};
    for (std::size_t i = 0; i < panelText_.size(); ++i)
        if (labels[i]) labels[i]->SetText(panelText_[i]);
    // Asked on Extreme alone, since the check also replaces the difficulty description and
    // switches the start button.
    if (difficulty() == kExtreme) isExtremeDifficultyAvailableForThisLevel();
    SetChallengesToDifficulty();
}

// Not a plain query: it also sets the description and swaps the prompt with the start button. It
// judges by the panel's texts, so SetupStarsForLevel must have run for the level first, and a
// different text format would break the comparison.
bool MenuCareer::isExtremeDifficultyAvailableForThisLevel() {
    if (w_->_difficultyDescription) w_->_difficultyDescription->SetKey("UI_ExtremeDifficultyDescription");
    // All easy, normal and hard challenges must be done: "1/1", "3/3", "2/2" allows Extreme, while
    // "1/1", "2/3", "2/2" does not.
    const bool allowed = panelText_[0] == "1/1" && panelText_[1] == "3/3" && panelText_[2] == "2/2";
    if (allowed) HideExtremeDifficultyLockedPrompt();
    else ShowExtremeDifficultyLockedPrompt();
    return allowed;
}

// The prompt and the start button are switched as a pair, here and in the hiding method, so one
// stands in for the other.
void MenuCareer::ShowExtremeDifficultyLockedPrompt() {
    show(w_->_extremeLockedPrompt, true);
    show(w_->_levelStartButton, false);
}

void MenuCareer::HideExtremeDifficultyLockedPrompt() {
    show(w_->_extremeLockedPrompt, false);
    show(w_->_levelStartButton, true);
}

void MenuCareer::SetChallengesToDifficulty() {
    const int d = difficulty();
    // An unknown difficulty leaves the challenge groups as they were.
    if (d >= 0 && d <= kExtreme) {
        // How many groups are active: easy only, up to normal, up to hard, all four; Zen none.
        const int active = d == kEasy ? 1 : d == kNormal ? 2 : d == kHard ? 3 : d == kExtreme ? 4 : 0;
        // On Normal two groups are active: 0 and 1 are opaque with their icons, 2 and 3 are at 0.3
        // with their locked marks. Zen makes all four sprites invisible and turns the icons off.
        for (std::size_t g = 0; g < 4; ++g) {
            const bool on = static_cast<int>(g) < active;
            if (g < w_->_challengeGroupSprites.size() && w_->_challengeGroupSprites[g])
                w_->_challengeGroupSprites[g]->setAlpha(d == kZen ? 0.0f : on ? 1.0f : 0.3f);
            if (g < w_->_challengeGroupIcons.size()) show(w_->_challengeGroupIcons[g], on);
            if (g < w_->_challengeGroupLocked.size()) show(w_->_challengeGroupLocked[g], !on);
        }
        show(w_->_extremeBaseIcon, d == kExtreme);
    }
    // An open information panel copies the bar's label, so the label has to be updated before this
    // runs. SetCurrentDifficulty and stepDifficulty both call setDifficulty first.
    if (w_->_difficultyInfoPanel && w_->_difficultyInfoPanel->activeSelf() && w_->_difficultyInfoLabel &&
        w_->_difficultyBarLabel)
        w_->_difficultyInfoLabel->SetText(w_->_difficultyBarLabel->text);
}

void MenuCareer::ToggleDifficultyInformation() {
    if (!w_->_difficultyInfoPanel) return;
    const bool open = !w_->_difficultyInfoPanel->activeSelf();
    // The text is copied on opening; while the panel stays open, SetChallengesToDifficulty keeps
    // it current.
    if (open && w_->_difficultyInfoLabel && w_->_difficultyBarLabel)
        w_->_difficultyInfoLabel->SetText(w_->_difficultyBarLabel->text);
    show(w_->_difficultyInfoPanel, open);
}

// Saves the value, then optionally updates the bar. With applyLabels the value must be 0 to 4,
// because it indexes the descriptions and colours unchecked.
void MenuCareer::setDifficulty(int value, bool applyLabels) {
    if (PlayerDataManager* p = profile()) p->ChangePlayerSettings(settings::kDifficulty, value);
    if (!applyLabels) return;
    if (w_->_difficultyBarLabel) w_->_difficultyBarLabel->SetKey(std::string(DifficultyLabelKey(DifficultyFromSetting(value))));
    // Extreme's description comes with its availability check.
    if (value != kExtreme && w_->_difficultyDescription)
        w_->_difficultyDescription->SetKey(kDescriptions[static_cast<std::size_t>(value)]);
    // Listed in the order of the setting's values, Normal first, not in the order of the bar.
    const Color colours[] = {w_->_normalColor, w_->_hardColor, w_->_easyColor, w_->_zenColor, w_->_extremeColor};
    if (w_->_difficultyBarBackground) w_->_difficultyBarBackground->setColor(colours[value]);
}

void MenuCareer::SetCurrentDifficulty() {
    const int d = difficulty();
    // Redraws the bar from the saved setting, which is written back unchanged. An unknown value is
    // neither drawn nor overwritten.
    if (d >= 0 && d <= kExtreme) setDifficulty(d, true);
    SetChallengesToDifficulty();
}

void MenuCareer::stepDifficulty(int direction) {
    clickSound();
    // Cleared first, so leaving Extreme brings the start button back. Stepping onto Extreme can
    // put the prompt up again below.
    HideExtremeDifficultyLockedPrompt();
    const int next = StepThroughCycle(kBarOrder, difficulty(), direction, 2);  // an unknown value steps from Normal
    setDifficulty(next, true);
    // setDifficulty leaves out the description for Extreme, so this call supplies it along with
    // the prompt.
    if (next == kExtreme) isExtremeDifficultyAvailableForThisLevel();
    // The settings count as changed only if the step was made while the settings screen was open.
    if (menu().screens()._SettingsScreen && menu().screens()._SettingsScreen->activeSelf()) menu()._settingsAreDirty = true;
    SetChallengesToDifficulty();
    // The start panel comes up with the step; a selected level then keeps it only while the new
    // difficulty leaves it open (with none selected its start button starts nothing).
    if (_selectedLevel == -1) show(w_->_levelsStartButton, true);
    else refreshStartPanel();
}

// Right moves forwards through kBarOrder and Left backwards: from Normal, Right gives Hard and
// Left gives Easy.
void MenuCareer::SetDifficultyRight() { stepDifficulty(+1); }
void MenuCareer::SetDifficultyLeft() { stepDifficulty(-1); }

}  // namespace trovanix
