#pragma once
// The engine's timed calls and routines. Both belong to a component and end with it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/Routine.h"

namespace trovanix {

class Component;
class Engine;

class TimerQueue {
public:
    explicit TimerQueue(Engine& engine) : engine_(engine) { timers_.reserve(64); }
    void schedule(Component& owner, std::string_view name, double due, double repeat,
                  std::function<void()> call);
    void cancel(const Component& owner, std::string_view name);
    void cancelAll(const Component& owner);
    bool pending(const Component& owner, std::string_view name) const;
    // Runs every call due at or before `now`, earliest first (scheduling order breaks ties).
    void runDue(double now);
    std::size_t size() const { return timers_.size(); }

private:
    struct Timer {
        Component* owner;
        std::string name;
        double due;
        double repeat;  // <= 0: once
        std::uint64_t order;
        std::function<void()> call;
        bool cancelled = false;
    };
    Engine& engine_;
    std::vector<Timer> timers_;
    std::uint64_t nextOrder_ = 1;
    bool running_ = false;
};

enum class ResumePoint { AfterUpdate, EndOfFrame, AfterFixedStep };

class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
    ~RoutineScheduler();
    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(const Component& owner);
    bool running(RoutineHandle handle) const;
    // Resumes every routine whose wait has ended at this point of the frame.
    void resume(ResumePoint point);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t id;
        Routine::Handle handle;
        Component* owner;
        bool finished = false;
    };
    bool ready(const Entry& e, ResumePoint point) const;
    void step(std::size_t index);
    void compact();

    Engine& engine_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace trovanix
