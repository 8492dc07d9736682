#pragma once
// The roots of the menu's screen templates. Each carries its screen's widgets (the fields its part
// reads) and answers its buttons: every handler of the menu controller is a handler of a view too,
// passed on to the `mainMenuManager` above it. A template refers only to itself, so its buttons
// name the view at its root and reach the controller through it.

#include "menu/MenuCareer.h"
#include "menu/MenuModes.h"
#include "menu/MenuSettings.h"
#include "platform/scene/Component.h"

namespace trovanix {

class mainMenuManager;

class MenuView : public Component {
public:
    // The controller on a parent (none outside the menu).
    mainMenuManager* menu() const;
};

class CareerView : public MenuView {
    TROVANIX_COMPONENT(CareerView)
public:
    MenuCareer::Widgets w;
};

class GameModesView : public MenuView {
    TROVANIX_COMPONENT(GameModesView)
public:
    MenuModes::Widgets w;
};

class SettingsView : public MenuView {
    TROVANIX_COMPONENT(SettingsView)
public:
    MenuSettings::Widgets w;
};

}  // namespace trovanix
