#pragma once
// Widgets: components with plain state (text, colour, image, value, size, anchors) that a renderer,
// when there is one, only draws. A widget covers a rectangle centred on its object; the object's
// position is in interface units below a UIRoot. Widgets with `raycastTarget` take pointer events,
// and every widget can raise the bound events onPress, onRelease, onClick, onDragStart, onDragEnd.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventBinding.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISystem.h"

namespace trovanix {

class Localization;

// Each side of a widget follows a point of the target: lerp(target's min, max, relative) plus
// the offset in interface units. No target: the screen. A target without a widget counts as the
// point where it stands (a scene object outside the interface is projected to the screen).
struct UIAnchor {
    bool enabled = false;
    GameObject* target = nullptr;
    float relativeLeft = 0, relativeBottom = 0, relativeRight = 1, relativeTop = 1;
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const UIAnchor&) const = default;
};

template <>
struct FieldCodec<UIAnchor> {
    static void read(const SceneValue& j, UIAnchor& out, FieldContext& ctx);
    static void copy(const UIAnchor& from, UIAnchor& to, const CopyMap& map) {
        to = from;
        to.target = map.object(from.target);
    }
};

class Widget : public Component, public PointerHandler {
    TROVANIX_COMPONENT(Widget)
public:
    float width = 100;
    float height = 100;
    int depth = 0;
    Color color = Color::white();
    bool raycastTarget = false;
    UIAnchor anchor;

private:
    // Beside the anchor: a frame's layout check reads the two together.
    mutable UIRoot* root_ = nullptr;
    // The anchor's target as last looked up, and the structure version it was looked up at.
    GameObject* anchorLookedUpFor_ = nullptr;
    const Widget* anchorWidget_ = nullptr;
    bool anchorInRoot_ = false;
    std::uint64_t anchorVersion_ = 0;
    // Everything the last layout depended on, bit for bit: while it all stays the same, so does
    // the layout. (Kept as plain words, compared in one go: most frames nothing changed.)
    using LayoutKey = std::array<std::uint32_t, 28>;
    LayoutKey layoutKey(const UIRoot* root, Vector2 screen) const;
    LayoutKey laidOut_{};
    bool laidOutKnown_ = false;

public:
    std::vector<EventBinding> onPress, onRelease, onClick, onDragStart, onDragEnd;

    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }
    Color colour() const { return color; }
    void setColor(Color c) { color = c; }

    UIRoot* root() const;
    // The widget's rectangle in interface units relative to its root, and on screen in pixels.
    UIRect rect() const;
    UIRect screenRect() const;
    Vector2 screenCenter() const { return screenRect().center(); }
    bool visible() const { return isActiveAndEnabled(); }
    void UpdateAnchor();
    void UpdateAnchor(UISystem& ui);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

    template <class W>
    static void describeWidgetFields(FieldTable<W>& fields);
};

// A text; with a localisation `key` the text follows the table and the current language.
class Label : public Widget {
    TROVANIX_COMPONENT(Label)
public:
    std::string text;
    std::string key;

    // Sets the text as it stands ("[s]" strike markup included) and drops the key.
    void SetText(std::string value);
    // Follows a localisation key from now on.
    void SetKey(std::string localisationKey);
    void Localize();

    void OnEnable() override;
    void Update() override;

private:
    Localization* localization_ = nullptr;
    std::uint64_t appliedRevision_ = 0;
};

class Sprite : public Widget {
    TROVANIX_COMPONENT(Sprite)
public:
    std::string spriteName;
    float fillAmount = 1;  // 0..1
};

class Button : public Widget {
    TROVANIX_COMPONENT(Button)
public:
    Button() { raycastTarget = true; }
    bool isEnabled = true;  // a disabled button raises no events
    bool pressed() const { return pressed_; }

    // Raises the click event as a pointer click would.
    void Click();

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    bool pressed_ = false;
};

// A bar with a value 0..1; its foreground sprite's fill shows the value.
class ProgressBar : public Widget {
    TROVANIX_COMPONENT(ProgressBar)
public:
    Sprite* foreground = nullptr;
    std::vector<EventBinding> onValueChange;

    float value() const { return value_; }
    // Clamps to 0..1; a change raises onValueChange with the new value.
    void setValue(float v);
    // Sets the value without raising the event.
    void setValueSilently(float v);

    template <class W>
    static void describeBarFields(FieldTable<W>& fields);

protected:
    float value_ = 0;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A progress bar the pointer sets: pressing or dragging on it moves the value to the pointer.
class Slider : public ProgressBar {
    TROVANIX_COMPONENT(Slider)
public:
    Slider() { raycastTarget = true; }
    SliderDirection direction = SliderDirection::LeftToRight;
    bool interactable = true;
    bool pressed() const { return pressed_; }

    // The value the pointer at a screen point stands for.
    float valueAt(Vector2 screenPoint) const;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

private:
    bool pressed_ = false;
};

enum class ScrollMovement { Horizontal, Vertical, Unrestricted };

// Dragging moves the content along the allowed axes, kept within the scroll range.
class ScrollView : public Widget {
    TROVANIX_COMPONENT(ScrollView)
public:
    ScrollView() { raycastTarget = true; }
    GameObject* content = nullptr;
    ScrollMovement movement = ScrollMovement::Vertical;
    // How far the content may move from its start, in interface units (0: no limit).
    Vector2 scrollRange{};

