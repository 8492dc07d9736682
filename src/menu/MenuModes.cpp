/*
 * Runs the game-modes screen and the modes behind its tiles: training, special warehouse, pallet
 * pressure, random, sandbox and daily delivery. The level screens share one path: opening sets
 * locks and progress from the profile, a first press on a level selects it, and a second press on
 * the same open level starts it. The start methods check the lock again, then hand a level id and
 * scene name to the career part's LoadLevel. The selected numbers, where -1 means none, and the
 * warehouse's clickable flag carry state between these calls. Widgets are reached through w_,
 * which setUp points at the scene's view.
 */
#include "menu/MenuModes.h"

#include <filesystem>

#include "core/LevelIds.h"
#include "core/TextFormat.h"
#include "menu/MenuButtons.h"
#include "menu/MenuProgress.h"
#include "menu/MenuViews.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

using namespace progress;

namespace {

// Scene widgets may be left unset, so this helper and setLabels skip nulls and callers can pass w_
// fields without a test of their own.
void setBar(ProgressBar* bar, float value) {
    if (bar) bar->setValue(value);
}

void setLabels(const std::vector<Label*>& labels, const std::string& text) {
    for (Label* l : labels)
        if (l) l->SetText(text);
}

}  // namespace

// The order inside the button lists matters, since code below uses the index as the level number:
// element k is training or special level k, but pallet pressure level k + 1. The training grids
// and category buttons are likewise indexed by category.
void MenuModes::Widgets::describeFields(FieldTable<Widgets>& f) {
    f.add("_careerBar", &Widgets::_careerBar);
    f.add("_careerStarsLabels", &Widgets::_careerStarsLabels);
    f.add("_greenChallengesBar", &Widgets::_greenChallengesBar);
    f.add("_greenChallengesLabel", &Widgets::_greenChallengesLabel);
    f.add("_redChallengesBar", &Widgets::_redChallengesBar);
    f.add("_redChallengesLabel", &Widgets::_redChallengesLabel);
    f.add("_trialsTile", &Widgets::_trialsTile);
    f.add("_rodeoTile", &Widgets::_rodeoTile);
    f.add("_palletPressureTile", &Widgets::_palletPressureTile);
    f.add("_randomTile", &Widgets::_randomTile);
    f.add("_sandboxTile", &Widgets::_sandboxTile);
    f.add("_rodeoHowTo", &Widgets::_rodeoHowTo);
    f.add("_palletPressureHowTo", &Widgets::_palletPressureHowTo);
    f.add("_randomHowTo", &Widgets::_randomHowTo);
    f.add("_sandboxHowTo", &Widgets::_sandboxHowTo);
    f.add("_rodeoStarsLabel", &Widgets::_rodeoStarsLabel);
    f.add("_trainingNewMarker", &Widgets::_trainingNewMarker);
    f.add("_palletPressureNewMarker", &Widgets::_palletPressureNewMarker);
    f.add("_randomNewMarker", &Widgets::_randomNewMarker);
    f.add("_sandboxNewMarker", &Widgets::_sandboxNewMarker);
    f.add("_trainingStarsLabels", &Widgets::_trainingStarsLabels);
    f.add("_trainingBar", &Widgets::_trainingBar);
    f.add("_palletPressureStarsLabels", &Widgets::_palletPressureStarsLabels);
    f.add("_palletPressureBar", &Widgets::_palletPressureBar);
    f.add("_specialTile", &Widgets::_specialTile);
    f.add("_specialWarehouseAvailable", &Widgets::_specialWarehouseAvailable);
    f.add("_specialWarehouseStartDate", &Widgets::_specialWarehouseStartDate);
    f.add("_specialWarehouseEndDate", &Widgets::_specialWarehouseEndDate);
    f.add("_currentSpecialWarehouseName", &Widgets::_currentSpecialWarehouseName);
    f.add("_trainingCategoryButtons", &Widgets::_trainingCategoryButtons);
    f.add("_trainingGrids", &Widgets::_trainingGrids);
    f.add("_trainingLevelButtons", &Widgets::_trainingLevelButtons);
    f.add("_trainingStartButton", &Widgets::_trainingStartButton);
    f.add("_trainingStartDescription", &Widgets::_trainingStartDescription);
    f.add("_specialTreesBar", &Widgets::_specialTreesBar);
    f.add("_specialEasyBar", &Widgets::_specialEasyBar);
    f.add("_specialHardBar", &Widgets::_specialHardBar);
    f.add("_specialLevelButtons", &Widgets::_specialLevelButtons);
    f.add("_specialChallengeLabels", &Widgets::_specialChallengeLabels);
    f.add("_specialStartButton", &Widgets::_specialStartButton);
    f.add("_palletPressureLevelButtons", &Widgets::_palletPressureLevelButtons);
    f.add("_palletPressureLevelHowTo", &Widgets::_palletPressureLevelHowTo);
    f.add("_palletPressureStartButton", &Widgets::_palletPressureStartButton);
    f.add("_modesLockedReason", &Widgets::_modesLockedReason);
}

