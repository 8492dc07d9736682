#pragma once
// Screen texts of the level by localisation key. The level asks the text table registered with
// the engine's services; without one (or without the key) the key stands for its text.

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
