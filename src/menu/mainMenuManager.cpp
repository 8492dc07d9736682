/*
 * Ties the menu's parts into one component. The parts are plain members attached in the
 * constructor; they reach the engine, the profile and each other through the controller, and their
 * fields and handlers are published as its own. Awake sets the parts up and then lets the start
 * flow fetch the profile, OnEnable subscribes to profile reloads, and Update drives what moves
 * from frame to frame. The helpers here for visibility, button looks and the click sound are
 * shared by the parts.
 */
#include "menu/mainMenuManager.h"

#include "core/AppStart.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

// ---- What the parts share -------------------------------------------------------------------

Engine& MenuPart::engine() const { return menu_->engine(); }
// Null until the start flow's Awake has stored the profile manager, so callers have to check it.
PlayerDataManager* MenuPart::profile() const { return menu_->_playerData; }

// Gives readers a reference even without a profile: they then see a default-constructed one. It is
// static so that the reference stays valid after the return.
const ProfileData& MenuPart::profileData() const {
    static const ProfileData empty;
    const PlayerDataManager* p = profile();
    return p ? p->profile : empty;
}

// Counterpart of the start flow, which hides these same objects before the currency tween.
void MenuPart::showObjectsHiddenForTheBars() const {
    for (GameObject* o : menu_->bars()._tempHideObjectsToShowCurrency) show(o, true);
}

void MenuPart::clickSound() const { menu_->PlayClickSound(); }

// Accepts null and destroyed objects, so optional scene fields need no check at the call. It
// compares the object's own flag, so an object under an inactive parent can be "shown" and still
// not be visible.
void show(GameObject* object, bool shown) {
    if (object && !object->destroyed() && object->activeSelf() != shown) object->SetActive(shown);
}

// An empty text hides the label's whole object, so callers clear a reason by passing "".
void showReason(Label* label, const std::string& text) {
    if (!label) return;
    label->SetText(text);
    show(&label->gameObject(), !text.empty());
}

// ---- The controller -------------------------------------------------------------------------

mainMenuManager::mainMenuManager() {
    // A part finds the controller through its menu_ pointer, so it must be attached before its
    // methods run. A new part needs a line here and, for its fields and handlers, in the two
    // describe functions below.
    startFlow_.attach(*this);
    screens_.attach(*this);
    popups_.attach(*this);
    developer_.attach(*this);
    bars_.attach(*this);
    cloud_.attach(*this);
    presenter_.attach(*this);
    career_.attach(*this);
    modes_.attach(*this);
    settings_.attach(*this);
    review_.attach(*this);
}

void mainMenuManager::Awake() {
    // The setUp calls come before startFlow_.Awake, which already shows and hides objects held by
    // the screens part. The profile is assigned only in that last call, so a setUp can't count on
    // profile().
    career_.setUp();
    modes_.setUp();
    settings_.setUp();
    screens_.setUp();
    popups_.setUp();
    startFlow_.Awake();
}

void mainMenuManager::OnEnable() {
    // The stored subscription id keeps a second enable from subscribing twice, which would run the
    // refresh twice per reload.
    if (_playerData && !reloadSubscription_)
        reloadSubscription_ = _playerData->OnPlayerDataReloaded.subscribe([this] { startFlow_.RefreshAllFromPlayerData(); });
}

void mainMenuManager::OnDisable() {
    if (!reloadSubscription_) return;
    // The profile manager may already be gone when the app quits.
    if (PlayerDataManager::HasInstance(engine()))
        PlayerDataManager::Instance(engine())->OnPlayerDataReloaded.unsubscribe(reloadSubscription_);
    // Zero means not subscribed, so the next OnEnable subscribes again.
    reloadSubscription_ = 0;
}

void mainMenuManager::Start() { startFlow_.Start(); }