void MenuModes::describeHandlers(PartHandlerTable<MenuModes>& h) {
    h.add("GameModesNextPage", &MenuModes::GameModesNextPage);
    h.add("GameModesPreviousPage", &MenuModes::GameModesPreviousPage);
    h.add("SelectTrainingCategory", &MenuModes::SelectTrainingCategory);
    h.add("SelectTrainingLevel", &MenuModes::SelectTrainingLevel);
    h.add("StartTrainingLevel", &MenuModes::StartTrainingLevel);
    h.add("SpecialWarehouseShowLevels", &MenuModes::SpecialWarehouseShowLevels);
    h.add("SelectSpecialLevel", &MenuModes::SelectSpecialLevel);
    h.add("StartSpecialLevel", &MenuModes::StartSpecialLevel);
    h.add("StartSpecialLevelTesting", &MenuModes::StartSpecialLevelTesting);
    h.add("SelectPalletPressureLevel", &MenuModes::SelectPalletPressureLevel);
    h.add("StartPalletPressureLevel", &MenuModes::StartPalletPressureLevel);
    h.add("RandomDeliveryStart", &MenuModes::RandomDeliveryStart);
    h.add("SandboxStart", &MenuModes::SandboxStart);
    h.add("DailyDeliveryStart", &MenuModes::DailyDeliveryStart);
}

void MenuModes::setUp() {
    // w_ points into the view and owns nothing, so the view has to outlive this part. If no view
    // is found, w_ keeps the value it had.
    if (GameModesView* view = menu().gameObject().GetComponentInChildren<GameModesView>(true)) w_ = &view->w;
}

int MenuModes::licenseLevel() const {
    const PlayerDataManager* p = profile();
    // The experience still waiting to be added is passed along with the profile, so the level used
    // for locks takes it into account. With no profile the level is 1, which leaves modes that
    // need more closed.
    return p ? LicenseLevel(p->profile, p->GetExperienceToBeAdded()) : 1;
}

void MenuModes::showWhy(const std::string& text) { showReason(w_->_modesLockedReason, text); }

namespace {
// One text serves the tiles' how-to labels, the reason line and the pallet pressure levels, so
// they differ only in the level number filled in.
std::string reachLicense(Engine& e, int level) {
    return Localization::of(e).Format("ReachLicenseLevelToUnlockLabel", {std::to_string(level)});
}
}  // namespace

// Used as a guard at the top of a start or screen method: on false the reason is already on screen
// and the caller just returns.
bool MenuModes::modeOpenOrSayWhy(Mode mode) {
    if (ModeOpen(mode, licenseLevel())) return true;
    showWhy(reachLicense(engine(), LicenseLevelForMode(mode)));
    return false;
}

// ---- The game-modes screen ------------------------------------------------------------------

float MenuModes::GetCurrentPercentGreenChallenges() {
    const ProfileData& p = profileData();
    int count = 0;
    // Any value above zero counts, so a challenge stored as 2 is counted here and again in the red
    // total. A level with entries 2, 1 and 0 adds two to green and one to red.
    for (int id = 1; id <= 49; ++id)
        count += (Entry(p.challenges_1_SaveDataTable, id) > 0) + (Entry(p.challenges_2_SaveDataTable, id) > 0) +
                 (Entry(p.challenges_3_SaveDataTable, id) > 0);
    if (w_->_greenChallengesLabel) w_->_greenChallengesLabel->SetText(formatCount(count, 180));
    setBar(w_->_greenChallengesBar, count / 180.0f);
    return count / 180.0f;
}

