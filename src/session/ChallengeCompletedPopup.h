#pragma once
// One banner of the in-level banner queue: a name, an optional icon and an optional second line.
// With a second line the name is shown above it and struck through two seconds later. The parts
// are the banner's children "Icon" (sprite), "Name" (the centred name), "NameAbove" (the name
// above the second line) and "AdditionalText".

#include <string>
#include <string_view>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Label;
class Sprite;

class ChallengeCompletedPopup : public Component {
    TROVANIX_COMPONENT(ChallengeCompletedPopup)
public:
    std::string _easyChallengeSprite = "challenge_easy";
    std::string _hardChallengeSprite = "challenge_hard";
    Color _notCompletedColor = Color::white();
    Color _completedColor{0.3f, 0.8f, 0.3f, 1};
    float _strokeDelay = 2;

    void SetupPopup(const std::string& name, std::string_view icon, const std::string& additionalText, bool isHard);
    // The name above the second line turns to the completed colour, struck through.
    void StrokeText();

    Label* nameLabel() const;
    Label* nameAboveLabel() const;
    Label* additionalTextLabel() const;
    Sprite* icon() const;

private:
    std::string name_;
};

}  // namespace trovanix
