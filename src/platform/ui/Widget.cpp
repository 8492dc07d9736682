/*
 * Implements the interface components: anchored rectangles, texts, buttons, bars, sliders, scroll
 * views, toggles and grids. A widget joins the UISystem while enabled, and its anchor is turned
 * into a width, height and position that rect() and screenRect() read back. Pointer events enter
 * through the OnPointer and drag overrides, where derived types check and update their own state
 * around the Widget handlers that raise the bound events. Setters come in pairs for bars and
 * toggles: the plain one raises onValueChange on a change, the silent one serves scene loading and
 * copying. Scroll and page changes all pass through SetScrollOffset, which applies the axis lock
 * and range.
 */
#include "platform/ui/Widget.h"

#include <bit>
#include <cassert>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Tween.h"

namespace trovanix {

// ---- Anchors ---------------------------------------------------------------------------------

void FieldCodec<UIAnchor>::read(const SceneValue& j, UIAnchor& out, FieldContext& ctx) {
    if (!j.isObject()) detail::expected("an anchor {\"target\", \"left\", \"bottom\", \"right\", \"top\"}", j);
    // Starts from the defaults, so keys absent from the scene data don't keep values from an
    // earlier read. Merely giving an anchor object enables it, unless it says "enabled": false.
    out = UIAnchor{};
    out.enabled = true;
    j.forEachMember([&](const std::string& key, const SceneValue& value) {
        try {
            // Stays null only until one of the side names matches; an unknown key throws before
            // the pointer is used.
            float* number = nullptr;
            if (key == "target") {
                FieldCodec<GameObject*>::read(value, out.target, ctx);
                return;
            }
            if (key == "enabled") {
                FieldCodec<bool>::read(value, out.enabled, ctx);
                return;
            }
            if (key == "left") number = &out.left;
            else if (key == "bottom") number = &out.bottom;
            else if (key == "right") number = &out.right;
            else if (key == "top") number = &out.top;
            else if (key == "relativeLeft") number = &out.relativeLeft;
            else if (key == "relativeBottom") number = &out.relativeBottom;
            else if (key == "relativeRight") number = &out.relativeRight;
            else if (key == "relativeTop") number = &out.relativeTop;
            else
                throw FieldError("unknown key (an anchor has target, enabled, left, bottom, right, top and "
                                 "relativeLeft, relativeBottom, relativeRight, relativeTop)");
            FieldCodec<float>::read(value, *number, ctx);
        } catch (const FieldError& e) {
            // Puts the key in front of the message, so an error inside the anchor says which
            // member it came from.
            throw FieldError("'" + key + "': " + e.what());
        }
    });
}

// ---- Widget ----------------------------------------------------------------------------------

UIRoot* Widget::root() const {
    // The parent search runs only while no live root is cached. A widget without a root caches
    // nothing and searches again on each call.
    if (!root_ || root_->destroyed()) root_ = gameObject().GetComponentInParent<UIRoot>();
    return root_;
}

// The position is the centre and the size grows with the object's scale relative to the root. With
// width 100, a world scale of 0.02 and a root scale of 0.01, the relative scale is 2 and the
// rectangle reaches 100 units to either side.
UIRect Widget::rect() const {
    const UIRoot* r = root();
    const Vector3 world = transform().position();
    const Vector2 c = r ? r->WorldToUi(world) : Vector2{world.x, world.y};
    Vector3 scale = transform().lossyScale();
    if (r) {
        const Vector3 rs = r->transform().lossyScale();
        // A root scaled to zero on an axis would divide by zero, so that axis keeps its world
        // scale.
        if (rs.x != 0) scale.x /= rs.x;
        if (rs.y != 0) scale.y /= rs.y;
    }
    // A mirrored object has a negative scale; without fabs its min and max sides would change
    // places.
    const float hw = width * std::fabs(scale.x) * 0.5f;
    const float hh = height * std::fabs(scale.y) * 0.5f;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

UIRect Widget::screenRect() const {
    const UIRect r = rect();
    const UIRoot* ro = root();
    // Without a root, interface units and pixels are taken as the same thing.
    if (!ro) return r;
    const Vector2 lo = ro->UiToScreen({r.xMin, r.yMin});
    const Vector2 hi = ro->UiToScreen({r.xMax, r.yMax});
    return {lo.x, lo.y, hi.x, hi.y};
}

// Packs the inputs of UpdateAnchor into 28 words: anchor, lookup version, world stamps of widget,
// root and target, root fitting, sizes and screen. Anything new that the layout reads must be
// added here and the array length raised, or a change to it would leave the old layout standing.
Widget::LayoutKey Widget::layoutKey(const UIRoot* r, Vector2 screen) const {
    LayoutKey key{};
    std::size_t at = 0;
    auto word = [&](std::uint32_t w) { key[at++] = w; };
    // Floats are compared by their bits, so a NaN equals itself and doesn't force a new layout
    // every time, while 0 and -0 count as different.
    auto number = [&](float f) { word(std::bit_cast<std::uint32_t>(f)); };
    auto wide = [&](std::uint64_t v) {
        word(static_cast<std::uint32_t>(v));
        word(static_cast<std::uint32_t>(v >> 32));
    };
    word(anchor.enabled ? 1u : 0u);
    wide(reinterpret_cast<std::uintptr_t>(anchor.target));
    for (float f : {anchor.relativeLeft, anchor.relativeBottom, anchor.relativeRight, anchor.relativeTop, anchor.left,
                    anchor.bottom, anchor.right, anchor.top})
        number(f);
    wide(anchorVersion_);
    wide(transform().worldStamp());
    wide(r ? r->transform().worldStamp() : 0);
    // Both flags share one word: bit 0 for fitWidth, bit 1 for fitHeight.
    word(r ? (r->fitWidth ? 1u : 0u) | (r->fitHeight ? 2u : 0u) : 0u);
    number(r ? r->manualWidth : 0);
    number(r ? r->manualHeight : 0);
    wide(anchorWidget_ ? anchorWidget_->transform().worldStamp() : 0);
    number(anchorWidget_ ? anchorWidget_->width : 0);
    number(anchorWidget_ ? anchorWidget_->height : 0);
    number(width);
    number(height);
    number(screen.x);
    number(screen.y);
    assert(at == key.size());
    return key;
}

void Widget::UpdateAnchor() {
    // Checks the flag first, so a widget without an anchor doesn't look up the UISystem.
    if (anchor.enabled) UpdateAnchor(UISystem::of(engine()));
}

void Widget::UpdateAnchor(UISystem& ui) {
    if (!anchor.enabled) return;
    UIRoot* r = root();
    // What the target is (a widget, a point in this interface, a scene object) is looked up
    // again only when the hierarchy changed.
    const std::uint64_t version = engine().structureVersion();
    // The target is compared as well as the version, because assigning another target to the
    // anchor need not change the hierarchy.
    if (anchor.target != anchorLookedUpFor_ || version != anchorVersion_) {
        anchorLookedUpFor_ = anchor.target;
        anchorVersion_ = version;
        anchorWidget_ = anchor.target ? anchor.target->GetComponent<Widget>() : nullptr;
        anchorInRoot_ = anchor.target && r && anchor.target->GetComponentInParent<UIRoot>() == r;
    }
    // Laid out against the screen or a widget, nothing it depends on changed: it stays. (A scene
    // object outside this interface goes through the camera, which may have moved.)
    const bool keyed = !anchor.target || anchorWidget_;
    // The root and anchor lookups above must come first, since the key is built from their
    // results.
    if (keyed && laidOutKnown_ && layoutKey(r, ui.screenSize) == laidOut_) return;
    UIRect t;
    if (!anchor.target) {
        t = r ? r->screenRect() : UIRect{0, 0, ui.screenSize.x, ui.screenSize.y};
    } else if (anchorWidget_) {
        t = anchorWidget_->rect();
    } else {
        const Vector3 p = anchor.target->transform().position();
        Vector2 at;
        if (anchorInRoot_) {
            at = r->WorldToUi(p);
        } else {
            // Without a camera projection the world x and y serve as screen pixels.
            const Vector2 screen = ui.worldToScreen ? ui.worldToScreen(p) : Vector2{p.x, p.y};
            at = r ? r->ScreenToUi(screen) : screen;
        }
        // A point is a rectangle of no size, so the relative factors drop out and only the offsets
        // count: left -50 and right 50 give a span of 100 centred on the point.
        t = {at.x, at.y, at.x, at.y};
    }
    auto side = [](float lo, float hi, float relative) { return lo + (hi - lo) * relative; };
    // With a target from 0 to 800, relative sides 0 and 1, left 10 and right -10, the sides land
    // at 10 and 790: a span of 780 centred on 400.
    const float l = side(t.xMin, t.xMax, anchor.relativeLeft) + anchor.left;
    const float rr = side(t.xMin, t.xMax, anchor.relativeRight) + anchor.right;
    const float b = side(t.yMin, t.yMax, anchor.relativeBottom) + anchor.bottom;
    const float tp = side(t.yMin, t.yMax, anchor.relativeTop) + anchor.top;

    Vector3 scale = transform().lossyScale();
    if (r) {
        const Vector3 rs = r->transform().lossyScale();
        if (rs.x != 0) scale.x /= rs.x;
        if (rs.y != 0) scale.y /= rs.y;
    }
    // The reverse of rect(): dividing by the relative scale makes rect() give back the anchored
    // span. A span of 780 at scale 2 is stored as width 390. A zero scale can't show any span, so
    // the size becomes 0.
    width = scale.x != 0 ? (rr - l) / std::fabs(scale.x) : 0;
    height = scale.y != 0 ? (tp - b) / std::fabs(scale.y) : 0;
    const Vector2 centre{(l + rr) * 0.5f, (b + tp) * 0.5f};
    if (r) {
        // The depth is read in the root's space and passed back in, so anchoring moves the widget
        // only within the interface plane.
        const float z = r->transform().InverseTransformPoint(transform().position()).z;
        transform().setPosition(r->UiToWorld(centre, z));
    } else {
        transform().setPosition({centre.x, centre.y, transform().position().z});
    }
    laidOutKnown_ = keyed;
    // The key is taken again after the layout, because writing the size and position changed
    // values that are part of it. The key from before would not match on the next call.
    if (keyed) laidOut_ = layoutKey(r, ui.screenSize);
}

void Widget::OnEnable() {
    UISystem::of(engine()).add(*this);
    // Lays out at once, so the rectangle follows the anchor as soon as the widget is enabled.
    UpdateAnchor();
}
void Widget::OnDisable() { UISystem::of(engine()).remove(*this); }
void Widget::OnDestroy() { UISystem::of(engine()).remove(*this); }
void Widget::Start() { UpdateAnchor(); }

// These handlers pass the widget's own object to the bound events. Derived types decide first
// whether to react and then call them, so skipping the base call silences the event.
void Widget::OnPointerDown(const PointerEvent&) { invokeAll(onPress, &gameObject()); }
void Widget::OnPointerUp(const PointerEvent&) { invokeAll(onRelease, &gameObject()); }
void Widget::OnPointerClick(const PointerEvent&) { invokeAll(onClick, &gameObject()); }
void Widget::OnBeginDrag(const PointerEvent&) { invokeAll(onDragStart, &gameObject()); }
void Widget::OnEndDrag(const PointerEvent&) { invokeAll(onDragEnd, &gameObject()); }

TROVANIX_REGISTER_COMPONENT(Widget) { Widget::describeWidgetFields(fields); }

// ---- Label -----------------------------------------------------------------------------------

void Label::SetText(std::string value) {
    text = std::move(value);
    // Without a key Update leaves the label alone; otherwise the next change of language would
    // overwrite this text.
    key.clear();
}

void Label::SetKey(std::string localisationKey) {
    key = std::move(localisationKey);
    // An empty key makes Localize return early, so the label keeps the text it had.
    Localize();
}

void Label::Localize() {
    if (key.empty()) return;
    Localization& loc = Localization::of(engine());
    localization_ = &loc;
    text = loc.Get(key);
    // Remembers which revision the text came from, so that Update compares two numbers per frame
    // and fetches the text only after a change.
    appliedRevision_ = loc.revision();
}

void Label::OnEnable() {
    Widget::OnEnable();
    localization_ = &Localization::of(engine());
    // Fetches the text again because the language may have changed while the label was disabled.
    if (!key.empty()) Localize();
}

void Label::Update() {
    if (!key.empty() && localization_ && localization_->revision() != appliedRevision_) Localize();
}

TROVANIX_REGISTER_COMPONENT(Label) {
    Widget::describeWidgetFields(fields);
    fields.add("text", &Label::text);
    fields.add("key", &Label::key);
}

// ---- Sprite ----------------------------------------------------------------------------------

TROVANIX_REGISTER_COMPONENT(Sprite) {
    Widget::describeWidgetFields(fields);
    fields.add("spriteName", &Sprite::spriteName);
    fields.add("fillAmount", &Sprite::fillAmount);
}

// ---- Button ----------------------------------------------------------------------------------

void Button::Click() {
    if (isEnabled) invokeAll(onClick, &gameObject());
}

void Button::OnPointerDown(const PointerEvent& e) {
    if (!isEnabled) return;
    // Set before the event is raised, so a press handler already sees pressed() as true.
    pressed_ = true;
    Widget::OnPointerDown(e);
}

void Button::OnPointerUp(const PointerEvent& e) {
    // Tests pressed_ and not isEnabled: a button disabled while held still raises its release, and
    // a press that was refused gets none.
    if (!pressed_) return;
    pressed_ = false;
    Widget::OnPointerUp(e);
}

void Button::OnPointerClick(const PointerEvent& e) {
    if (isEnabled) Widget::OnPointerClick(e);
}

TROVANIX_REGISTER_COMPONENT(Button) {
    Widget::describeWidgetFields(fields);
    fields.add("isEnabled", &Button::isEnabled);
}

// ---- Progress bar and slider -----------------------------------------------------------------

namespace {
// A NaN counts as 0. If it were stored, it would never compare equal in setValue, and each call
// would raise onValueChange.
float clampValue(float v) { return std::isnan(v) ? 0.0f : clamp01(v); }
}  // namespace

void ProgressBar::setValue(float v) {
    // Clamps before comparing, so setting 1.5 on a bar already at 1 is no change and raises
    // nothing.
    v = clampValue(v);
    if (v == value_) return;
    setValueSilently(v);
    invokeAll(onValueChange, &gameObject(), value_);
}

void ProgressBar::setValueSilently(float v) {
    // Clamps here too, since scene loading and copying call this directly.
    value_ = clampValue(v);
    if (foreground) foreground->fillAmount = value_;
}

TROVANIX_REGISTER_COMPONENT(ProgressBar) { ProgressBar::describeBarFields(fields); }

float Slider::valueAt(Vector2 p) const {
    // Works in screen pixels like the pointer. On a bar from x 100 to 300, a pointer at 250 gives
    // 0.75 from left to right and 0.25 from right to left.
    const UIRect r = screenRect();
    float along = 0;
    switch (direction) {
        case SliderDirection::LeftToRight:
        case SliderDirection::RightToLeft:
            // A bar without width reads as 0 before the reversal below, so the reversed direction
            // gives 1.
            along = r.width() > 0 ? (p.x - r.xMin) / r.width() : 0;
            break;
        case SliderDirection::BottomToTop:
        case SliderDirection::TopToBottom:
            along = r.height() > 0 ? (p.y - r.yMin) / r.height() : 0;
            break;
    }
    // A drag may leave the rectangle; beyond either end the value stays at that end.
    along = clamp01(along);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) along = 1 - along;
    return along;
}

void Slider::OnPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    pressed_ = true;
    // Press first, so that a handler that only acts while the slider is held sees this value.
    Widget::OnPointerDown(e);
    setValue(valueAt(e.position));
}