float MenuModes::GetCurrentPercentRedChallenges() {
    const ProfileData& p = profileData();
    int count = 0;
    // Only the first two tables are read, and only the exact value 2 counts, so one level adds at
    // most two. As in the green count, the label and bar are written on the way, and callers that
    // want just the refresh can ignore the result.
    for (int id = 1; id <= 49; ++id)
        count += (Entry(p.challenges_1_SaveDataTable, id) == 2) + (Entry(p.challenges_2_SaveDataTable, id) == 2);
    if (w_->_redChallengesLabel) w_->_redChallengesLabel->SetText(formatCount(count, 130));
    setBar(w_->_redChallengesBar, count / 130.0f);
    return count / 130.0f;
}

int MenuModes::GetCurrentTotalTrainingStars() {
    // The label, the bar and the marker all come from this one count: 9 completed levels fill the
    // bar to 9 / 18 = 0.5. The new marker is only ever hidden here, never brought back, so it must
    // start out visible in the scene.
    const int n = TotalTrainingCompleted(profileData());
    setLabels(w_->_trainingStarsLabels, formatCount(n, 18));
    setBar(w_->_trainingBar, n / 18.0f);
    if (n > 0) show(w_->_trainingNewMarker, false);
    return n;
}

int MenuModes::GetCurrentTotalPalletPressureStars() {
    // Levels of this mode are numbered from 1, hence the + 1 on the base. Ten levels of up to
    // three stars give the 30: a sum of 12 fills the bar to 0.4.
    const int sum = StarsOfTenLevels(profileData(), kPalletPressureBase + 1);
    setLabels(w_->_palletPressureStarsLabels, formatCount(sum, 30));
    setBar(w_->_palletPressureBar, sum / 30.0f);
    if (sum > 0) show(w_->_palletPressureNewMarker, false);
    return sum;
}

void MenuModes::PlayScreen() {
    clickSound();
    MenuScreens& screens = menu().screens();
    // Read before DeactivateAllScreens, so that nothing that call hides can change the answer. It
    // lets a player who was on the second page come back to it; if the page object is missing, the
    // first page is used.
    const bool secondPage = screens._page2 && screens._page2->activeSelf();
    screens.DeactivateAllScreens();
    showWhy({});
    GetCurrentTotalTrainingStars();
    GetCurrentTotalPalletPressureStars();
    const ProfileData& p = profileData();
    if (w_->_rodeoStarsLabel) w_->_rodeoStarsLabel->SetText(formatCount(StarsOfTenLevels(p, kRodeoBase + 1), 30));
    const float career = menu().career().GetCurrentTotalStars();
    // The label shows whole stars, as the cast drops any fraction, while the bar below uses the
    // full value.
    setLabels(w_->_careerStarsLabels, formatCount(static_cast<int>(career), kCareerStarsMaximum));
    show(screens._MainMenuClatter, false);
    setBar(w_->_careerBar, career / static_cast<float>(kCareerStarsMaximum));
    GetCurrentPercentGreenChallenges();
    GetCurrentPercentRedChallenges();

    const int license = licenseLevel();
    // In test mode only the trials and rodeo tiles are set; the other three keep the state they
    // already had.
    if (menu().developer()._isAlpha) {
        if (w_->_trialsTile) w_->_trialsTile->LockAlpha();
        if (w_->_rodeoTile) w_->_rodeoTile->LockAlpha();
    } else {
        // All five tiles are locked first and then opened one by one, so a tile unlocked on an
        // earlier visit cannot stay open by accident. Trials has no license condition and is
        // opened straight away; the other four depend on ModeOpen.
        for (GameModeMenuButton* tile : {w_->_trialsTile, w_->_rodeoTile, w_->_palletPressureTile, w_->_randomTile, w_->_sandboxTile})
            if (tile) tile->Lock();
        if (w_->_trialsTile) w_->_trialsTile->Unlock();
        const std::pair<GameModeMenuButton*, Mode> tiles[] = {{w_->_rodeoTile, Mode::Rodeo},
                                                              {w_->_palletPressureTile, Mode::PalletPressure},
                                                              {w_->_randomTile, Mode::RandomDelivery},
                                                              {w_->_sandboxTile, Mode::Sandbox}};
        for (auto [tile, mode] : tiles)
            if (tile && ModeOpen(mode, license)) tile->Unlock();
    }
    // A locked tile's button starts nothing: its locked look tells what opens it.
    for (GameModeMenuButton* tile : {w_->_trialsTile, w_->_rodeoTile, w_->_palletPressureTile, w_->_randomTile, w_->_sandboxTile})
        if (tile)
            if (Button* b = tile->gameObject().GetComponent<Button>()) b->isEnabled = tile->isUnlocked();
    // The texts are written whether the tile is open or not; trials is absent because no license
    // level gates it.
    const std::pair<Label*, Mode> howTo[] = {{w_->_rodeoHowTo, Mode::Rodeo},
                                             {w_->_palletPressureHowTo, Mode::PalletPressure},
                                             {w_->_randomHowTo, Mode::RandomDelivery},
                                             {w_->_sandboxHowTo, Mode::Sandbox}};
    for (auto [label, mode] : howTo)
        if (label) label->SetText(reachLicense(engine(), LicenseLevelForMode(mode)));
    // The two calls take opposite values, so exactly one page is showing after this.
    show(screens._page1, !secondPage);
    show(screens._page2, secondPage);
    show(screens._PlayScreen, true);
    // The marker stays until the profile holds progress above zero under the mode's id. This uses
    // the saved table rather than a flag of the menu, so it holds across visits.
    show(w_->_randomNewMarker, Entry(p.levelsSaveDataTable, kRandomDeliveryLevelId) <= 0);
    show(w_->_sandboxNewMarker, Entry(p.levelsSaveDataTable, kSandboxProgressId) <= 0);
}

