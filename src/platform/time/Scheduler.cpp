/*
 * Runs timed calls and coroutines against the engine's clock. TimerQueue keeps its timers in one
 * list, from which runDue picks the earliest due one again and again. RoutineScheduler owns the
 * coroutine frames: start runs a routine to its first wait, the awaiter leaves a RoutineWait in
 * the promise, and resume later asks ready which routines may go on and steps those. Code run from
 * here may call back in, so timers and routines are marked as ended first and taken out of their
 * lists when that is possible.
 */
#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

// ---- Timed calls ----------------------------------------------------------------------------

void TimerQueue::schedule(Component& owner, std::string_view name, double due, double repeat,
                          std::function<void()> call) {
    timers_.push_back(Timer{&owner, std::string(name), due, repeat, nextOrder_++, std::move(call)});
}

// Ends every timer of this owner and name, as schedule does not merge duplicates. Called from
// inside a repeating timer's own call it ends that timer too, which by then is already set for its
// next round.
void TimerQueue::cancel(const Component& owner, std::string_view name) {
    for (auto& t : timers_)
        if (t.owner == &owner && t.name == name) t.cancelled = true;
}

void TimerQueue::cancelAll(const Component& owner) {
    for (auto& t : timers_)
        if (t.owner == &owner) t.cancelled = true;
}

bool TimerQueue::pending(const Component& owner, std::string_view name) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return !t.cancelled && t.owner == &owner && t.name == name;
    });
}

void TimerQueue::runDue(double now) {
    // A timed call that gets back here returns at once; the outer loop goes on looking for due
    // timers.
    if (running_) return;
    running_ = true;
    for (;;) {
        // The earliest due timer; calls scheduled while running are seen on the next pass.
        std::size_t best = timers_.size();
        for (std::size_t i = 0; i < timers_.size(); ++i) {
            const Timer& t = timers_[i];
            if (t.cancelled || t.due > now) continue;
            // Timers due at the same time run in the order they were scheduled.
            if (best == timers_.size() || t.due < timers_[best].due ||
                (t.due == timers_[best].due && t.order < timers_[best].order))
                best = i;
        }
        if (best == timers_.size()) break;
        Timer& t = timers_[best];
        // Call and owner are taken into locals because the call may schedule a timer, and a
        // growing vector would leave t dangling.
        std::function<void()> call;
        Component* owner = t.owner;
        if (t.repeat > 0) {
            call = t.call;  // keep the timer for its next round
            // Counted from the planned time, not from now, so a late frame catches up: due 1,
            // repeat 0.5 and now 2.2 runs the call for 1, 1.5 and 2 and leaves it due at 2.5.
            t.due += t.repeat;
            t.order = nextOrder_++;
        } else {
            call = std::move(t.call);
            t.cancelled = true;
        }
        // The owner is read even when destroyed, so its memory must outlast its timers in this
        // list.
        if (!owner->destroyed()) {
            try {
                call();
            } catch (const std::exception& e) {
                engine_.log().error("Exception in a timed call of " + std::string(owner->typeName()) + ": " + e.what());
            }
        }
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled; }),
                  timers_.end());
    running_ = false;
}

// ---- Routines -------------------------------------------------------------------------------

namespace detail {
void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    RoutineWait& w = h.promise().wait;
    w = std::move(wait);
    Engine& engine = h.promise().owner->engine();
    w.frame = engine.time().frameCount();
    // Until now this held a duration; it becomes a point in time when the routine suspends. A wait
    // of 0.2 begun at 5.0 ends at 5.2.
    if (w.kind == WaitKind::Seconds) w.until += engine.time().timeAsDouble();
    if (w.kind == WaitKind::Realtime) w.until += engine.time().unscaledTimeAsDouble();
}
}  // namespace detail

namespace Wait {
namespace {
detail::WaitAwaiter make(WaitKind kind, double seconds = 0) {
    RoutineWait w;
    w.kind = kind;
    w.until = seconds;
    return detail::WaitAwaiter{std::move(w)};
}
}  // namespace
detail::WaitAwaiter nextFrame() { return make(WaitKind::NextFrame); }
detail::WaitAwaiter seconds(double s) { return make(WaitKind::Seconds, s); }
detail::WaitAwaiter realtime(double s) { return make(WaitKind::Realtime, s); }
detail::WaitAwaiter endOfFrame() { return make(WaitKind::EndOfFrame); }
detail::WaitAwaiter fixedStep() { return make(WaitKind::FixedStep); }
detail::WaitAwaiter until(std::function<bool()> condition) {
    detail::WaitAwaiter a = make(WaitKind::Until);
    a.wait.condition = std::move(condition);
    return a;
}
}  // namespace Wait

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    Component* owner = parent.promise().owner;
    RoutineHandle childHandle = owner->StartCoroutine(std::move(*child));
    // The child has already run to its first wait. If it ended without one, false lets the parent
    // carry on without suspending.
    if (!childHandle || !owner->engine().routines().running(childHandle)) return false;  // already done
    RoutineWait& w = parent.promise().wait;
    w = RoutineWait{};
    w.kind = WaitKind::Child;
    w.childId = childHandle.id;
    return true;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    Routine::Handle h = routine.release();
    // Needed before the first step, because the awaiters reach the engine through the owner.
    h.promise().owner = &owner;
    const std::uint64_t id = nextId_++;
    entries_.push_back(Entry{id, h, &owner});
    step(entries_.size() - 1);  // run up to the first wait
    return RoutineHandle{id};
}

