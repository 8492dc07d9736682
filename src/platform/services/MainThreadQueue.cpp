/*
 * Holds service completions until a later frame and runs them on the engine's update. Each item is
 * stamped with the frame it was posted in; the pump component calls deliver every Update, which
 * runs the items from earlier frames. Delayed calls are built on the same path, re-posting
 * themselves until their time has come.
 */
#include "platform/services/MainThreadQueue.h"

#include <limits>
#include <memory>
#include <string>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

// Also replaces a pump that was destroyed, since its OnDestroy clears the pointer.
MainThreadQueue& MainThreadQueue::For(Engine& engine) {
    MainThreadQueue& queue = engine.services().getOrCreate<MainThreadQueue>();
    queue.engine_ = &engine;
    // No new pump while quitting: nothing is delivered after the last frame.
    if (!queue.pump_ && !engine.isQuitting())
        queue.pump_ = &engine.CreateObjectKeptAcrossLoads("MainThreadQueue").AddComponent<MainThreadQueuePump>();
    return queue;
}

void MainThreadQueue::post(std::function<void()> completion) {
    const std::uint64_t frame = engine_ ? engine_->time().frameCount() : 0;
    items_.push_back({frame, std::move(completion)});
}

namespace {
struct Delayed {
    Engine* engine;
    double due;
    bool realTime;
    std::function<void()> call;
};

void runWhenDue(const std::shared_ptr<Delayed>& d) {
    Engine& e = *d->engine;
    if (e.isQuitting()) return;
    const double now = d->realTime ? e.time().unscaledTimeAsDouble() : e.time().timeAsDouble();
    // The small margin keeps rounding in the sum of start and delay from costing an extra frame.
    if (now + 1e-9 < d->due) {
        MainThreadQueue::For(e).post([d] { runWhenDue(d); });
        return;
    }
    d->call();
}
}  // namespace

void MainThreadQueue::postAfter(double seconds, bool realTime, std::function<void()> call) {
    // Without an engine there is no clock to measure the delay, and the call is dropped.
    if (!engine_) return;
    const double now = realTime ? engine_->time().unscaledTimeAsDouble() : engine_->time().timeAsDouble();
    auto d = std::make_shared<Delayed>(Delayed{engine_, now + seconds, realTime, std::move(call)});
    post([d] { runWhenDue(d); });
}

void MainThreadQueue::deliver(std::uint64_t frame) {
    if (held_ || items_.empty()) return;
    // Take the due items out first: completions may post new ones (or release a hold) meanwhile.
    due_.clear();
    std::size_t kept = 0;
    for (auto& item : items_) {
        // An item posted in frame 10 waits for frame 11; the rest move to the front in their
        // order.
        if (item.postedInFrame < frame) due_.push_back(std::move(item));
        else items_[kept++] = std::move(item);
    }
    items_.resize(kept);
    for (std::size_t i = 0; i < due_.size(); ++i) {
        // Caught one by one, so a throwing completion does not stop those after it.
        try {
            due_[i].completion();
        } catch (const std::exception& e) {
            reportFailure(e.what());
        } catch (...) {
            reportFailure("unknown exception");
        }
    }
    due_.clear();
}

void MainThreadQueue::drain(int rounds) {
    // The maximum frame makes even items posted just now due, and each round runs what the
    // previous one posted. The limit matters because a delayed call that is not yet due posts
    // itself again every round.
    for (int i = 0; i < rounds && !held_ && !items_.empty(); ++i) deliver(std::numeric_limits<std::uint64_t>::max());
}

void MainThreadQueue::reportFailure(const char* what) {
    if (engine_) engine_->log().error(std::string("Exception in a service completion: ") + what);
}

void MainThreadQueuePump::OnDestroy() {
    // Looks the queue up with get, as For could create a new pump during teardown. The comparison
    // leaves a newer pump in place.
    if (MainThreadQueue* queue = engine().services().get<MainThreadQueue>(); queue && queue->pump_ == this) queue->pump_ = nullptr;
}

void MainThreadQueuePump::Update() {
    if (MainThreadQueue* queue = engine().services().get<MainThreadQueue>()) queue->deliver(engine().time().frameCount());
}

}  // namespace trovanix