void MenuModes::GameModesNextPage() {
    MenuScreens& screens = menu().screens();
    // The first page's state decides the direction. If neither page is active, first is false and
    // the flip shows the first page.
    const bool first = screens._page1 && screens._page1->activeSelf();
    show(screens._page1, !first);
    show(screens._page2, first);
    showWhy({});
}

// With just two pages, going back is the same flip as going forward.
void MenuModes::GameModesPreviousPage() { GameModesNextPage(); }

// ---- Training -------------------------------------------------------------------------------

void MenuModes::TrainingScreen() { OpenTrainingCategory(0); }

void MenuModes::OpenTrainingCategory(int category) {
    clickSound();
    MenuScreens& screens = menu().screens();
    screens.DeactivateAllScreens();
    showObjectsHiddenForTheBars();
    // Locks are set for all categories up front, because SelectTrainingCategoryDefault only
    // switches grids and highlights. Changing category later does not recompute them.
    for (int c = 0; c < kTrainingCategories; ++c) SetupTrainingLevelLocks(c);
    GetCurrentTotalTrainingStars();
    // A category outside the range is pulled to the nearest valid one, so -1 opens category 0.
    SelectTrainingCategoryDefault(std::clamp(category, 0, kTrainingCategories - 1));
    _selectedTrainingLevel = -1;
    show(screens._TrainingScreen, true);
}

void MenuModes::SetupTrainingLevelLocks(int category) {
    const ProfileData& p = profileData();
    for (int k = 0; k < kTrainingLevelsPerCategory; ++k) {
        // Training levels are numbered straight through all categories: the first level of
        // category 1 has number kTrainingLevelsPerCategory. This number indexes the button list
        // and is also what the profile checks expect.
        const std::size_t n = static_cast<std::size_t>(category * kTrainingLevelsPerCategory + k);
        auto* b = n < w_->_trainingLevelButtons.size() ? componentOf<trainingLevelButton>(w_->_trainingLevelButtons[n]) : nullptr;
        if (!b) continue;
        // The lock is tested before completion, so a level that is not open looks locked even if
        // the profile has it as completed.
        if (!TrainingLevelOpen(p, static_cast<int>(n))) b->Lock();
        else if (TrainingLevelCompleted(p, static_cast<int>(n))) b->Complete();
        else b->Unlock();
    }
    if (static_cast<std::size_t>(category) < w_->_trainingCategoryButtons.size())
        if (auto* c = componentOf<mainMenuButton>(w_->_trainingCategoryButtons[category]))
            c->UpdateButtonProgress(static_cast<float>(TrainingCategoryPercent(p, category)));
}

void MenuModes::DeselectAllTrainingCategoryButtons() { DeselectAll<mainMenuButton>(w_->_trainingCategoryButtons); }

