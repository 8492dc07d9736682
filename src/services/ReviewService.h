#pragma once
// What the level session asks of the store-review prompt: counting each completed level. The
// local implementation counts nothing.

namespace trovanix {

class Engine;

class ReviewService {
public:
    virtual ~ReviewService() = default;
    // Called at every level end, just after the summary is shown.
    virtual void RegisterLevelCompleted() = 0;

    // The engine's service; the local one is registered on first use.
    static ReviewService& of(Engine& engine);
};

class LocalReviewService final : public ReviewService {
public:
    void RegisterLevelCompleted() override {}
};

}  // namespace trovanix
