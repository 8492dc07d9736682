/*
 * Clones a template object and everything below it under a new parent. CopyInterfaceObject creates
 * the root and hands it to copyInto, which copies the tag and local pose, passes the live
 * components to copyComponent and then recurses into the children. copyComponent picks the type by
 * its type name, adds a fresh component and fills it through copyWidget or copyTween plus the
 * type's own fields. The root stays inactive until the whole tree is filled, so the order of calls
 * in CopyInterfaceObject matters.
 */
#include "session/InterfaceCopy.h"

#include <string>

#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "session/ChallengeCompletedPopup.h"

namespace trovanix {

namespace {

// Handlers and the anchor are taken over unchanged: an anchor keeps the target object it had, even
// when that object lies inside the template.
void copyWidget(const Widget& from, Widget& to) {
    to.width = from.width;
    to.height = from.height;
    to.depth = from.depth;
    to.color = from.color;
    to.raycastTarget = from.raycastTarget;
    to.anchor = from.anchor;
    to.onPress = from.onPress;
    to.onRelease = from.onRelease;
    to.onClick = from.onClick;
    to.onDragStart = from.onDragStart;
    to.onDragEnd = from.onDragEnd;
}

void copyTween(const Tween& from, Tween& to) {
    to.duration = from.duration;
    to.delay = from.delay;
    to.ease = from.ease;
    to.style = from.style;
    to.ignoreTimeScale = from.ignoreTimeScale;
    to.onFinished = from.onFinished;
}

// Matches the exact type only. A Label gives null for as<Widget>, so a base type cannot catch a
// derived one, whatever the order of the tests in copyComponent.
template <class T>
T* as(const Component& c) {
    return c.typeName() == T::TypeName() ? static_cast<T*>(const_cast<Component*>(&c)) : nullptr;
}

// True when the component's type is one this copy knows.
bool copyComponent(const Component& c, GameObject& to) {
    if (auto* l = as<Label>(c)) {
        auto& n = to.AddComponent<Label>();
        copyWidget(*l, n);
        n.text = l->text;
        n.key = l->key;
    } else if (auto* s = as<Sprite>(c)) {
        auto& n = to.AddComponent<Sprite>();
        copyWidget(*s, n);
        n.spriteName = s->spriteName;
        n.fillAmount = s->fillAmount;
    } else if (auto* w = as<Widget>(c)) {
        copyWidget(*w, to.AddComponent<Widget>());
    } else if (auto* tp = as<TweenPosition>(c)) {
        auto& n = to.AddComponent<TweenPosition>();
        copyTween(*tp, n);
        n.from = tp->from;
        n.to = tp->to;
    } else if (auto* ts = as<TweenScale>(c)) {
        auto& n = to.AddComponent<TweenScale>();
        copyTween(*ts, n);
        n.from = ts->from;
        n.to = ts->to;
    } else if (auto* ta = as<TweenAlpha>(c)) {
        auto& n = to.AddComponent<TweenAlpha>();
        copyTween(*ta, n);
        n.from = ta->from;
        n.to = ta->to;
    } else if (auto* tc = as<TweenColor>(c)) {
        auto& n = to.AddComponent<TweenColor>();
        copyTween(*tc, n);
        n.from = tc->from;
        n.to = tc->to;
    } else if (auto* b = as<ChallengeCompletedPopup>(c)) {
        to.AddComponent<ChallengeCompletedPopup>().copyConfigurationFrom(*b);
    } else {
        return false;
    }
    // The branch taken above has just added its component, so it is the last one in the list.
    Component& added = *to.components().back();
    added.setEnabled(c.enabled());
    // A tween that plays from the start waits out its delay, as the template's would.
    if (auto* tween = dynamic_cast<Tween*>(&added); tween && c.enabled())
        tween->Play(static_cast<const Tween&>(c).forward());
    return true;
}

void copyInto(const GameObject& source, GameObject& copy) {
    copy.setTag(source.tag());
    copy.transform().setLocalPosition(source.transform().localPosition());
    copy.transform().setLocalRotation(source.transform().localRotation());
    copy.transform().setLocalScale(source.transform().localScale());
    for (const auto& c : source.components()) {
        // A destroyed component can still be in the list; it is passed over without a warning.
        if (c->destroyed()) continue;
        if (!copyComponent(*c, copy))
            source.engine().log().warning("Not copied from the template '" + source.name() + "': " +
                                          std::string(c->typeName()));
    }
    for (const GameObject* child : source.children()) {
        GameObject& n = copy.scene().CreateObject(child->name(), &copy);
        copyInto(*child, n);
        // activeSelf is the child's own flag, so a child hidden only through its parent stays
        // switched on in the copy.
        n.SetActive(child->activeSelf());
    }
}

}  // namespace

GameObject& CopyInterfaceObject(const GameObject& source, GameObject& parent) {
    GameObject& copy = parent.scene().CreateObject(source.name(), &parent);
    // Built while inactive, so that every component wakes with the whole copy in place.
    copy.SetActive(false);
    copyInto(source, copy);
    // The root is shown even when the template itself is kept hidden.
    copy.SetActive(true);
    return copy;
}

}  // namespace trovanix