void MenuModes::SelectTrainingCategoryDefault(int category) {
    DeselectAllTrainingCategoryButtons();
    // The old selection belongs to a grid that is about to be hidden; dropping it together with
    // the start button prevents starting a level the player no longer sees.
    _selectedTrainingLevel = -1;
    for (GameObject* grid : w_->_trainingGrids) show(grid, false);
    if (static_cast<std::size_t>(category) < w_->_trainingCategoryButtons.size())
        if (auto* b = componentOf<mainMenuButton>(w_->_trainingCategoryButtons[category])) b->Select();
    show(w_->_trainingStartButton, false);
    DeselectAll<trainingLevelButton>(w_->_trainingLevelButtons);
    if (static_cast<std::size_t>(category) < w_->_trainingGrids.size()) show(w_->_trainingGrids[category], true);
}

void MenuModes::SelectTrainingCategory(GameObject* button) {
    clickSound();
    DeselectAllTrainingCategoryButtons();
    _selectedTrainingLevel = -1;
    if (auto* b = componentOf<mainMenuButton>(button)) b->Select();
    // A button that has children but is not open gets the highlight and nothing more: the grid
    // shown before stays up. Open buttons, and those with no children, go on to switch the grid.
    if (button && !button->children().empty() && !IsOpenButton(button)) return;
    SelectTrainingCategoryDefault(std::clamp(ButtonNumber(button), 0, kTrainingCategories - 1));
}

void MenuModes::SelectTrainingLevel(GameObject* button) {
    clickSound();
    const int n = ButtonNumber(button);
    auto* pressed = componentOf<trainingLevelButton>(button);
    const bool open = TrainingLevelOpen(profileData(), n);
    // The second press on an open level acts as the start button. Pressing level 4, then 5, then 5
    // again selects 4, selects 5 and starts 5; the same rule holds for special and pallet pressure
    // levels.
    if (n == _selectedTrainingLevel && open) {
        StartTrainingLevel();
        return;
    }
    DeselectAll<trainingLevelButton>(w_->_trainingLevelButtons);
    // A locked level is recorded as selected too. Pressing it again shows the reason once more,
    // since the shortcut above also requires it to be open.
    _selectedTrainingLevel = n;
    if (pressed) pressed->Select();
    if (open) {
        if (w_->_trainingStartDescription && pressed && pressed->buttonName)
            w_->_trainingStartDescription->SetText(pressed->buttonName->text);
        show(w_->_trainingStartButton, true);
        showWhy({});
    } else {
        show(w_->_trainingStartButton, false);
        showWhy(Localization::of(engine()).Get("UI_FinishPreviousTrainingToOpen"));
    }
}

void MenuModes::StartTrainingLevel() {
    const int n = _selectedTrainingLevel;
    if (n < 0) return;
    // The selection may be a locked level, so being selected proves nothing and the lock is
    // checked again before loading.
    if (!TrainingLevelOpen(profileData(), n)) {
        show(w_->_trainingStartButton, false);
        showWhy(Localization::of(engine()).Get("UI_FinishPreviousTrainingToOpen"));
        return;
    }
    clickSound();
    // For n = 3 this loads id kTrainingBase + 3 from scene t_3. The training screen is passed
    // along with the request, as the other start methods pass theirs.
    menu().career().LoadLevel(kTrainingBase + n, "t_" + std::to_string(n), "Starting training level " + std::to_string(n),
                              menu().screens()._TrainingScreen);
}

// ---- Special warehouse ----------------------------------------------------------------------

std::optional<int> MenuModes::specialSet() const { return SpecialSetOfName(w_->_currentSpecialWarehouseName); }

// When the configured name matches no set, the first set's base is used so that the bars and locks
// still have ids to read. StartSpecialLevel does not rely on this fallback: it returns when there
// is no set.
int MenuModes::specialBase() const { return kSpecialSets[static_cast<std::size_t>(specialSet().value_or(0))].base; }

