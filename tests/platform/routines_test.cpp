/*
 * Checks how coroutines and named delayed calls follow the engine's clock. A component's routines
 * append to its log at the points they reach, and the tests compare that log after moving time
 * with Advance or Step. StartCoroutine runs a routine at once up to its first wait, so the first
 * entries appear before a frame has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/time/Scheduler.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {
class Host : public Component {
    TROVANIX_COMPONENT(Host)
public:
    std::vector<std::string> log;
    Routine WaitSeconds(double s) {
        log.push_back("begin");
        co_await Wait::seconds(s);
        // Logs tenths of a second as a whole number: 1.0 gives "after 10" and 0.5 gives "after 5".
        log.push_back("after " + std::to_string(static_cast<int>(s * 10)));
    }
    Routine Parent() {
        log.push_back("parent");
        co_await WaitSeconds(0.5);
        log.push_back("parent done");
    }
    Routine Frames() {
        co_await Wait::nextFrame();
        log.push_back("frame " + std::to_string(engine().time().frameCount()));
        co_await Wait::endOfFrame();
        log.push_back("end " + std::to_string(engine().time().frameCount()));
    }
    Routine Realtime() {
        co_await Wait::realtime(0.5);
        log.push_back("realtime");
    }
};
}  // namespace

TEST(Routines, SecondsWaitRespectsTimeScaleZero) {
    TestEngine e;
    auto& h = e->CreateObject("H").AddComponent<Host>();
    h.StartCoroutine(h.WaitSeconds(1.0));
    h.StartCoroutine(h.Realtime());
    EXPECT_EQ(h.log, (std::vector<std::string>{"begin"}));
    e->Advance(0.5, 0.05);
    e->time().setTimeScale(0);
    e->Advance(5.0, 0.05);
    EXPECT_EQ(h.log, (std::vector<std::string>{"begin", "realtime"}));  // game time frozen at 0.5 s
    e->time().setTimeScale(1);
    // Game time goes from 0.5 to 0.95, just short of the 1.0 wait; the next 0.1 carries it past to
    // 1.05.
    e->Advance(0.45, 0.05);
    EXPECT_EQ(h.log.size(), 2u);
    e->Advance(0.1, 0.05);
    EXPECT_EQ(h.log.back(), "after 10");
}

TEST(Routines, ChildRoutineResumesParentAndFramesAreCounted) {
    TestEngine e;
    auto& h = e->CreateObject("H").AddComponent<Host>();
    h.StartCoroutine(h.Parent());
    h.StartCoroutine(h.Frames());
    e->Step(0.1);
    EXPECT_EQ(h.log, (std::vector<std::string>{"parent", "begin", "frame 1", "end 1"}));
    // Total time becomes 0.6, past the child's 0.5 wait. The child's own entry comes first, then
    // the parent resumes and logs last.
    e->Advance(0.5, 0.1);
    EXPECT_EQ(h.log.back(), "parent done");
}

TEST(Routines, StopByHandleAndByDeactivation) {
    TestEngine e;
    auto& h = e->CreateObject("H").AddComponent<Host>();
    RoutineHandle a = h.StartCoroutine(h.WaitSeconds(0.2));
    h.StartCoroutine(h.WaitSeconds(0.3));
    h.StopCoroutine(a);
    // 0.25 lies past the stopped 0.2 wait but before the 0.3 one, so a second "begin" is still the
    // last entry.
    e->Advance(0.25, 0.05);
    EXPECT_EQ(h.log, (std::vector<std::string>{"begin", "begin"}));
    // Deactivating ends the remaining routine for good; reactivating does not revive it, even
    // after its due time.
    h.gameObject().SetActive(false);
    h.gameObject().SetActive(true);
    e->Advance(1.0, 0.05);
    EXPECT_EQ(h.log.size(), 2u);  // both stopped
    EXPECT_EQ(e->routines().size(), 0u);
}

TEST(TimedCalls, RunByNameCancelAndFreezeAtTimeScaleZero) {
    TestEngine e;
    auto& h = e->CreateObject("H").AddComponent<Host>();
    int fired = 0, repeated = 0;
    h.Invoke("Show", 0.5, [&] { ++fired; });
    h.Invoke("Hide", 0.5, [&] { fired += 100; });
    h.InvokeRepeating("Tick", 0.1, 0.1, [&] { ++repeated; });
    h.CancelInvoke("Hide");
    EXPECT_TRUE(h.IsInvoking("Show"));
    EXPECT_FALSE(h.IsInvoking("Hide"));
    e->Advance(0.35, 0.05);
    e->time().setTimeScale(0);
    e->Advance(2.0, 0.05);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(repeated, 3);
    e->time().setTimeScale(1);
    // Game time moves from 0.35 to 0.55, so ticks fall due at 0.4 and 0.5, along with "Show".
    e->Advance(0.2, 0.05);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(h.IsInvoking("Show"));
    EXPECT_EQ(repeated, 5);
}
