#include "platform/scene/Engine.h"
#include "services/AdvertService.h"
#include "services/ReviewService.h"

namespace trovanix {

AdvertService& AdvertService::of(Engine& engine) {
    return engine.services().getOrCreate<AdvertService, LocalAdvertService>();
}

ReviewService& ReviewService::of(Engine& engine) {
    return engine.services().getOrCreate<ReviewService, LocalReviewService>();
}

}  // namespace trovanix