void MenuModes::UpdateSpecialWarehouseTimer() {
    SpecialWarehouseButton* tile = w_->_specialTile;
    GameObject* tileObject = tile ? &tile->gameObject() : nullptr;
    // This switch outranks the dates: when it is off they are not even parsed.
    if (!w_->_specialWarehouseAvailable) {
        _specialWarehouseClickable = false;
        show(tileObject, false);
        return;
    }
    const auto start = ParseConfigDate(w_->_specialWarehouseStartDate);
    const auto end = ParseConfigDate(w_->_specialWarehouseEndDate);
    if (!start || !end) {
        // A configuration fault: reported once, and the warehouse stays closed.
        if (!datesReported_)
            engine().log().error("Special warehouse: the dates '" + w_->_specialWarehouseStartDate + "' and '" +
                                 w_->_specialWarehouseEndDate + "' are not YYYY-MM-DD [HH:MM[:SS]] dates");
        // This method runs on each opening of the warehouse and each start, so without the flag
        // the same error would be logged every time.
        datesReported_ = true;
        _specialWarehouseClickable = false;
        show(tileObject, false);
        return;
    }
    show(tileObject, true);
    Localization& texts = Localization::of(engine());
    // The state comes from the local clock at the moment of the call. Only Open makes the
    // warehouse clickable; Before keeps a locked tile with the start date, and After removes the
    // tile altogether.
    switch (SpecialWindowAt(engine().clock().localNowTicks(), *start, *end)) {
        case SpecialWindow::Before:
            _specialWarehouseClickable = false;
            if (tile) {
                tile->Lock();
                if (tile->_timerLabel) tile->_timerLabel->SetText(withValue(texts.Get("StartsOnLabel"), FormatShortDate(*start)));
            }
            break;
        case SpecialWindow::Open:
            _specialWarehouseClickable = true;
            if (tile) {
                tile->Unlock();
                if (tile->_timerLabel) tile->_timerLabel->SetText(withValue(texts.Get("EndsOnLabel"), FormatShortDate(*end)));
            }
            break;
        case SpecialWindow::After:
            _specialWarehouseClickable = false;
            show(tileObject, false);
            break;
    }
}

void MenuModes::SpecialWarehouseScreen() {
    clickSound();
    // The clickable flag is only as fresh as the last timer update, so it is renewed before it is
    // tested. If the warehouse is closed, the method returns before any screen is hidden and the
    // player stays where they were.
    UpdateSpecialWarehouseTimer();
    if (!_specialWarehouseClickable) return;
    MenuScreens& screens = menu().screens();
    screens.DeactivateAllScreens();
    DeselectAllSpecialLevels();
    _selectedSpecialLevel = -1;
    UpdateSpecialBars();
    show(screens._SpecialWarehouseScreen, true);
    show(w_->_specialStartButton, false);
}

void MenuModes::UpdateSpecialBars() {
    const ProfileData& p = profileData();
    const int base = specialBase();
    int trees = 0, easy = 0, hard = 0;
    for (int id = base; id < base + kSpecialSetLevels; ++id) {
        const int c1 = Entry(p.challenges_1_SaveDataTable, id), c2 = Entry(p.challenges_2_SaveDataTable, id);
        trees += Entry(p.levelsSaveDataTable, id);
        // A challenge stored as 2 counts as easy and hard at once, while the third table can only
        // add to easy. Entries 2, 1 and 1 give easy + 3 and hard + 1, so a level adds at most
        // three to easy and two to hard.
        easy += (c1 == 1 || c1 == 2) + (c2 == 1 || c2 == 2) + (Entry(p.challenges_3_SaveDataTable, id) == 1);
        hard += (c1 == 2) + (c2 == 2);
    }
    setBar(w_->_specialTreesBar, trees / 36.0f);
    setBar(w_->_specialEasyBar, easy / 36.0f);
    setBar(w_->_specialHardBar, hard / 24.0f);
}

void MenuModes::SpecialWarehouseShowLevels() {
    clickSound();
    MenuScreens& screens = menu().screens();
    screens.DeactivateAllScreens();
    DeselectAllSpecialLevels();
    SetupSpecialLevelLocks();
    SetupStarsForAllSpecialLevels();
    show(screens._specialWarehouseLevelsScreen, true);
    showObjectsHiddenForTheBars();
}

void MenuModes::SetupSpecialLevelLocks() {
    const ProfileData& p = profileData();
    const int base = specialBase();
    for (std::size_t k = 0; k < w_->_specialLevelButtons.size(); ++k) {
        const bool open = SpecialLevelOpen(p, base, static_cast<int>(k));
        SetButtonOpen(w_->_specialLevelButtons[k], open);
        // Only open levels get opaque stars. How many are shown is set separately, in
        // SetupStarsForAllSpecialLevels.
        if (auto* b = componentOf<mainMenuButton>(w_->_specialLevelButtons[k]); b && open) b->SetStarsOpaque();
    }
}

void MenuModes::SetupStarsForAllSpecialLevels() {
    const ProfileData& p = profileData();
    const int base = specialBase();
    for (std::size_t k = 0; k < w_->_specialLevelButtons.size(); ++k)
        if (auto* b = componentOf<mainMenuButton>(w_->_specialLevelButtons[k]))
            b->ShowProgressStars(std::clamp(Entry(p.levelsSaveDataTable, base + static_cast<int>(k)), 0, 3));
}

