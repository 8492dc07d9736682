/*
 * Lets the level look up its texts in the interface's localisation table through a service
 * registered on the engine.
 */
#include "session/SessionText.h"

#include <memory>

#include "level/LevelText.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"

namespace trovanix {

namespace {
class InterfaceTexts final : public LocalisedTexts {
public:
    explicit InterfaceTexts(Engine& engine) : engine_(engine) {}
    std::optional<std::string> find(std::string_view key) const override {
        Localization& table = Localization::of(engine_);
        // A missing key is reported as no value, so the caller can tell it from a text.
        if (!table.Exists(key)) return std::nullopt;
        return table.Get(key);
    }

private:
    Engine& engine_;
};
}  // namespace

void ProvideInterfaceTextsToLevel(Engine& engine) {
    if (!engine.services().get<LocalisedTexts>()) engine.services().set<LocalisedTexts>(std::make_shared<InterfaceTexts>(engine));
}

}  // namespace trovanix