    Vector2 scrollOffset() const { return offset_; }
    void SetScrollOffset(Vector2 offset);
    void ResetPosition() { SetScrollOffset({}); }

    void Start() override;
    void OnDrag(const PointerEvent& e) override;

    template <class W>
    static void describeScrollFields(FieldTable<W>& fields);

private:
    Vector3 contentStart_{};
    Vector2 offset_{};
    bool started_ = false;
};

// A scroll view whose content rests on whole pages, `pageSize` apart: a drag that ends past
// `flickFraction` of a page moves one page in its direction (else back to the nearest page), and
// the content glides there in `snapSeconds` of unscaled time. Page 0 is the content's start; page
// i shows the content moved by -i × pageSize. onPageChange raises the new page (as an int).
class PagedScrollView : public ScrollView {
    TROVANIX_COMPONENT(PagedScrollView)
public:
    int pageCount = 1;
    Vector2 pageSize{1000, 0};
    float snapSeconds = 0.25f;
    float flickFraction = 0.15f;
    int startPage = 0;  // shown at start, without gliding or an event
    std::vector<EventBinding> onPageChange;

    int page() const { return page_; }
    // Moves to a page (clamped to 0..pageCount-1), gliding unless `immediately`.
    void SetPage(int page, bool immediately = false);
    void NextPage() { SetPage(page_ + 1); }
    void PreviousPage() { SetPage(page_ - 1); }
    bool snapping() const { return snapping_; }

    void Start() override;
    void Update() override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

private:
    Vector2 offsetOf(int page) const;
    // The page a resting offset is nearest to.
    int nearestPage(Vector2 offset) const;
    int page_ = 0;
    bool snapping_ = false;
    float snapElapsed_ = 0;
    Vector2 snapFrom_{}, snapTo_{};
    Vector2 dragFrom_{};
};

// A switch with two states; a click flips it. Toggles of one non-zero `group` under the same parent
// act as radio buttons: clicking one turns it on and the others off, and an on toggle of a group
// stays on when clicked. `checkmark` (optional) is shown exactly while the toggle is on.
// onValueChange raises the new state (a bool handler gets it, a float one 1 or 0).
class Toggle : public Widget {
    TROVANIX_COMPONENT(Toggle)
public:
    Toggle() { raycastTarget = true; }
    bool interactable = true;
    int group = 0;
    GameObject* checkmark = nullptr;
    std::vector<EventBinding> onValueChange;

    bool value() const { return value_; }
    // Sets the state; a change raises onValueChange (and turns the group's others off).
    void setValue(bool on);
    void setValueSilently(bool on);

    void OnEnable() override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    bool value_ = false;
};

enum class GridArrangement { Horizontal, Vertical };

// Lays out its children in cells, row by row (or column by column).
class Grid : public Component {
    TROVANIX_COMPONENT(Grid)
public:
    GridArrangement arrangement = GridArrangement::Horizontal;
    float cellWidth = 200;
    float cellHeight = 200;
    int maxPerLine = 0;  // 0: one line
    bool hideInactive = true;
    bool repositionNow = false;

    void Reposition();
    void Start() override { Reposition(); }
    void Update() override;
};

// A highlight ring around a control; width 0 hides it.
class Outline : public Component {
    TROVANIX_COMPONENT(Outline)
public:
    float width = 0;
    Color color = Color::white();
};

// ---- Field registration shared by widget types -------------------------------------------

template <class W>
void Widget::describeWidgetFields(FieldTable<W>& fields) {
    fields.add("width", static_cast<float W::*>(&Widget::width));
    fields.add("height", static_cast<float W::*>(&Widget::height));
    fields.add("depth", static_cast<int W::*>(&Widget::depth));
    fields.add("color", static_cast<Color W::*>(&Widget::color));
    fields.add("raycastTarget", static_cast<bool W::*>(&Widget::raycastTarget));
    fields.add("anchor", static_cast<UIAnchor W::*>(&Widget::anchor));
    using Events = std::vector<EventBinding>;
    fields.add("onPress", static_cast<Events W::*>(&Widget::onPress));
    fields.add("onRelease", static_cast<Events W::*>(&Widget::onRelease));
    fields.add("onClick", static_cast<Events W::*>(&Widget::onClick));
    fields.add("onDragStart", static_cast<Events W::*>(&Widget::onDragStart));
    fields.add("onDragEnd", static_cast<Events W::*>(&Widget::onDragEnd));
}

template <class W>
void ProgressBar::describeBarFields(FieldTable<W>& fields) {
    describeWidgetFields(fields);
    fields.add("foreground", static_cast<Sprite* W::*>(&ProgressBar::foreground));
    fields.add("onValueChange", static_cast<std::vector<EventBinding> W::*>(&ProgressBar::onValueChange));
    fields.addCustom(
        "value",
        [](W& w, const SceneValue& j, FieldContext& ctx) {
            float v = 0;
            FieldCodec<float>::read(j, v, ctx);
            w.setValueSilently(v);
        },
        [](const W& from, W& to, const CopyMap&) { to.setValueSilently(from.value()); });
}

template <class W>
void ScrollView::describeScrollFields(FieldTable<W>& fields) {
    describeWidgetFields(fields);
    fields.add("content", static_cast<GameObject* W::*>(&ScrollView::content));
    fields.add("movement", static_cast<ScrollMovement W::*>(&ScrollView::movement));
    fields.add("scrollRange", static_cast<Vector2 W::*>(&ScrollView::scrollRange));
}

}  // namespace trovanix
