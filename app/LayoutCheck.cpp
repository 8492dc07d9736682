#include "LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "TextMetrics.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"

namespace trovanix::app {

namespace {

// Less than this many pixels of overlap or overhang is not seen.
constexpr float kSlack = 1.5f;

bool isControl(const Widget& w) {
    return dynamic_cast<const Button*>(&w) || dynamic_cast<const Toggle*>(&w) || dynamic_cast<const Slider*>(&w);
}

bool enabledControl(const Widget& w) {
    if (const auto* b = dynamic_cast<const Button*>(&w)) return b->isEnabled;
    if (const auto* t = dynamic_cast<const Toggle*>(&w)) return t->interactable;
    if (const auto* s = dynamic_cast<const Slider*>(&w)) return s->interactable;
    return false;
}

// Whether the window draws the widget at all (a plain Widget is a hit area or a layout box).
bool drawn(const Widget& w) {
    return dynamic_cast<const Sprite*>(&w) || dynamic_cast<const Label*>(&w) || dynamic_cast<const RawImage*>(&w) ||
           dynamic_cast<const ProgressBar*>(&w) || dynamic_cast<const Button*>(&w);
}

bool inside(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* p = &object; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

UIRect intersect(const UIRect& a, const UIRect& b) {
    return {std::max(a.xMin, b.xMin), std::max(a.yMin, b.yMin), std::min(a.xMax, b.xMax), std::min(a.yMax, b.yMax)};
}

bool empty(const UIRect& r) { return r.xMax - r.xMin <= 0.5f || r.yMax - r.yMin <= 0.5f; }

struct Shown {
    const Widget* widget;
    std::size_t order = 0;  // place among the interface's widgets (later is drawn over earlier at one depth)
    UIRect box;   // on screen, clipped to its scroll view
    UIRect ink;   // a text's ink, else the box
    bool text = false;
    bool control = false;
    TextFit fit;
    float boxWidth = 0;
};

std::string rectText(const UIRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.0f,%.0f %.0f,%.0f]", r.xMin, r.yMin, r.xMax, r.yMax);
    return buf;
}

// Every widget as drawn now: visible, not faded out, with something to show, inside its scroll view.
std::vector<Shown> shownWidgets(Engine& engine, const TextMetrics& metrics) {
    std::vector<Shown> out;
    const UISystem& ui = UISystem::of(engine);
    const float screenHeight = ui.screenSize.y;
    std::string clean;
    const auto& all = ui.widgets();
    for (std::size_t index = 0; index < all.size(); ++index) {
        const Widget* w = all[index];
        if (!w->visible() || !w->root() || !drawn(*w)) continue;
        if (w->color.a <= 0.02f && !isControl(*w)) continue;
        Shown s{w, index, w->screenRect(), {}, false, isControl(*w), {}, 0};
        for (const GameObject* p = w->gameObject().parent(); p; p = p->parent())
            if (const ScrollView* view = p->GetComponent<ScrollView>(); view && view->visible()) {
                s.box = intersect(s.box, view->screenRect());
                break;
            }
        if (empty(s.box)) continue;
        s.ink = s.box;
        if (const auto* label = dynamic_cast<const Label*>(w)) {
            bool strike = false;
            CleanLabelText(label->text, clean, strike);
            if (clean.find_first_not_of(" \n\t") == std::string::npos) continue;
            const UIRect full = w->screenRect();
            s.boxWidth = full.width();
            s.fit = metrics.fit(clean, full.width(), full.height(), MinimumTextSize(screenHeight));
            const Vector2 c = full.center();
            s.ink = intersect({c.x - s.fit.width * 0.5f, c.y - s.fit.height * 0.5f, c.x + s.fit.width * 0.5f,
                               c.y + s.fit.height * 0.5f},
                              s.box.width() < full.width() || s.box.height() < full.height() ? s.box : UIRect{-1e9f, -1e9f, 1e9f, 1e9f});
            if (empty(s.ink)) continue;
            s.text = true;
        }
        out.push_back(s);
    }
    return out;
}

}  // namespace

std::vector<LayoutFinding> CheckLayout(Engine& engine, std::string_view state, const LayoutScreens& screens,
                                       const TextMetrics& metrics) {
    std::vector<LayoutFinding> findings;
    std::vector<Shown> shown = shownWidgets(engine, metrics);
    const UISystem& ui = UISystem::of(engine);
    const UIRect screen{0, 0, ui.screenSize.x, ui.screenSize.y};
    const auto coversScreen = [&](const UIRect& r) {
        return r.xMin <= 0 && r.yMin <= 0 && r.xMax >= screen.xMax && r.yMax >= screen.yMax;
    };
    // A popup's layer over the whole screen that takes the taps: what is drawn below it is the
    // screen behind the popup, checked in the state without it.
    const auto& all = ui.widgets();
    std::size_t layer = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Widget* w = all[i];
        if (!w->visible() || !w->raycastTarget || !w->root() || !coversScreen(w->screenRect())) continue;
        if (layer == all.size() || w->depth >= all[layer]->depth) layer = i;
    }
    if (layer < all.size()) {
        const int depth = all[layer]->depth;
        const std::size_t order = layer;
        std::erase_if(shown, [&](const Shown& s) {
            return s.widget->depth < depth || (s.widget->depth == depth && s.order < order);
        });
    }
    auto add = [&](const char* kind, const Widget& a, const UIRect& ra, const Widget* b, const UIRect& rb, std::string detail) {
        LayoutFinding f;
        f.kind = kind;
        f.state = std::string(state);
        f.first = a.gameObject().path();
        f.firstRect = ra;
        if (b) {
            f.second = b->gameObject().path();
            f.secondRect = rb;
        }
        f.detail = std::move(detail);
        findings.push_back(std::move(f));
    };