void MenuModes::DeselectAllSpecialLevels() { DeselectAll<mainMenuButton>(w_->_specialLevelButtons); }

void MenuModes::SelectSpecialLevel(GameObject* button) {
    clickSound();
    DeselectAllSpecialLevels();
    const int k = ButtonNumber(button);
    const int base = specialBase();
    const bool open = SpecialLevelOpen(profileData(), base, k);
    if (k == _selectedSpecialLevel && open) {
        StartSpecialLevel();
        return;
    }
    _selectedSpecialLevel = k;
    if (open) {
        if (auto* b = componentOf<mainMenuButton>(button)) b->Select();
        const auto counts = ChallengeTexts(CountsOfLevel(profileData(), base + k));
        // The loop ends at the shorter of the two lists, so a scene with fewer labels than counts,
        // or the reverse, is fine.
        for (std::size_t i = 0; i < w_->_specialChallengeLabels.size() && i < counts.size(); ++i)
            if (w_->_specialChallengeLabels[i]) w_->_specialChallengeLabels[i]->SetText(counts[i]);
        show(w_->_specialStartButton, true);
        showWhy({});
    } else {
        show(w_->_specialStartButton, false);
        showWhy(Localization::of(engine()).Get("UI_FinishPreviousSpecialToOpen"));
    }
}

void MenuModes::StartSpecialLevel() {
    const auto set = specialSet();
    if (!set || _selectedSpecialLevel < 0) return;
    const int k = _selectedSpecialLevel;
    // The window can close while the level list is still on screen, so the clock is read again
    // here and not taken from when the screen opened.
    UpdateSpecialWarehouseTimer();
    if (!_specialWarehouseClickable || !SpecialLevelOpen(profileData(), kSpecialSets[*set].base, k)) {
        show(w_->_specialStartButton, false);
        // A closed warehouse is the reason given first, even if the level is locked as well,
        // because finishing the previous level would not help then.
        showWhy(Localization::of(engine()).Get(_specialWarehouseClickable ? "UI_FinishPreviousSpecialToOpen"
                                                                          : "UI_SpecialWarehouseClosed"));
        return;
    }
    clickSound();
    const SpecialSet& s = kSpecialSets[*set];
    menu().career().LoadLevel(s.base + k, std::string(s.prefix) + "_" + std::to_string(k),
                              "Starting special " + w_->_currentSpecialWarehouseName + " level " + std::to_string(k),
                              menu().screens()._specialWarehouseLevelsScreen);
}

void MenuModes::StartSpecialLevelTesting() {
    // Selects level 0 without a button press. The start still passes through the checks for the
    // set, the time window and the level lock.
    _selectedSpecialLevel = 0;
    StartSpecialLevel();
}

// ---- Pallet pressure ------------------------------------------------------------------------

void MenuModes::PalletPressureScreen() {
    if (!modeOpenOrSayWhy(Mode::PalletPressure)) return;
    OpenPalletPressureScreen();
}

// Makes no check of the mode's license itself; PalletPressureScreen does that before calling. The
// levels inside are still locked one by one.
void MenuModes::OpenPalletPressureScreen() {
    clickSound();
    MenuScreens& screens = menu().screens();
    screens.DeactivateAllScreens();
    showObjectsHiddenForTheBars();
    _selectedPalletPressureLevel = -1;
    PreparePalletPressureScreen();
    GetCurrentTotalPalletPressureStars();
    show(w_->_palletPressureStartButton, false);
    show(screens._PalletPressureScreen, true);
}

void MenuModes::PreparePalletPressureScreen() {
    const ProfileData& p = profileData();
    DeselectAll<mainMenuButton>(w_->_palletPressureLevelButtons);
    if (w_->_palletPressureLevelHowTo) show(&w_->_palletPressureLevelHowTo->gameObject(), false);
    for (std::size_t i = 0; i < w_->_palletPressureLevelButtons.size(); ++i) {
        // Buttons count from 0 and levels from 1: the third button has i = 2 and n = 3, and reads
        // progress at kPalletPressureBase + 3.
        const int n = static_cast<int>(i) + 1;
        const bool open = palletPressureLevelOpen(n);
        SetButtonOpen(w_->_palletPressureLevelButtons[i], open);
        if (!open) continue;
        const int stars = Entry(p.levelsSaveDataTable, kPalletPressureBase + n);
        if (stars >= 1 && stars <= 3)
            if (auto* b = componentOf<mainMenuButton>(w_->_palletPressureLevelButtons[i])) b->ShowProgressStars(stars);
    }
}

