#pragma once
// The selectable buttons of the menu's level lists and mode tiles. Each is a component with plain
// looks (child objects shown and hidden) and colours; the menu's parts decide what they show.
//
// A level or warehouse button's first child is its open look and its second its locked look: it
// counts as open while the first is shown (`IsOpenButton`).

#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

class Label;
class ProgressBar;
class Widget;

// The button's number: its object name as a decimal integer, 0 when it is not one.
int ButtonNumber(const GameObject* button);
// The open look (first child) is shown.
bool IsOpenButton(const GameObject* button);
// Shows the open look and hides the locked look (or the reverse).
void SetButtonOpen(GameObject* button, bool open);

// The component T of an optional object; none without the object or the component.
template <class T>
T* componentOf(GameObject* object) {
    return object ? object->GetComponent<T>() : nullptr;
}

// Deselects every button of a list that is a T (a mainMenuButton or a trainingLevelButton).
template <class T>
void DeselectAll(const std::vector<GameObject*>& buttons) {
    for (GameObject* o : buttons)
        if (T* b = componentOf<T>(o)) b->Deselect();
}

// The selectable button of every menu list (warehouses, levels, special levels, training
// categories, pallet-pressure levels).
class mainMenuButton : public Component {
    TROVANIX_COMPONENT(mainMenuButton)
public:
    Label* _NameLabel = nullptr;
    std::vector<Widget*> _SpritesToChangeColorOnSelect;
    std::vector<Label*> _LabelsToChangeColorOnSelect;
    Color _nameLabelNotSelectedColor{0.6f, 0.6f, 0.6f, 1};
    Color _nameLabelSelectedColor = Color::white();
    GameObject* _selectedBg = nullptr;
    GameObject* _selectedBgWhenLocked = nullptr;
    GameObject* _notSelectedBgWhenLocked = nullptr;
    GameObject* _notSelectedBg = nullptr;
    GameObject* _exclamationIcon = nullptr;
    Label* _buttonProgress = nullptr;
    ProgressBar* _buttonProgressBar = nullptr;
    std::vector<Widget*> _stars;
    GameObject* _levelFullyCompleted = nullptr;
    Color _starNotEarnedColor{0.3f, 0.3f, 0.3f, 1};
    Color _starEarnedColor{1, 0.8f, 0, 1};
    Widget* _StarsBg = nullptr;
    Label* _WatchAdStatus = nullptr;
    Label* _cantBuyPrice = nullptr;
    Label* _canBuyPrice = nullptr;

    bool isSelected() const;
    void Select();
    void Deselect();
    void ShowExclamation();
    void HideExclamation();
    // "70%" and the bar at 0.7.
    void UpdateButtonProgress(float percent);
    void SetZeroStars() { SetStars(0); }
    void SetOneStar() { SetStars(1); }
    void SetTwoStars() { SetStars(2); }
    void SetThreeStars() { SetStars(3); }
    void SetFourStars();
    // 0..3 earned stars, 4 three with the fully-completed mark.
    void ShowProgressStars(int progress);
    void SetStarsOpaque();
    // A level not open yet: its stars show locks (neither earned nor to earn yet).
    void ShowLockedStars();
    void SetPriceOnButton(const std::string& price);
    // How many stars show as earned (for tests and tools).
    int earnedStars() const;

private:
    void SetStars(int earned);
};

// A mode tile of the game-modes screen.
class GameModeMenuButton : public Component {
    TROVANIX_COMPONENT(GameModeMenuButton)
public:
    GameObject* _lockedState = nullptr;
    GameObject* _lockedStateAlpha = nullptr;
    GameObject* _unlockedState = nullptr;

    void Lock();
    void LockAlpha();
    void Unlock();
    bool isUnlocked() const;
};

// A level button of the training screen.
class trainingLevelButton : public Component {
    TROVANIX_COMPONENT(trainingLevelButton)
public:
    GameObject* _lockedState = nullptr;
    GameObject* _unlockedState = nullptr;
    GameObject* _completedState = nullptr;
    GameObject* _selectedState = nullptr;
    GameObject* _selectedLockedState = nullptr;
    Label* buttonName = nullptr;
    Color _notSelectedColor{0.6f, 0.6f, 0.6f, 1};
    Color _selectedColor = Color::white();
    std::vector<Widget*> _SpritesToChangeColorOnSelect;
    std::vector<Label*> _LabelsToChangeColorOnSelect;

    void Lock();
    void Unlock();
    void Complete();
    void Select();
    void Deselect();
    bool isOpen() const;
    bool isCompleted() const;
};

// The special warehouse's tile.
class SpecialWarehouseButton : public Component {
    TROVANIX_COMPONENT(SpecialWarehouseButton)
public:
    GameObject* _lockedState = nullptr;
    GameObject* _unlockedState = nullptr;
    Label* _timerLabel = nullptr;

    void Lock();
    void Unlock();
    bool isUnlocked() const;
};

}  // namespace trovanix
