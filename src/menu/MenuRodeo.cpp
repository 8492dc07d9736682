/*
 * Runs the menu's rodeo screen: which levels are open, the stars they show, the selection and the
 * start. Opening the screen clears the selection, rebuilds open_ from the player's experience and
 * only then activates the object. Button presses go through SelectRodeoLevel, which consults open_
 * and keeps the choice in _selectedRodeoLevel; StartRodeoLevel checks both again before it loads a
 * scene. Buttons and level numbers count from 1, while open_ and UnlockRodeoLevel count from 0.
 * The menu and the profile are looked up on each use and may both be absent.
 */
#include "menu/MenuRodeo.h"

#include <algorithm>
#include <string>

#include "core/TextFormat.h"
#include "menu/MenuBars.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {

constexpr int kMaxStars = 3 * MenuRodeo::kLevels;

GameObject* child(GameObject* o, const char* name) { return o ? o->findChild(name) : nullptr; }

// The experience threshold of a license level (1..25).
float thresholdOf(int licenseLevel) {
    // Level 7 reads index 6. Levels outside 1..25 take the nearest end, so 30 reads the same
    // threshold as 25.
    return static_cast<float>(kLicenseThresholds[static_cast<std::size_t>(std::clamp(licenseLevel, 1, 25) - 1)]);
}

}  // namespace

// An unset _menu falls back to the scene's "UI Root". The result can be null, so callers test it.
mainMenuManager* MenuRodeo::menu() {
    GameObject* host = _menu ? _menu : engine().Find("UI Root");
    return host ? host->GetComponent<mainMenuManager>() : nullptr;
}

PlayerDataManager* MenuRodeo::profile() {
    return PlayerDataManager::HasInstance(engine()) ? PlayerDataManager::Instance(engine()) : nullptr;
}

// Pending experience counts at once, before it is credited. Without a profile the sum is 0.
float MenuRodeo::experienceSum() const {
    const PlayerDataManager* p =
        PlayerDataManager::HasInstance(engine()) ? PlayerDataManager::Instance(engine()) : nullptr;
    return p ? static_cast<float>(p->GetCurrentExperience()) + p->GetExperienceToBeAdded() : 0.0f;
}

bool MenuRodeo::levelOpen(int n) const {
    // The size of open_ is checked too, so a level counts as closed while open_ has not been
    // filled.
    return n >= 1 && n <= kLevels && static_cast<std::size_t>(n) <= open_.size() && open_[static_cast<std::size_t>(n - 1)];
}

int MenuRodeo::buttonNumber(const GameObject* button) const {
    // Empty slots are skipped, so a null button matches none of them and gives -1.
    for (std::size_t i = 0; i < _rodeoLevelButtons.size(); ++i)
        if (_rodeoLevelButtons[i] && _rodeoLevelButtons[i] == button) return static_cast<int>(i) + 1;
    return -1;
}

// The entry with a condition: too little experience for the first level means no sound and no
// screen. OpenFromLevel does the opening without that check.
void MenuRodeo::RodeoScreen() {
    if (experienceSum() < thresholdOf(LicenseLevelForLevel(1))) return;
    if (mainMenuManager* m = menu()) m->PlayClickSound();
    OpenFromLevel();
}

void MenuRodeo::OpenFromLevel() {
    if (mainMenuManager* m = menu()) {
        m->screens().DeactivateAllScreens();
        for (GameObject* o : m->bars()._tempHideObjectsToShowCurrency) show(o, true);
    }
    _selectedRodeoLevel = -1;
    PrepareRodeoScreen();
    show(_rodeoStartButton, false);
    // Activated last, when selection, locks, stars and start button have already been set.
    gameObject().SetActive(true);
}

