#pragma once
// Routines: C++20 coroutines that run across frames. A routine is started on a component
// (Component::StartCoroutine) and waits with co_await on one of the Wait:: awaitables:
//
//   Routine Blink() {
//       for (int i = 0; i < 8; ++i) { Toggle(); co_await Wait::seconds(0.2f); }
//   }
//
// Waits in game time stop while the time scale is 0; realtime waits keep running. Awaiting another
// Routine starts it on the same component and resumes the caller once it has finished.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace trovanix {

class Component;

enum class WaitKind : std::uint8_t {
    None,        // not waiting: runs at the next resume point
    NextFrame,   // after Update of the next frame
    Seconds,     // game-time seconds (scaled)
    Realtime,    // unscaled seconds
    EndOfFrame,  // after LateUpdate of this frame
    FixedStep,   // after the next physics step
    Until,       // until a condition holds (checked after Update every frame)
    Child,       // until a routine started from this one has finished
};

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;              // Seconds / Realtime: the time at which to resume
    std::uint64_t frame = 0;       // frame in which the wait began
    std::uint64_t childId = 0;     // Child: id of the routine waited for
    std::function<bool()> condition;  // Until
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Component* owner = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine inside another routine starts it as a child.
    struct ChildAwaiter {
        Routine* child;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{this}; }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A started routine, for StopCoroutine. Id 0 is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

namespace Wait {
// One frame: resumes after Update of the next frame.
detail::WaitAwaiter nextFrame();
// Game-time seconds; frozen while the time scale is 0.
detail::WaitAwaiter seconds(double s);
// Unscaled seconds.
detail::WaitAwaiter realtime(double s);
// The end of the current frame (after every LateUpdate).
detail::WaitAwaiter endOfFrame();
// After the next physics step.
detail::WaitAwaiter fixedStep();
// Until the condition holds; checked once per frame after Update (and once right away).
detail::WaitAwaiter until(std::function<bool()> condition);
}  // namespace Wait

}  // namespace trovanix