void Slider::OnPointerUp(const PointerEvent& e) {
    // As with the button, a slider that stops being interactable while held still ends its press
    // and raises the release.
    if (!pressed_) return;
    pressed_ = false;
    Widget::OnPointerUp(e);
}

void Slider::OnDrag(const PointerEvent& e) {
    // Only a drag whose press this slider accepted moves the value.
    if (interactable && pressed_) setValue(valueAt(e.position));
}

TROVANIX_REGISTER_COMPONENT(Slider) {
    ProgressBar::describeBarFields(fields);
    fields.add("direction", &Slider::direction);
    fields.add("interactable", &Slider::interactable);
}

// ---- Scroll view -----------------------------------------------------------------------------

void ScrollView::Start() {
    Widget::Start();
    if (content) contentStart_ = content->transform().localPosition();
    started_ = true;
}

void ScrollView::SetScrollOffset(Vector2 offset) {
    if (movement == ScrollMovement::Horizontal) offset.y = 0;
    if (movement == ScrollMovement::Vertical) offset.x = 0;
    // A range of 500 allows offsets from -500 to 500. A range of 0 skips the clamp, which would
    // otherwise pin the content in place.
    if (scrollRange.x > 0) offset.x = std::clamp(offset.x, -scrollRange.x, scrollRange.x);
    if (scrollRange.y > 0) offset.y = std::clamp(offset.y, -scrollRange.y, scrollRange.y);
    // The limited offset is what is kept, so dragging on past the edge builds up no excess to be
    // dragged back first.
    offset_ = offset;
    if (!content) return;
    if (!started_) {
        contentStart_ = content->transform().localPosition();
        started_ = true;
    }
    // Placed from the start position and not from the current one, so repeated calls don't add up.
    content->transform().setLocalPosition(contentStart_ + Vector3{offset_.x, offset_.y, 0});
}