void MenuRodeo::PrepareRodeoScreen() {
    deselectAll();
    show(_howToUnlockLabel ? &_howToUnlockLabel->gameObject() : nullptr, false);
    open_.assign(kLevels, false);
    const float xp = experienceSum();
    const PlayerDataManager* p = profile();
    for (int n = 1; n <= kLevels; ++n) {
        // Level 1 opens whatever the experience, since OpenFromLevel can bring the screen up
        // without the check in RodeoScreen.
        if (n == 1 || xp >= thresholdOf(LicenseLevelForLevel(n))) UnlockRodeoLevel(n - 1);
        else if (GameObject* b = n <= static_cast<int>(_rodeoLevelButtons.size()) ? _rodeoLevelButtons[n - 1] : nullptr) {
            // A profile reloaded in place may have less experience: the level looks locked again.
            show(child(b, "Open"), false);
            show(child(b, "Locked"), true);
        }
        // Level n is stored at kFirstLevelId + n - 1. Progress above 3 still shows three stars.
        const int progress = p ? p->GetLevelProgress(kFirstLevelId + n - 1) : 0;
        // No stars leaves the button's stars as they are.
        if (progress >= 1) showStars(n, std::min(progress, 3));
    }
    GetCurrentTotalRodeoStars();
}

// The level is recorded as open before its button is looked for, so it can be started even when
// the list of buttons is shorter. open_ is grown here for calls made before the screen was
// prepared.
void MenuRodeo::UnlockRodeoLevel(int index) {
    if (index < 0 || index >= kLevels) return;
    if (open_.size() < static_cast<std::size_t>(kLevels)) open_.resize(kLevels, false);
    open_[static_cast<std::size_t>(index)] = true;
    if (static_cast<std::size_t>(index) >= _rodeoLevelButtons.size()) return;
    GameObject* b = _rodeoLevelButtons[static_cast<std::size_t>(index)];
    show(child(b, "Open"), true);
    show(child(b, "Locked"), false);
}

void MenuRodeo::showStars(int n, int stars) {
    if (n < 1 || n > static_cast<int>(_rodeoLevelButtons.size())) return;
    GameObject* holder = child(_rodeoLevelButtons[static_cast<std::size_t>(n - 1)], "Stars");
    if (!holder) return;
    int i = 0;
    // The first children count as the earned stars: with 2, children 0 and 1 get the earned colour
    // and the rest the other. A child without a widget still takes up a place.
    for (GameObject* star : holder->children()) {
        if (Widget* w = star->GetComponent<Widget>()) w->setColor(i < stars ? _starEarnedColor : _starNotEarnedColor);
        ++i;
    }
}

void MenuRodeo::deselectAll() {
    for (GameObject* b : _rodeoLevelButtons) show(child(b, "Selected"), false);
}

void MenuRodeo::selectButton(int n) {
    deselectAll();
    if (n >= 1 && n <= static_cast<int>(_rodeoLevelButtons.size()))
        show(child(_rodeoLevelButtons[static_cast<std::size_t>(n - 1)], "Selected"), true);
}

void MenuRodeo::SelectRodeoLevel(GameObject* button) {
    mainMenuManager* m = menu();
    if (m) m->PlayClickSound();
    const int n = buttonNumber(button);
    if (n < 0) return;
    GameObject* unlockText = _howToUnlockLabel ? &_howToUnlockLabel->gameObject() : nullptr;
    if (levelOpen(n)) {
        show(unlockText, false);
        if (_howToUnlockLabel) _howToUnlockLabel->SetText("");
        // A second press on the selected level starts it.
        if (n == _selectedRodeoLevel) {
            StartRodeoLevel();
            return;
        }
        selectButton(n);
        _selectedRodeoLevel = n;
        show(_rodeoStartButton, true);
        return;
    }
    // A locked level is marked and remembered as well, so the player sees which one the unlock
    // text means. Pressing it again returns here, because levelOpen is tested before the
    // second-press start.
    selectButton(n);
    _selectedRodeoLevel = n;
    show(_rodeoStartButton, false);
    if (_howToUnlockLabel)
        _howToUnlockLabel->SetText(Localization::of(engine()).Format(
            "ReachLicenseLevelToUnlockLabel", {std::to_string(LicenseLevelForLevel(n))}));
    show(unlockText, true);
}

