/*
 * Records each review call, reads the outcome chosen for it, and posts the caller's callback with
 * that answer to the engine's MainThreadQueue.
 */
#include "platform/services/StoreReview.h"

#include <memory>

#include "platform/scene/Engine.h"
#include "platform/services/Advertising.h"
#include "platform/services/MainThreadQueue.h"

namespace trovanix {

StoreReviewService& StoreReviewService::For(Engine& engine) {
    if (auto* s = engine.services().get<StoreReviewService>()) return *s;
    return engine.services().set<StoreReviewService>(std::make_shared<LocalStoreReview>(engine));
}

void LocalStoreReview::note(std::string what) {
    engine_.log().info("Store review: " + what);
    // Moved only after the log line has been built from it.
    requests_.push_back(std::move(what));
}

void LocalStoreReview::RequestReviewFlow(Prepared done) {
    // A request that will fail uses up a number too: if #1 fails, the next is #2.
    const int id = nextId_++;
    note("request #" + std::to_string(id));
    // Read now rather than in the completion, so a setting changed in between affects only later
    // requests.
    const bool fails = ServiceOutcomesOf(engine_).reviewRequestFails;
    MainThreadQueue::For(engine_).post([done = std::move(done), id, fails] {
        if (fails) done(std::nullopt, "The review flow could not be prepared.");
        else done(ReviewRequest{id}, std::string());
    });
}

void LocalStoreReview::LaunchReviewFlow(const ReviewRequest& request, Launched done) {
    note("launch #" + std::to_string(request.id));
    // The outcome depends on the settings alone; the request's id serves only the note.
    const bool fails = ServiceOutcomesOf(engine_).reviewLaunchFails;
    MainThreadQueue::For(engine_).post([done = std::move(done), fails] {
        done(fails ? std::string("The review flow could not be launched.") : std::string());
    });
}

}  // namespace trovanix