    // Two texts or controls over each other (a text inside its own control is its label).
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Shown& a = shown[i];
        if (!a.text && !a.control) continue;
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Shown& b = shown[j];
            if (!b.text && !b.control) continue;
            const GameObject& oa = a.widget->gameObject();
            const GameObject& ob = b.widget->gameObject();
            if (inside(oa, ob) || inside(ob, oa)) continue;
            const UIRect o = intersect(a.ink, b.ink);
            if (o.width() <= kSlack || o.height() <= kSlack) continue;
            add("overlap", *a.widget, a.ink, b.widget, b.ink, "");
        }
    }

    for (const Shown& s : shown) {
        const Widget& w = *s.widget;
        // Off the screen: a backdrop larger than the screen on every side is meant to bleed.
        const UIRect& r = s.ink;
        const bool backdrop = coversScreen(r);
        // Wholly outside is a widget parked off the screen (the way these screens slide things
        // away at rest): nothing of it is drawn; one that shows a part is cut by the edge.
        const bool parked = r.xMax <= 0 || r.yMax <= 0 || r.xMin >= screen.xMax || r.yMin >= screen.yMax;
        if (!backdrop && !parked &&
            (r.xMin < -kSlack || r.yMin < -kSlack || r.xMax > screen.xMax + kSlack || r.yMax > screen.yMax + kSlack))
            add("off-screen", w, r, nullptr, {}, "the screen is " + rectText(screen));

        if (s.text && s.fit.width > s.boxWidth + kSlack) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "the text is %.0f px wide at %.0f px, its box %.0f px", s.fit.width, s.fit.size,
                          s.boxWidth);
            add("text-too-wide", w, s.ink, nullptr, {}, buf);
        }

        if (s.control && enabledControl(w) && w.raycastTarget) {
            const Vector2 c = s.box.center();
            if (screen.contains(c)) {
                const Widget* top = ui.hitTest(c);
                if (!top || &top->gameObject() != &w.gameObject())
                    add("tap-blocked", w, s.box, top, top ? top->screenRect() : UIRect{},
                        top ? "a tap at its centre reaches the other" : "nothing takes a tap at its centre");
            }
        }

    }

    // One full screen at a time: a second one shown is drawn from a screen that is not the active
    // one (the active one is the screen the menu opened last, else the first listed that is shown).
    std::vector<const GameObject*> shownScreens;
    for (const GameObject* g : screens.screens)
        if (g && g->activeInHierarchy()) shownScreens.push_back(g);
    std::erase_if(shownScreens, [&](const GameObject* g) {
        for (const GameObject* other : shownScreens)
            if (other != g && inside(*g, *other)) return true;
        return false;
    });
    if (shownScreens.size() > 1) {
        const GameObject* active = shownScreens.front();
        for (const GameObject* g : shownScreens)
            if (g == screens.active) active = g;
        for (const GameObject* g : shownScreens) {
            if (g == active) continue;
            for (const Shown& s : shown)
                if (inside(s.widget->gameObject(), *g)) {
                    add("inactive-screen", *s.widget, s.box, nullptr, {},
                        "drawn from " + g->path() + " while " + active->path() + " is shown too");
                    break;
                }
        }
    }
    return findings;
}

std::string ShownSignature(Engine& engine) {
    std::vector<std::string> paths;
    for (const Widget* w : TappableControls(engine)) paths.push_back(w->gameObject().path());
    std::sort(paths.begin(), paths.end());
    std::string sig = engine.activeSceneName();
    for (const auto& p : paths) sig.append("\n").append(p);
    return sig;
}

std::vector<Widget*> TappableControls(Engine& engine) {
    const UISystem& ui = UISystem::of(engine);
    const UIRect screen{0, 0, ui.screenSize.x, ui.screenSize.y};
    std::vector<Widget*> out;
    for (Widget* w : ui.widgets()) {
        if (!w->visible() || !isControl(*w) || !enabledControl(*w) || !w->raycastTarget) continue;
        const Vector2 c = w->screenCenter();
        if (!screen.contains(c)) continue;
        const Widget* top = ui.hitTest(c);
        if (!top || &top->gameObject() != &w->gameObject()) continue;
        if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    }
    // Reading order: rows a 24th of the screen tall from the top, then left to right.
    const float row = std::max(1.0f, ui.screenSize.y / 24);
    auto key = [&](const Widget* w) {
        const Vector2 c = w->screenCenter();
        return std::pair{std::floor((ui.screenSize.y - c.y) / row), c.x};
    };
    std::stable_sort(out.begin(), out.end(), [&](const Widget* a, const Widget* b) { return key(a) < key(b); });
    return out;
}

std::string DescribeFinding(const LayoutFinding& f) {
    std::string line = f.kind + " in " + f.state + ": " + f.first + " " + rectText(f.firstRect);
    if (!f.second.empty()) line += " and " + f.second + " " + rectText(f.secondRect);
    if (!f.detail.empty()) line += ": " + f.detail;
    return line;
}

}  // namespace trovanix::app