void MenuRodeo::StartRodeoLevel() {
    // The start button shows only for an open level; a locked one selected by any other way starts
    // nothing either.
    if (_selectedRodeoLevel < 1 || !levelOpen(_selectedRodeoLevel)) return;
    // Level 3 gives id kFirstLevelId + 2 and scene "r_3"; the two must name the same level.
    const int levelId = kFirstLevelId + _selectedRodeoLevel - 1;
    const std::string scene = "r_" + std::to_string(_selectedRodeoLevel);
    mainMenuManager* m = menu();
    // Without a menu there is no career part to do the loading, so the id is stored in the profile
    // here before the scene is loaded.
    if (!m) {
        if (PlayerDataManager* p = profile()) p->SetLevelId(levelId);
        engine().LoadScene(scene);
        return;
    }
    m->PlayClickSound();
    // As every other start: a scene that cannot be loaded brings this screen back.
    m->career().LoadLevel(levelId, scene, "Starting rodeo level " + std::to_string(_selectedRodeoLevel), &gameObject());
}

// Besides returning the sum, this updates the bar and the counters, so it has to run again after
// progress changes.
int MenuRodeo::GetCurrentTotalRodeoStars() {
    const PlayerDataManager* p = profile();
    int sum = 0;
    for (int id = kFirstLevelId; id < kFirstLevelId + kLevels; ++id)
        sum += p ? std::clamp(p->GetLevelProgress(id), 0, 3) : 0;
    // The marker is hidden at the first star and is not shown again from here, even if a reloaded
    // profile has none.
    if (sum > 0) show(_rodeoNewMarker, false);
    // The sum is converted to float first; an integer division would give 0 for everything short
    // of the maximum.
    if (_rodeoStarsBar) _rodeoStarsBar->setValue(static_cast<float>(sum) / kMaxStars);
    for (Label* l : _rodeoStarsCounters)
        if (l) l->SetText(formatCount(sum, kMaxStars));
    return sum;
}

void MenuRodeo::ToggleRodeoHelpPopup() {
    if (mainMenuManager* m = menu()) m->popups().ToggleRodeoHelpPopup();
}

TROVANIX_REGISTER_COMPONENT(MenuRodeo) {
    fields.add("_rodeoLevelButtons", &MenuRodeo::_rodeoLevelButtons);
    fields.add("_rodeoStartButton", &MenuRodeo::_rodeoStartButton);
    fields.add("_howToUnlockLabel", &MenuRodeo::_howToUnlockLabel);
    fields.add("_rodeoStarsCounters", &MenuRodeo::_rodeoStarsCounters);
    fields.add("_rodeoStarsBar", &MenuRodeo::_rodeoStarsBar);
    fields.add("_rodeoNewMarker", &MenuRodeo::_rodeoNewMarker);
    fields.add("_starEarnedColor", &MenuRodeo::_starEarnedColor);
    fields.add("_starNotEarnedColor", &MenuRodeo::_starNotEarnedColor);
    // This field may stay empty, as menu() then searches the scene.
    fields.add("_menu", &MenuRodeo::_menu);
}

// Only handlers listed here can be found by name; RodeoScreen and OpenFromLevel are not among them
// and need a direct call.
TROVANIX_REGISTER_HANDLERS(MenuRodeo) {
    handlers.add("SelectRodeoLevel", &MenuRodeo::SelectRodeoLevel);
    handlers.add("StartRodeoLevel", &MenuRodeo::StartRodeoLevel);
    handlers.add("ToggleRodeoHelpPopup", &MenuRodeo::ToggleRodeoHelpPopup);
}

}  // namespace trovanix
