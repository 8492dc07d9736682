/*
 * Switches a menu between screens and popups by turning registered scene objects on and off. A
 * change first turns off the listed objects through HideAll or ClosePopups, and only then turns on
 * the wanted one. Back looks up a button name and either runs its action or goes through Show.
 */
#include "platform/ui/Screens.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace trovanix {

namespace {
void addOnce(std::vector<GameObject*>& list, GameObject* object) {
    if (object && std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
}
// Looks at the object's own flag, so a screen under an inactive parent still counts as shown.
bool shown(const GameObject* object) { return object && !object->destroyed() && object->activeSelf(); }
}  // namespace

void ScreenSet::setShown(GameObject* object, bool show) {
    if (object && !object->destroyed() && object->activeSelf() != show) object->SetActive(show);
}

void ScreenSet::addScreen(GameObject* screen) { addOnce(screens_, screen); }
void ScreenSet::addPopup(GameObject* popup) { addOnce(popups_, popup); }
void ScreenSet::addHiddenOnChange(GameObject* object) { addOnce(hiddenOnChange_, object); }

void ScreenSet::setBack(std::string buttonName, GameObject* screen) {
    // Dropping the old entry first keeps one target per name, and it has to happen before
    // buttonName is moved from.
    std::erase_if(backs_, [&](const BackTarget& b) { return b.name == buttonName; });
    backs_.push_back({std::move(buttonName), screen, {}});
}

void ScreenSet::setBack(std::string buttonName, std::function<void()> action) {
    std::erase_if(backs_, [&](const BackTarget& b) { return b.name == buttonName; });
    backs_.push_back({std::move(buttonName), nullptr, std::move(action)});
}

void ScreenSet::HideAll() {
    ClosePopups();
    for (GameObject* s : screens_) setShown(s, false);
    for (GameObject* o : hiddenOnChange_) setShown(o, false);
    current_ = nullptr;
}

void ScreenSet::Show(GameObject* screen) {
    HideAll();
    setShown(screen, true);
    // Set after HideAll, which clears it.
    current_ = screen;
}

GameObject* ScreenSet::current() const { return shown(current_) ? current_ : nullptr; }

bool ScreenSet::isShown(const GameObject* screen) const { return shown(screen); }

const ScreenSet::BackTarget* ScreenSet::findBack(std::string_view name) const {
    for (const BackTarget& b : backs_)
        if (b.name == name) return &b;
    return nullptr;
}

bool ScreenSet::hasBack(std::string_view buttonName) const { return findBack(buttonName) != nullptr; }

bool ScreenSet::Back(std::string_view buttonName) {
    const BackTarget* b = findBack(buttonName);
    if (!b) return false;
    // Copied first: an action may set up the targets again.
    if (b->action) {
        const auto action = b->action;
        action();
    } else {
        // A target with neither action nor screen arrives here with null: the listed objects are
        // hidden and Back still returns true.
        Show(b->screen);
    }
    return true;
}

bool ScreenSet::TogglePopup(GameObject* popup) {
    // Read before ClosePopups, which would close a listed popup and make it look as if it had not
    // been open.
    const bool wasOpen = isOpen(popup);
    ClosePopups();
    if (!wasOpen) setShown(popup, true);
    // A null or destroyed popup cannot be shown, so the result is false for it.
    return !wasOpen && shown(popup);
}

void ScreenSet::OpenPopup(GameObject* popup) {
    ClosePopups();
    setShown(popup, true);
}

void ScreenSet::ClosePopups() {
    for (GameObject* p : popups_) setShown(p, false);
}

bool ScreenSet::isOpen(const GameObject* popup) const { return shown(popup); }

bool ScreenSet::anyPopupOpen() const {
    return std::any_of(popups_.begin(), popups_.end(), [](const GameObject* p) { return shown(p); });
}

}  // namespace trovanix
