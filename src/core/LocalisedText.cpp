#include "core/LocalisedText.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"

namespace trovanix {

std::string LocalisedText(Engine& engine, std::string_view key) {
    if (const LocalisedTexts* texts = engine.services().get<LocalisedTexts>())
        if (auto text = texts->find(key)) return *text;
    // The game's localisation table (an unknown key gives the key itself).
    return Localization::of(engine).Get(key);
}

}  // namespace trovanix
