#include "platform/scene/Engine.h"
#include "services/AdvertService.h"
#include "services/GameAdverts.h"

namespace trovanix {

AdvertService& AdvertService::of(Engine& engine) {
    if (auto* s = engine.services().get<AdvertService>()) return *s;
    // The game's adverts over the engine's advertising service (a local one unless chosen).
    return engine.services().set<AdvertService>(std::make_shared<GameAdverts>(engine));
}

}  // namespace trovanix
