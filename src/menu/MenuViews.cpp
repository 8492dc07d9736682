/*
 * Lets buttons inside a screen template call the menu controller without referring to anything
 * outside the template. Each view type registers its widget fields together with a copy of the
 * controller's handler table. When a button fires, the copied entry finds the controller among the
 * view's parents and forwards the call.
 */
#include "menu/MenuViews.h"

#include "menu/mainMenuManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

mainMenuManager* MenuView::menu() const { return gameObject().GetComponentInParent<mainMenuManager>(); }

namespace {

// Every handler of the controller, on a view: the call goes to the controller above the view.
template <class View>
void relayMenuHandlers(HandlerTable<View>& handlers) {
    HandlerTable<mainMenuManager> menuHandlers;
    mainMenuManager::describeHandlers(menuHandlers);
    // The name and argument kind stay the same, and the callable can be moved because the source
    // table is local. Without a controller above the view, the call does nothing.
    for (HandlerEntry& e : menuHandlers.entries())
        handlers.entries().push_back({e.name, e.arg, [call = std::move(e.call)](Component& c, const HandlerArgs& a) {
                                          if (mainMenuManager* m = static_cast<View&>(c).menu()) call(*m, a);
                                      }});
}

}  // namespace

TROVANIX_REGISTER_COMPONENT(CareerView) { includePartFields(fields, &CareerView::w); }
TROVANIX_REGISTER_HANDLERS(CareerView) { relayMenuHandlers(handlers); }
TROVANIX_REGISTER_COMPONENT(GameModesView) { includePartFields(fields, &GameModesView::w); }
TROVANIX_REGISTER_HANDLERS(GameModesView) { relayMenuHandlers(handlers); }
TROVANIX_REGISTER_COMPONENT(SettingsView) { includePartFields(fields, &SettingsView::w); }
TROVANIX_REGISTER_HANDLERS(SettingsView) { relayMenuHandlers(handlers); }

}  // namespace trovanix
