#pragma once
// Screen texts by localisation key: from a text table registered with the engine's
// services when there is one (tests use it), else from the game's localisation table; an unknown
// key stands for its text.

#include <optional>
#include <string>
#include <string_view>

namespace trovanix {

class Engine;

class LocalisedTexts {
public:
    virtual ~LocalisedTexts() = default;
    virtual std::optional<std::string> find(std::string_view key) const = 0;
};

std::string LocalisedText(Engine& engine, std::string_view key);

}  // namespace trovanix