void ScrollView::OnDrag(const PointerEvent& e) {
    const UIRoot* r = root();
    const float s = r ? r->pixelsPerUnit() : 1.0f;
    // The drag arrives in pixels: at 2 pixels per unit, a move of 30 pixels scrolls 15 units.
    SetScrollOffset(offset_ + e.delta * (1.0f / s));
}

TROVANIX_REGISTER_COMPONENT(ScrollView) { ScrollView::describeScrollFields(fields); }

// ---- Paged scroll view -----------------------------------------------------------------------

Vector2 PagedScrollView::offsetOf(int page) const {
    // With pageSize {1000, 0}, page 2 rests at {-2000, 0}. SetScrollOffset still applies movement
    // and scrollRange to it, so both must allow the whole run of pages.
    return {-pageSize.x * static_cast<float>(page), -pageSize.y * static_cast<float>(page)};
}

int PagedScrollView::nearestPage(Vector2 offset) const {
    const float length2 = pageSize.x * pageSize.x + pageSize.y * pageSize.y;
    if (length2 <= 0) return page_;
    // How many pages along the page step the offset stands.
    const float along = -(offset.x * pageSize.x + offset.y * pageSize.y) / length2;
    return std::clamp(static_cast<int>(std::lround(along)), 0, std::max(pageCount - 1, 0));
}

