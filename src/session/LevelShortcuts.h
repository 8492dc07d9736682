#pragma once
// Small operations of the in-level controller that widgets call by name: a part of the in-level
// controller. Restarting the game from the menu, quitting, toggling the right bar or any object,
// timed hint objects that hide themselves, loading the first two levels by name, and skipping a
// summary's count-up when the player comes back to the game.

#include <cstddef>

#include "core/ComponentParts.h"
#include "platform/time/Routine.h"

namespace trovanix {

class GameObject;
class UIManager;

class LevelShortcuts {
public:
    explicit LevelShortcuts(UIManager& owner) : ui_(owner) {}

    // The loading screen, time running again, and the menu scene.
    void RestartGame();
    // The platform's quit: the program ends after this frame.
    void QuitApplication();
    void ToggleRightBar() { ToggleScreen(_rightBar); }
    void ToggleScreen(GameObject* _go);
    // Shows `_go` with its scale tween and hides it after `_autoHideTime` seconds of game time; the
    // forklift's toggle buttons are never shown over the forklift's control layer.
    void ToggleHintObject(GameObject* _go);
    void LoadScene1();
    void LoadScene2();

    // The app came back (focus or foreground) or went away; a summary counting up jumps to its end.
    void ApplicationFocus(bool focused);
    void ApplicationPause(bool paused);

    float autoHideTime() const { return _autoHideTime; }

    static void describeFields(FieldTable<LevelShortcuts>& fields);
    static void describeHandlers(PartHandlerTable<LevelShortcuts>& handlers);

private:
    Routine autoHide(GameObject& go);
    void skipCountingSummary();

    UIManager& ui_;
    // Scene objects and values.
    GameObject* _rightBar = nullptr;
    float _autoHideTime = 4;
};

}  // namespace trovanix
