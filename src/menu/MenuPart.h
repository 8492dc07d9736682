#pragma once
// What the menu controller's parts share: a part is a plain class the controller owns, with its own
// state, that reaches the controller (and through it the other parts) by reference. Its scene
// fields and handlers join the controller's tables (core/ComponentParts.h), so the scene sees one
// component.

#include <string>

#include "core/ComponentParts.h"

namespace trovanix {

class Engine;
class Label;
class PlayerDataManager;
class mainMenuManager;
struct ProfileData;

class MenuPart {
public:
    // Called once by the controller when it is created.
    void attach(mainMenuManager& menu) { menu_ = &menu; }

protected:
    mainMenuManager& menu() const { return *menu_; }
    Engine& engine() const;
    // The profile manager (none once it has gone away at quit).
    PlayerDataManager* profile() const;
    // The profile's tables; an empty profile once the manager has gone away, so that a screen
    // refreshed then shows nothing open rather than reading through a dangling manager.
    const ProfileData& profileData() const;
    // Shows again the menu objects that the currency bar hides, for screens with the bars on top.
    void showObjectsHiddenForTheBars() const;
    // The menu's click, through the sound manager.
    void clickSound() const;

private:
    mainMenuManager* menu_ = nullptr;
};

// Shows or hides an optional object.
void show(GameObject* object, bool shown);
// Why a start was refused: the optional label shows the text, and is hidden when it is empty.
void showReason(Label* label, const std::string& text);

}  // namespace trovanix
