/*
 * Gives the menu's buttons their looks by showing and hiding objects and by recolouring labels and
 * sprites. No look is kept in a separate flag: the queries read it back from the scene objects,
 * and the star count from the star colours, so changing one of those elsewhere also changes what a
 * query answers. Lock, Unlock and Complete choose a button's state, while Select and Deselect lay
 * the highlight over it. In a training button the two meet, because a locked button swaps its
 * locked look for a selected one.
 */
#include "menu/MenuButtons.h"

#include "core/LevelIds.h"
#include "core/TextFormat.h"
#include "menu/MenuPart.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"

namespace trovanix {

namespace {
// Reads the object's own active flag, so a button on a hidden screen still reports the look it was
// given. Null and destroyed objects count as not shown.
bool shownSelf(const GameObject* o) { return o && !o->destroyed() && o->activeSelf(); }
// Null for a missing button or one with too few children. The order of the children carries
// meaning: swapping the first two in the scene would turn the answer of IsOpenButton round.
GameObject* child(const GameObject* button, std::size_t i) {
    return button && button->children().size() > i ? button->children()[i] : nullptr;
}
// A button's name label and the labels and sprites it lists take the colour of its selection.
void recolour(Label* name, const std::vector<Label*>& labels, const std::vector<Widget*>& sprites, const Color& colour) {
    if (name) name->setColor(colour);
    for (Label* l : labels)
        if (l) l->setColor(colour);
    for (Widget* w : sprites)
        if (w) w->setColor(colour);
}
}  // namespace

// "12" gives 12 and "Back" gives 0, the same as a button named "0", so a caller cannot tell those
// two apart.
int ButtonNumber(const GameObject* button) {
    if (!button) return 0;
    return ParseInt32(button->name()).value_or(0);
}

bool IsOpenButton(const GameObject* button) { return shownSelf(child(button, 0)); }

// Both looks are set on each call, whatever was shown before, so a button can be switched either
// way repeatedly without ending up with both.
void SetButtonOpen(GameObject* button, bool open) {
    show(child(button, 0), open);
    show(child(button, 1), !open);
}

// ---- mainMenuButton -------------------------------------------------------------------------

bool mainMenuButton::isSelected() const { return shownSelf(_selectedBg); }

// Selection is read from _selectedBg, so a repeated call changes nothing. The ordinary and the
// locked pair of backgrounds are switched together, which keeps whichever pair the button uses in
// step with the selection.
void mainMenuButton::Select() {
    if (isSelected()) return;
    recolour(_NameLabel, _LabelsToChangeColorOnSelect, _SpritesToChangeColorOnSelect, _nameLabelSelectedColor);
    show(_selectedBg, true);
    show(_notSelectedBg, false);
    if (_WatchAdStatus) _WatchAdStatus->SetText(Localization::of(engine()).Get("WatchAdToUnlock"));
    show(_selectedBgWhenLocked, true);
    show(_notSelectedBgWhenLocked, false);
}

// The early return lets DeselectAll run over a whole list while changing just the buttons that
// were selected.
void mainMenuButton::Deselect() {
    if (!isSelected()) return;
    recolour(_NameLabel, _LabelsToChangeColorOnSelect, _SpritesToChangeColorOnSelect, _nameLabelNotSelectedColor);
    show(_selectedBg, false);
    show(_notSelectedBg, true);
    if (_WatchAdStatus) _WatchAdStatus->SetText(Localization::of(engine()).Get("LoadingAdLabel"));
    show(_selectedBgWhenLocked, false);
    show(_notSelectedBgWhenLocked, true);
}

void mainMenuButton::ShowExclamation() { show(_exclamationIcon, true); }
void mainMenuButton::HideExclamation() { show(_exclamationIcon, false); }

// The percentage is on a scale of 0 to 100. The label is rounded to a whole number while the bar
// keeps the fraction: 66.6 shows "67%" with the bar at 0.666.
void mainMenuButton::UpdateButtonProgress(float percent) {
    if (_buttonProgress) _buttonProgress->SetText(std::to_string(roundHalfEven(percent)) + "%");
    if (_buttonProgressBar) _buttonProgressBar->setValue(percent / 100.0f);
}

void mainMenuButton::SetStars(int earned) {
    // A list with fewer than two stars is left alone, here and in ShowLockedStars and
    // SetFourStars, so such a button also keeps its fully-completed mark as it was.
    if (_stars.size() < 2) return;
    for (std::size_t i = 0; i < _stars.size(); ++i) {
        if (!_stars[i]) continue;
        // Stars fill from the front of the list: with 2 earned, indices 0 and 1 are earned and
        // index 2 is not. Zero earns none, and a number above the list's length earns them all.
        const bool got = static_cast<int>(i) < earned;
        _stars[i]->setColor(got ? _starEarnedColor : _starNotEarnedColor);
        // An earned star is a gold coin, one still to earn a grey one (not a gold one tinted dark).
        if (auto* sprite = dynamic_cast<Sprite*>(_stars[i])) sprite->spriteName = got ? "coin_gold" : "coin_grey";
    }
    // Hidden on each call, so a button refreshed with a lower result loses the mark. SetFourStars
    // depends on this happening before it shows the mark again.
    show(_levelFullyCompleted, false);
}

// Locked stars take the not-earned colour, so earnedStars does not count them. The lock sprite
// stays until SetStars puts a coin back in its place.
void mainMenuButton::ShowLockedStars() {
    if (_stars.size() < 2) return;
    for (Widget* star : _stars) {
        if (!star) continue;
        star->setColor(_starNotEarnedColor);
        if (auto* sprite = dynamic_cast<Sprite*>(star)) sprite->spriteName = "challenge_locked";
    }
    show(_levelFullyCompleted, false);
}

void mainMenuButton::SetFourStars() {
    if (_stars.size() < 2) return;
    // This has to come first because SetStars hides the mark; in the reverse order a fully
    // completed level would look like one with three plain stars.
    SetStars(3);
    show(_levelFullyCompleted, true);
}

void mainMenuButton::ShowProgressStars(int progress) {
    if (progress == 4) SetFourStars();
    else SetStars(progress >= 1 && progress <= 3 ? progress : 0);  // any other value shows none
}

void mainMenuButton::SetStarsOpaque() {
    if (_StarsBg) _StarsBg->setColor(Color::white());
}

void mainMenuButton::SetPriceOnButton(const std::string& price) {
    if (_cantBuyPrice) _cantBuyPrice->SetText(price);
    if (_canBuyPrice) _canBuyPrice->SetText(price);
}

// Counts by colour, not from a stored number, so the earned and not-earned colours must differ for
// the result to mean anything.
int mainMenuButton::earnedStars() const {
    int n = 0;
    for (const Widget* w : _stars) n += w && w->colour() == _starEarnedColor ? 1 : 0;
    return n;
}

// The strings are the names the fields are registered under. They are separate from the C++
// identifiers, so renaming a member does not rename its key.
TROVANIX_REGISTER_COMPONENT(mainMenuButton) {
    fields.add("_NameLabel", &mainMenuButton::_NameLabel);
    fields.add("_SpritesToChangeColorOnSelect", &mainMenuButton::_SpritesToChangeColorOnSelect);
    fields.add("_LabelsToChangeColorOnSelect", &mainMenuButton::_LabelsToChangeColorOnSelect);
    fields.add("_nameLabelNotSelectedColor", &mainMenuButton::_nameLabelNotSelectedColor);
    fields.add("_nameLabelSelectedColor", &mainMenuButton::_nameLabelSelectedColor);
    fields.add("_selectedBg", &mainMenuButton::_selectedBg);
    fields.add("_selectedBgWhenLocked", &mainMenuButton::_selectedBgWhenLocked);
    fields.add("_notSelectedBgWhenLocked", &mainMenuButton::_notSelectedBgWhenLocked);
    fields.add("_notSelectedBg", &mainMenuButton::_notSelectedBg);
    fields.add("_exclamationIcon", &mainMenuButton::_exclamationIcon);
    fields.add("_buttonProgress", &mainMenuButton::_buttonProgress);
    fields.add("_buttonProgressBar", &mainMenuButton::_buttonProgressBar);
    fields.add("_stars", &mainMenuButton::_stars);
    fields.add("_levelFullyCompleted", &mainMenuButton::_levelFullyCompleted);
    fields.add("_starNotEarnedColor", &mainMenuButton::_starNotEarnedColor);
    fields.add("_starEarnedColor", &mainMenuButton::_starEarnedColor);
    fields.add("_StarsBg", &mainMenuButton::_StarsBg);
    fields.add("_WatchAdStatus", &mainMenuButton::_WatchAdStatus);
    fields.add("_cantBuyPrice", &mainMenuButton::_cantBuyPrice);
    fields.add("_canBuyPrice", &mainMenuButton::_canBuyPrice);
}

// ---- GameModeMenuButton ---------------------------------------------------------------------

void GameModeMenuButton::Lock() {
    show(_lockedState, true);
    show(_lockedStateAlpha, false);
    show(_unlockedState, false);
}

// A second locked look. Each of the three methods sets all three objects, so one look replaces
// another cleanly, and isUnlocked is false for both locked ones.
void GameModeMenuButton::LockAlpha() {
    show(_lockedStateAlpha, true);
    show(_lockedState, false);
    show(_unlockedState, false);
}

void GameModeMenuButton::Unlock() {
    show(_lockedState, false);
    show(_lockedStateAlpha, false);
    show(_unlockedState, true);
}

bool GameModeMenuButton::isUnlocked() const { return shownSelf(_unlockedState); }

TROVANIX_REGISTER_COMPONENT(GameModeMenuButton) {
    fields.add("_lockedState", &GameModeMenuButton::_lockedState);
    fields.add("_lockedStateAlpha", &GameModeMenuButton::_lockedStateAlpha);
    fields.add("_unlockedState", &GameModeMenuButton::_unlockedState);
}

// ---- trainingLevelButton --------------------------------------------------------------------

void trainingLevelButton::Lock() {
    show(_lockedState, true);
    show(_unlockedState, false);
    show(_completedState, false);
}

void trainingLevelButton::Unlock() {
    show(_lockedState, false);
    show(_unlockedState, true);
    show(_completedState, false);
}

// The unlocked look stays on beside the completed one, so isOpen remains true for a completed
// level.
void trainingLevelButton::Complete() {
    show(_lockedState, false);
    show(_unlockedState, true);
    show(_completedState, true);
}

bool trainingLevelButton::isOpen() const { return shownSelf(_unlockedState); }
bool trainingLevelButton::isCompleted() const { return shownSelf(_completedState); }

void trainingLevelButton::Select() {
    recolour(buttonName, _LabelsToChangeColorOnSelect, _SpritesToChangeColorOnSelect, _selectedColor);
    // The highlight depends on the state at the time of the call. A locked button trades
    // _lockedState for its selected version, while an open one keeps its look and gains
    // _selectedState.
    if (shownSelf(_lockedState)) {
        show(_lockedState, false);
        show(_selectedLockedState, true);
    } else {
        show(_selectedState, true);
    }
}

void trainingLevelButton::Deselect() {
    recolour(buttonName, _LabelsToChangeColorOnSelect, _SpritesToChangeColorOnSelect, _notSelectedColor);
    show(_selectedState, false);
    // The selected locked look doubles as the memory that the button was locked. Restoring
    // _lockedState just in that case keeps an open button from turning locked when the selection
    // moves on.
    if (shownSelf(_selectedLockedState)) {
        show(_selectedLockedState, false);
        show(_lockedState, true);
    }
}

TROVANIX_REGISTER_COMPONENT(trainingLevelButton) {
    fields.add("_lockedState", &trainingLevelButton::_lockedState);
    fields.add("_unlockedState", &trainingLevelButton::_unlockedState);
    fields.add("_completedState", &trainingLevelButton::_completedState);
    fields.add("_selectedState", &trainingLevelButton::_selectedState);
    fields.add("_selectedLockedState", &trainingLevelButton::_selectedLockedState);
    fields.add("buttonName", &trainingLevelButton::buttonName);
    fields.add("_notSelectedColor", &trainingLevelButton::_notSelectedColor);
    fields.add("_selectedColor", &trainingLevelButton::_selectedColor);
    fields.add("_SpritesToChangeColorOnSelect", &trainingLevelButton::_SpritesToChangeColorOnSelect);
    fields.add("_LabelsToChangeColorOnSelect", &trainingLevelButton::_LabelsToChangeColorOnSelect);
}

// ---- SpecialWarehouseButton -----------------------------------------------------------------

void SpecialWarehouseButton::Lock() {
    // Neither Lock nor Unlock writes to _timerLabel, so its text survives a change of state.
    show(_lockedState, true);
    show(_unlockedState, false);
}

void SpecialWarehouseButton::Unlock() {
    show(_lockedState, false);
    show(_unlockedState, true);
}

bool SpecialWarehouseButton::isUnlocked() const { return shownSelf(_unlockedState); }

TROVANIX_REGISTER_COMPONENT(SpecialWarehouseButton) {
    fields.add("_lockedState", &SpecialWarehouseButton::_lockedState);
    fields.add("_unlockedState", &SpecialWarehouseButton::_unlockedState);
    fields.add("_timerLabel", &SpecialWarehouseButton::_timerLabel);
}

}  // namespace trovanix
