/*
 * Fills one banner's child widgets for two layouts. SetupPopup without a second line shows only
 * the centred name; with one it shows the name above that line and schedules StrokeText, which
 * recolours and strikes the name using the copy kept in name_. Child widgets are looked up by name
 * on each use, and missing ones are skipped.
 */
#include "session/ChallengeCompletedPopup.h"

#include "core/TextFormat.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Widget.h"

namespace trovanix {

namespace {
// Null when the child is missing or lacks the component, so the result must be tested before use.
template <class W>
W* part(const GameObject& banner, std::string_view name) {
    GameObject* o = banner.findChild(name);
    return o ? o->GetComponent<W>() : nullptr;
}
// Switches the whole child object, not just the component.
void show(Component* c, bool on) {
    if (c) c->gameObject().SetActive(on);
}
}  // namespace

Label* ChallengeCompletedPopup::nameLabel() const { return part<Label>(gameObject(), "Name"); }
Label* ChallengeCompletedPopup::nameAboveLabel() const { return part<Label>(gameObject(), "NameAbove"); }
Label* ChallengeCompletedPopup::additionalTextLabel() const { return part<Label>(gameObject(), "AdditionalText"); }
Sprite* ChallengeCompletedPopup::icon() const { return part<Sprite>(gameObject(), "Icon"); }

void ChallengeCompletedPopup::SetupPopup(const std::string& name, std::string_view iconName,
                                         const std::string& additionalText, bool isHard) {
    // Kept for StrokeText, which runs after this call has returned and strikes the plain name
    // rather than the label's current text.
    name_ = name;
    Label* centred = nameLabel();
    Label* above = nameAboveLabel();
    Label* second = additionalTextLabel();
    if (centred) centred->SetText(name);
    if (above) above->SetText(name);

    // A banner with an icon shows the challenge kind's sprite.
    if (Sprite* s = icon()) {
        // The given icon name only decides whether an icon appears; which sprite is drawn depends
        // on isHard.
        if (iconName.empty()) {
            s->spriteName.clear();
            show(s, false);
        } else {
            s->spriteName = isHard ? _hardChallengeSprite : _easyChallengeSprite;
            show(s, true);
        }
    }

    if (!additionalText.empty()) {
        show(centred, false);
        show(above, true);
        show(second, true);
        if (above) above->color = _notCompletedColor;
        if (second) second->SetText(additionalText);
        Invoke("StrokeText", _strokeDelay, [this] { StrokeText(); });
    } else {
        show(centred, true);
        show(above, false);
        show(second, false);
    }
}

void ChallengeCompletedPopup::StrokeText() {
    if (Label* above = nameAboveLabel()) {
        above->color = _completedColor;
        above->SetText(strikeThrough(name_));
    }
}

TROVANIX_REGISTER_COMPONENT(ChallengeCompletedPopup) {
    fields.add("_easyChallengeSprite", &ChallengeCompletedPopup::_easyChallengeSprite);
    fields.add("_hardChallengeSprite", &ChallengeCompletedPopup::_hardChallengeSprite);
    fields.add("_notCompletedColor", &ChallengeCompletedPopup::_notCompletedColor);
    fields.add("_completedColor", &ChallengeCompletedPopup::_completedColor);
    fields.add("_strokeDelay", &ChallengeCompletedPopup::_strokeDelay);
}

}  // namespace trovanix