void mainMenuManager::Update() {
    const float dt = engine().time().deltaTime();
    bars_.MoveProgressBar(dt);
    developer_.Tick(dt);
    // The timer is updated only when the modes part has the widget for it.
    if (modes_.widgets()._specialWarehouseAvailable) modes_.UpdateSpecialWarehouseTimer();
    // A granted advert reward goes to the garage's pending grant (cash, letters or an unlock).
    if (screens_._garage) screens_._garage->CheckAdvertReward();
}

// ---- The garage's host ----------------------------------------------------------------------

namespace {
constexpr Color kSelectedLook = Color::white();
constexpr Color kDeselectedLook{0.6f, 0.6f, 0.6f, 1.0f};
}  // namespace

bool mainMenuManager::quitRequested() const { return engine().quitRequested(); }
void mainMenuManager::requestQuit() { engine().RequestQuit(); }

void mainMenuManager::PlayClickSound() {
    if (SoundManager* sound = SoundManager::Instance(engine())) sound->PlaySelectedSound(_clickSound, 0);
}

// Tints the widgets on the button object itself; those on its children keep their color.
void mainMenuManager::SelectMenuButton(GameObject* button, bool selected) {
    if (!button) return;
    for (Widget* w : button->GetComponents<Widget>()) w->setColor(selected ? kSelectedLook : kDeselectedLook);
}

// The price is affordable or not in looks alone: the button is dimmed but not disabled here, so a
// click can still reach its handler.
void mainMenuManager::SetBuyButton(GameObject* button, bool affordable, const std::string& price) {
    if (!button) return;
    SelectMenuButton(button, affordable);
    if (Label* label = button->GetComponentInChildren<Label>(true)) label->SetText(price);
}

void mainMenuManager::describeFields(FieldTable<mainMenuManager>& fields) {
    fields.add("_clickSound", &mainMenuManager::_clickSound);
    fields.add("_settingsAreDirty", &mainMenuManager::_settingsAreDirty);
    // The parts are members, not components, so their fields have to be listed through the
    // controller. The settings part adds none, because its widgets sit on SettingsView.
    includePartFields(fields, &mainMenuManager::startFlow_);
    includePartFields(fields, &mainMenuManager::screens_);
    includePartFields(fields, &mainMenuManager::popups_);
    includePartFields(fields, &mainMenuManager::developer_);
    includePartFields(fields, &mainMenuManager::bars_);
    includePartFields(fields, &mainMenuManager::cloud_);
    includePartFields(fields, &mainMenuManager::presenter_);
    includePartFields(fields, &mainMenuManager::career_);
    includePartFields(fields, &mainMenuManager::modes_);
    includePartFields(fields, &mainMenuManager::settings_);
    includePartFields(fields, &mainMenuManager::review_);
}

// Makes the parts' handlers callable by name on the controller, such as "StartNormalMenuFlow" from
// the start flow. A handler that its part does not describe can't be reached this way.
void mainMenuManager::describeHandlers(HandlerTable<mainMenuManager>& handlers) {
    includePartHandlers(handlers, &mainMenuManager::startFlow_);
    includePartHandlers(handlers, &mainMenuManager::screens_);
    includePartHandlers(handlers, &mainMenuManager::popups_);
    includePartHandlers(handlers, &mainMenuManager::developer_);
    includePartHandlers(handlers, &mainMenuManager::bars_);
    includePartHandlers(handlers, &mainMenuManager::cloud_);
    includePartHandlers(handlers, &mainMenuManager::presenter_);
    includePartHandlers(handlers, &mainMenuManager::career_);
    includePartHandlers(handlers, &mainMenuManager::modes_);
    includePartHandlers(handlers, &mainMenuManager::settings_);
    includePartHandlers(handlers, &mainMenuManager::review_);
}

TROVANIX_REGISTER_COMPONENT(mainMenuManager) { mainMenuManager::describeFields(fields); }
TROVANIX_REGISTER_HANDLERS(mainMenuManager) { mainMenuManager::describeHandlers(handlers); }

}  // namespace trovanix