void PagedScrollView::SetPage(int page, bool immediately) {
    // Asking for a page past either end stays on the end page and raises no event. A pageCount of
    // 0 is treated as a single page.
    page = std::clamp(page, 0, std::max(pageCount - 1, 0));
    const bool changed = page != page_;
    page_ = page;
    snapFrom_ = scrollOffset();
    snapTo_ = offsetOf(page);
    snapElapsed_ = 0;
    // Gliding needs a positive duration and a distance to cover; in the other cases the content is
    // put on the page at once.
    snapping_ = !immediately && snapSeconds > 0 && !(snapFrom_ == snapTo_);
    if (!snapping_) SetScrollOffset(snapTo_);
    // Raised when the page is chosen, not when the glide arrives. The page and glide state are
    // already set, so a handler may read page() or call SetPage again.
    if (changed) invokeAll(onPageChange, &gameObject(), static_cast<float>(page_));
}

void PagedScrollView::Start() {
    // Must come first: it records the content's start position, from which the page offset is
    // measured.
    ScrollView::Start();
    page_ = std::clamp(startPage, 0, std::max(pageCount - 1, 0));
    SetScrollOffset(offsetOf(page_));
}

void PagedScrollView::Update() {
    if (!snapping_) return;
    snapElapsed_ += engine().time().unscaledDeltaTime();
    // Holds t at 1, so a long frame can't overshoot the page. A snapSeconds set to 0 during a
    // glide also ends here and is not divided by.
    const float t = snapElapsed_ >= snapSeconds ? 1.0f : snapElapsed_ / snapSeconds;
    const float k = easeFactor(TweenEase::EaseOut, t);
    SetScrollOffset(snapFrom_ + (snapTo_ - snapFrom_) * k);
    if (t >= 1.0f) snapping_ = false;
}