void RoutineScheduler::step(std::size_t index) {
    Routine::Handle h = entries_[index].handle;
    const std::uint64_t id = entries_[index].id;
    ++depth_;
    h.promise().wait = RoutineWait{};
    h.resume();
    --depth_;
    // The vector may have grown while the routine ran: find the entry again by id.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    // A routine stopped while it ran keeps its frame for now; compact destroys it once nothing is
    // running.
    if (it == entries_.end() || it->finished) return;
    if (h.done()) {
        // final_suspend keeps the frame after the end, so the error can still be read. It goes no
        // further than the log, and a waiting parent continues as after a normal end.
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                engine_.log().error("Exception in a routine of " + std::string(it->owner->typeName()) + ": " + e.what());
            } catch (...) {
                engine_.log().error("Exception in a routine of " + std::string(it->owner->typeName()));
            }
        }
        it->finished = true;
        h.destroy();
        it->handle = {};
    }
}

void RoutineScheduler::stop(RoutineHandle handle) {
    for (auto& e : entries_)
        if (e.id == handle.id && !e.finished) {
            // The mark keeps the routine from being resumed. Its frame may be the one running, as
            // when a routine stops itself, so it is destroyed here only at depth 0.
            e.finished = true;
            if (depth_ == 0 && e.handle) { e.handle.destroy(); e.handle = {}; }
        }
    if (depth_ == 0) compact();
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e.owner == &owner && !e.finished) {
            e.finished = true;
            if (depth_ == 0 && e.handle) { e.handle.destroy(); e.handle = {}; }
        }
    if (depth_ == 0) compact();
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id == handle.id && !e.finished; });
}

bool RoutineScheduler::ready(const Entry& e, ResumePoint point) const {
    if (e.finished || !e.handle) return false;
    const RoutineWait& w = e.handle.promise().wait;
    const Time& t = engine_.time();
    switch (point) {
        case ResumePoint::EndOfFrame: return w.kind == WaitKind::EndOfFrame;
        case ResumePoint::AfterFixedStep: return w.kind == WaitKind::FixedStep;
        case ResumePoint::AfterUpdate: break;
    }
    switch (w.kind) {
        case WaitKind::None: return true;
        case WaitKind::NextFrame: return t.frameCount() > w.frame;
        // Besides the time, a later frame is required, so even a wait of 0 seconds begun in frame
        // 10 lasts until frame 11.
        case WaitKind::Seconds: return t.frameCount() > w.frame && t.timeAsDouble() >= w.until;
        case WaitKind::Realtime: return t.frameCount() > w.frame && t.unscaledTimeAsDouble() >= w.until;
        case WaitKind::Until: return w.condition && w.condition();
        // A child that was stopped, or has left the list, counts as finished too.
        case WaitKind::Child: return !running(RoutineHandle{w.childId});
        default: return false;
    }
}

void RoutineScheduler::resume(ResumePoint point) {
    // Routines started during this pass wait for the next one (they already ran to a wait).
    const std::size_t count = entries_.size();
    // Goes by index, since a step may add entries and move the vector.
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        if (ready(entries_[i], point)) step(i);
    }
    // A child that finished may release its parent in the same pass.
    if (point == ResumePoint::AfterUpdate) {
        // A parent is listed before its child, so the first loop asked it too early. With A
        // waiting for B and B for C, the end of C frees B here, but A, already passed, waits for
        // the next pass.
        for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (!e.finished && e.handle && e.handle.promise().wait.kind == WaitKind::Child && ready(e, point))
                step(i);
        }
    }
    compact();
}

void RoutineScheduler::compact() {
    // Destroying the frame of a coroutine that is still running is undefined, so nothing is
    // cleared until the outermost step has returned.
    if (depth_ != 0) return;
    for (auto& e : entries_)
        if (e.finished && e.handle) { e.handle.destroy(); e.handle = {}; }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.finished; }),
                   entries_.end());
}

}  // namespace trovanix