bool MenuModes::palletPressureLevelOpen(int n) const {
    // The range is tested first, so LicenseLevelForPalletPressureLevel is never asked here about a
    // number outside 1 to 10.
    return n >= 1 && n <= 10 && licenseLevel() >= LicenseLevelForPalletPressureLevel(n);
}

void MenuModes::SelectPalletPressureLevel(GameObject* button) {
    clickSound();
    const int n = ButtonNumber(button);
    const bool open = palletPressureLevelOpen(n);
    if (open && n == _selectedPalletPressureLevel) {
        StartPalletPressureLevel();
        return;
    }
    DeselectAll<mainMenuButton>(w_->_palletPressureLevelButtons);
    if (auto* b = componentOf<mainMenuButton>(button)) b->Select();
    _selectedPalletPressureLevel = n;
    show(w_->_palletPressureStartButton, open);
    // An open level passes an empty text, which replaces the reason left by a locked level pressed
    // before.
    showReason(w_->_palletPressureLevelHowTo, open ? std::string() : reachLicense(engine(), LicenseLevelForPalletPressureLevel(n)));
}

void MenuModes::StartPalletPressureLevel() {
    const int n = _selectedPalletPressureLevel;
    if (n < 1 || n > 10) return;
    // As in training, a locked level can be the selected one, so the license is checked once more
    // and the reason shown in place of a start.
    if (!palletPressureLevelOpen(n)) {
        show(w_->_palletPressureStartButton, false);
        showReason(w_->_palletPressureLevelHowTo, reachLicense(engine(), LicenseLevelForPalletPressureLevel(n)));
        return;
    }
    clickSound();
    menu().career().LoadLevel(kPalletPressureBase + n, "pp_" + std::to_string(n),
                              "Starting pallet pressure level " + std::to_string(n), menu().screens()._PalletPressureScreen);
}

// ---- Random, sandbox and daily --------------------------------------------------------------

void MenuModes::startMode(int levelId, const std::string& scene, const std::string& logLine) {
    menu().career().LoadLevel(levelId, scene, logLine, menu().screens()._PlayScreen);
}

void MenuModes::RandomDeliveryStart() {
    // The tile's lock is the mode's: a locked tile starts nothing and says what opens it.
    if (!modeOpenOrSayWhy(Mode::RandomDelivery)) return;
    clickSound();
    // One of the five scenes, each as likely; the content may hold fewer, so the draw is among
    // those it has.
    std::vector<int> present;
    // The numbers that exist are collected, not merely counted, because there may be gaps: with
    // only scenes 2 and 5 the list is {2, 5}.
    for (int r = 1; r <= 5; ++r)
        if (std::filesystem::exists(engine().options().contentDir / "scenes" / ("Random_" + std::to_string(r) + ".json")))
            present.push_back(r);
    // Range leaves out its upper bound: Range(0, 2) gives index 0 or 1 for that list, so scene 2
    // or 5. With no scene found, the draw is over all of 1 to 5.
    const int r = present.empty() ? engine().random().Range(1, 6)
                                  : present[static_cast<std::size_t>(engine().random().Range(0, static_cast<int>(present.size())))];
    startMode(kRandomDeliveryLevelId, "Random_" + std::to_string(r), "Starting random delivery " + std::to_string(r));
}

void MenuModes::SandboxStart() {
    if (!modeOpenOrSayWhy(Mode::Sandbox)) return;
    clickSound();
    // Progress is recorded when the sandbox starts, not when it ends. PlayScreen looks at the same
    // id to decide whether the sandbox still gets its new marker.
    if (PlayerDataManager* p = profile()) p->ChangeLevelProgress(kSandboxProgressId, 1);
    startMode(kSandboxProgressId, "Sandbox", "Starting sandbox");
}

void MenuModes::DailyDeliveryStart() {
    clickSound();
    // Daily delivery has a single scene and no license condition, so it goes directly to the load.
    startMode(kDailyLevelId, "Daily_1", "Starting daily delivery");
}

}  // namespace trovanix
