#pragma once
// A menu's screens and overlays, owned by its controller: full screens of which at most one is
// shown at a time, popups shown above them (at most one open), and objects that go with every
// change (hidden whenever the screens change). Screens are scene objects shown and hidden, never
// created. A Home target and Back targets chosen by the pressed button's name are kept here too,
// so a controller writes only what its own screens add to a change.
//
// The set holds plain pointers to scene objects of the controller's own scene (they live as long
// as the controller); an entry being destroyed is skipped.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix {

class GameObject;

class ScreenSet {
public:
    // ---- Set up (null entries are ignored, so optional objects can be passed as they are) ----
    void addScreen(GameObject* screen);
    void addPopup(GameObject* popup);
    // Hidden whenever the screens change (bars, panels of a screen, side decorations).
    void addHiddenOnChange(GameObject* object);
    void setHome(GameObject* screen) { home_ = screen; }
    // What a Back button of this name does: show a screen, or run an action of the controller.
    void setBack(std::string buttonName, GameObject* screen);
    void setBack(std::string buttonName, std::function<void()> action);

    // ---- Screens ------------------------------------------------------------------------
    // Hides every screen, popup and change-hidden object.
    void HideAll();
    // HideAll, then shows `screen` (which need not be a listed screen: any object may serve).
    void Show(GameObject* screen);
    void ShowHome() { Show(home_); }
    // The screen shown by the last Show (none after HideAll), if it is still shown.
    GameObject* current() const;
    bool isShown(const GameObject* screen) const;
    GameObject* home() const { return home_; }
    // Runs the Back target of the button's name; false when the name has none.
    bool Back(std::string_view buttonName);
    bool hasBack(std::string_view buttonName) const;

    // ---- Popups -------------------------------------------------------------------------
    // Closes every popup, then opens `popup` unless it was open: true when it is open now.
    bool TogglePopup(GameObject* popup);
    void OpenPopup(GameObject* popup);
    void ClosePopups();
    bool isOpen(const GameObject* popup) const;
    bool anyPopupOpen() const;

    const std::vector<GameObject*>& screens() const { return screens_; }
    const std::vector<GameObject*>& popups() const { return popups_; }

private:
    struct BackTarget {
        std::string name;
        GameObject* screen = nullptr;
        std::function<void()> action;
    };
    static void setShown(GameObject* object, bool shown);
    const BackTarget* findBack(std::string_view name) const;

    std::vector<GameObject*> screens_;
    std::vector<GameObject*> popups_;
    std::vector<GameObject*> hiddenOnChange_;
    std::vector<BackTarget> backs_;
    GameObject* home_ = nullptr;
    GameObject* current_ = nullptr;
};

}  // namespace trovanix
