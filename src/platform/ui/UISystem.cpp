/*
 * Keeps the list of registered widgets, whose order settles hit tests between equal depths.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"

namespace trovanix {

UISystem& UISystem::of(Engine& engine) { return engine.services().getOrCreate<UISystem>(); }

void UISystem::add(Widget& widget) {
    // A widget already listed keeps its place; one removed and added again goes to the end.
    if (std::find(widgets_.begin(), widgets_.end(), &widget) == widgets_.end()) widgets_.push_back(&widget);
}

void UISystem::remove(Widget& widget) { std::erase(widgets_, &widget); }

Widget* UISystem::hitTest(Vector2 point) const {
    Widget* best = nullptr;
    for (Widget* w : widgets_) {
        if (!w->raycastTarget || !w->isActiveAndEnabled()) continue;
        if (!w->screenRect().contains(point)) continue;
        // With depths 5, 7 and 7 the third widget wins, as >= lets the later one replace an equal.
        if (!best || w->depth >= best->depth) best = w;
    }
    return best;
}

void UISystem::updateAnchors() {
    // Goes by index and rereads the size, so the list may grow during UpdateAnchor.
    for (std::size_t i = 0; i < widgets_.size(); ++i)
        if (widgets_[i]->anchor.enabled) widgets_[i]->UpdateAnchor(*this);
}

}  // namespace trovanix
