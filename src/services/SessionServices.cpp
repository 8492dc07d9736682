#include "platform/scene/Engine.h"
#include "services/AdvertService.h"
#include "services/GameAdverts.h"
#include "services/ReviewService.h"

namespace trovanix {

AdvertService& AdvertService::of(Engine& engine) {
    if (auto* s = engine.services().get<AdvertService>()) return *s;
    // The game's adverts over the engine's advertising service (a local one unless chosen).
    return engine.services().set<AdvertService>(std::make_shared<GameAdverts>(engine));
}

ReviewService& ReviewService::of(Engine& engine) {
    return engine.services().getOrCreate<ReviewService, LocalReviewService>();
}

}  // namespace trovanix
