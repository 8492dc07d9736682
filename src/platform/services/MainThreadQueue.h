#pragma once
// Completions of outside services, delivered on the main thread during a later frame of the engine,
// never inside the call that started the work. A service posts a completion; a small component
// kept across scene loads hands every completion posted before the current frame to its callback
// from its Update, in the order posted. Completions posted while others are delivered wait for the
// next frame, so a chain of asynchronous steps advances one step per frame, deterministically.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/Component.h"

namespace trovanix {

class Engine;
class MainThreadQueuePump;

class MainThreadQueue {
public:
    // The engine's queue, created on first use together with the component that delivers it.
    static MainThreadQueue& For(Engine& engine);

    void post(std::function<void()> completion);
    // Runs `call` on the main thread once `seconds` of game time (or of real time) have passed:
    // posted again each frame until then, so it never runs inside the request that made it and
    // answers keep their frame order. Dropped when the engine quits first.
    void postAfter(double seconds, bool realTime, std::function<void()> call);
    // Runs every completion posted before frame `frame`; one that throws is logged as an error and
    // the rest still run.
    void deliver(std::uint64_t frame);

    // Delivers everything posted, and what those completions post in turn, until nothing is left
    // (at most `rounds` rounds): the engine's quit runs it before the scenes are torn down.
    void drain(int rounds = 64);

    // While held, nothing is delivered: a test stands for a service that has not answered yet.
    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }
    std::size_t pending() const { return items_.size(); }

private:
    void reportFailure(const char* what);

    struct Item {
        std::uint64_t postedInFrame;
        std::function<void()> completion;
    };
    friend class MainThreadQueuePump;
    Engine* engine_ = nullptr;
    MainThreadQueuePump* pump_ = nullptr;
    std::vector<Item> items_;
    std::vector<Item> due_;
    bool held_ = false;
};

// Delivers the engine's queue once per frame (any time scale).
class MainThreadQueuePump : public Component {
    TROVANIX_COMPONENT(MainThreadQueuePump)
public:
    void Update() override;
    void OnDestroy() override;
};

}  // namespace trovanix
