#pragma once
// What the menu controller's parts share: a part is a plain class the controller owns, with its own
// state, that reaches the controller (and through it the other parts) by reference. Its scene
// fields and handlers join the controller's tables (core/ComponentParts.h), so the scene sees one
// component.

#include "core/ComponentParts.h"

namespace trovanix {

class Engine;
class PlayerDataManager;
class mainMenuManager;

class MenuPart {
public:
    // Called once by the controller when it is created.
    void attach(mainMenuManager& menu) { menu_ = &menu; }

protected:
    mainMenuManager& menu() const { return *menu_; }
    Engine& engine() const;
    // The profile manager (none once it has gone away at quit).
    PlayerDataManager* profile() const;
    // The menu's click, through the sound manager.
    void clickSound() const;

private:
    mainMenuManager* menu_ = nullptr;
};

// Shows or hides an optional object.
void show(GameObject* object, bool shown);

}  // namespace trovanix