void PagedScrollView::OnBeginDrag(const PointerEvent& e) {
    // Stops a running glide, or Update would keep pulling the content away from the pointer.
    snapping_ = false;
    dragFrom_ = scrollOffset();
    ScrollView::OnBeginDrag(e);
}

void PagedScrollView::OnEndDrag(const PointerEvent& e) {
    ScrollView::OnEndDrag(e);
    const Vector2 moved = scrollOffset() - dragFrom_;
    const float length2 = pageSize.x * pageSize.x + pageSize.y * pageSize.y;
    int target = nearestPage(scrollOffset());
    if (length2 > 0) {
        // Pages dragged, along the page step (a drag towards -pageSize goes to later pages).
        const float pages = -(moved.x * pageSize.x + moved.y * pageSize.y) / length2;
        // Taken from where the drag began, which can differ from page_ when the drag interrupted a
        // glide.
        const int from = nearestPage(dragFrom_);
        // With pages 1000 apart and a flickFraction of 0.15, dragging 200 from page 0 gives 0.2:
        // the nearest page is still 0, so the flick moves to 1. A drag of 1.6 pages is already
        // nearest to page 2 and stays there. SetPage clamps a step past the ends.
        if (pages > flickFraction && target <= from) target = from + 1;
        else if (pages < -flickFraction && target >= from) target = from - 1;
    }
    SetPage(target);
}

