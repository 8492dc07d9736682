/*
 * Turns a localisation key into screen text, falling back to a copy of the key on a miss.
 */
#include "level/LevelText.h"

#include "platform/scene/Engine.h"

namespace trovanix {

std::string LocalisedText(Engine& engine, std::string_view key) {
    if (const LocalisedTexts* texts = engine.services().get<LocalisedTexts>())
        if (auto text = texts->find(key)) return *text;
    return std::string(key);
}

}  // namespace trovanix
