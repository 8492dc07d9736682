#pragma once
// The store's in-app review client: a review flow is requested (completing with a prepared request
// or an error) and then launched with that request (completing with or without an error).
// Completions arrive on the main thread in a later frame.
//
// LocalStoreReview stands in for the store's: it shows nothing, answers what the engine's
// ServiceOutcomes choose ("review.request", "review.launch") and keeps what it was asked, in
// order, and in the log ("Store review: ...").

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trovanix {

class Engine;

struct ReviewRequest {
    int id = 0;
};

class StoreReviewService {
public:
    using Prepared = std::function<void(std::optional<ReviewRequest> request, std::string error)>;
    using Launched = std::function<void(std::string error)>;  // empty: no error
    virtual ~StoreReviewService() = default;
    // The engine's service: the registered one, else a LocalStoreReview.
    static StoreReviewService& For(Engine& engine);

    virtual void RequestReviewFlow(Prepared done) = 0;
    virtual void LaunchReviewFlow(const ReviewRequest& request, Launched done) = 0;
};

class LocalStoreReview final : public StoreReviewService {
public:
    explicit LocalStoreReview(Engine& engine) : engine_(engine) {}
    void RequestReviewFlow(Prepared done) override;
    void LaunchReviewFlow(const ReviewRequest& request, Launched done) override;

    // "request #1", "launch #1", ... in the order asked.
    const std::vector<std::string>& requests() const { return requests_; }

private:
    void note(std::string what);
    Engine& engine_;
    int nextId_ = 1;
    std::vector<std::string> requests_;
};

}  // namespace trovanix