TROVANIX_REGISTER_COMPONENT(PagedScrollView) {
    ScrollView::describeScrollFields(fields);
    fields.add("pageCount", &PagedScrollView::pageCount);
    fields.add("pageSize", &PagedScrollView::pageSize);
    fields.add("snapSeconds", &PagedScrollView::snapSeconds);
    fields.add("flickFraction", &PagedScrollView::flickFraction);
    fields.add("onPageChange", &PagedScrollView::onPageChange);
    fields.add("startPage", &PagedScrollView::startPage);
}

// ---- Toggle ----------------------------------------------------------------------------------

void Toggle::setValueSilently(bool on) {
    value_ = on;
    // Compares with the checkmark's own state and not the old value, so a checkmark that is out of
    // step is corrected even when the value stays the same.
    if (checkmark && !checkmark->destroyed() && checkmark->activeSelf() != on) checkmark->SetActive(on);
}

void Toggle::setValue(bool on) {
    // Ends here when nothing changes, so setting the same state again raises no event and leaves
    // the group alone.
    if (on == value_) return;
    setValueSilently(on);
    if (on && group != 0 && gameObject().parent()) {
        for (GameObject* sibling : gameObject().parent()->children()) {
            if (sibling == &gameObject()) continue;
            // Each toggle that was on goes off through setValue, so its event with 0 comes before
            // this one's with 1. Turning off doesn't enter this branch, so the calls nest no
            // further.
            for (Toggle* other : sibling->GetComponents<Toggle>())
                if (other->group == group && other->value()) other->setValue(false);
        }
    }
    invokeAll(onValueChange, &gameObject(), on ? 1.0f : 0.0f);
}

void Toggle::OnEnable() {
    Widget::OnEnable();
    // Applies the state again, to bring the checkmark in line if it was assigned or switched after
    // the value was set.
    setValueSilently(value_);
}

void Toggle::OnPointerClick(const PointerEvent& e) {
    if (!interactable) return;
    // The click event comes before the flip, so an onClick handler still reads the old value. It
    // is also raised for a grouped toggle that stays on.
    Widget::OnPointerClick(e);
    if (group != 0 && value_) return;
    setValue(!value_);
}

TROVANIX_REGISTER_COMPONENT(Toggle) {
    Widget::describeWidgetFields(fields);
    fields.add("interactable", &Toggle::interactable);
    fields.add("group", &Toggle::group);
    fields.add("checkmark", &Toggle::checkmark);
    fields.add("onValueChange", &Toggle::onValueChange);
    // The value goes through the silent setter, so loading or copying a toggle updates its
    // checkmark without raising onValueChange.
    fields.addCustom(
        "value",
        [](Toggle& t, const SceneValue& j, FieldContext& ctx) {
            bool on = false;
            FieldCodec<bool>::read(j, on, ctx);
            t.setValueSilently(on);
        },
        [](const Toggle& from, Toggle& to, const CopyMap&) { to.setValueSilently(from.value()); });
}

// ---- Grid ------------------------------------------------------------------------------------

void Grid::Reposition() {
    int index = 0;
    for (GameObject* child : gameObject().children()) {
        // A skipped child keeps its position and takes no index, so the children after it close
        // the gap.
        if (hideInactive && !child->activeSelf()) continue;
        const int line = maxPerLine > 0 ? index / maxPerLine : 0;
        const int cell = maxPerLine > 0 ? index % maxPerLine : index;
        Vector3 p = child->transform().localPosition();
        if (arrangement == GridArrangement::Horizontal) {
            p.x = static_cast<float>(cell) * cellWidth;
            p.y = -static_cast<float>(line) * cellHeight;
        } else {
            p.x = static_cast<float>(line) * cellWidth;
            p.y = -static_cast<float>(cell) * cellHeight;
        }
        child->transform().setLocalPosition(p);
        ++index;
    }
}

void Grid::Update() {
    if (!repositionNow) return;
    // Cleared before the layout, so one request gives one pass, however many changes asked for it
    // since the last update.
    repositionNow = false;
    Reposition();
}

// repositionNow is left out, as it is a request made at run time; Start does the first layout
// without it.
TROVANIX_REGISTER_COMPONENT(Grid) {
    fields.add("arrangement", &Grid::arrangement);
    fields.add("cellWidth", &Grid::cellWidth);
    fields.add("cellHeight", &Grid::cellHeight);
    fields.add("maxPerLine", &Grid::maxPerLine);
    fields.add("hideInactive", &Grid::hideInactive);
}

TROVANIX_REGISTER_COMPONENT(Outline) {
    fields.add("width", &Outline::width);
    fields.add("color", &Outline::color);
}

}  // namespace trovanix
