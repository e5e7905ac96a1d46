// DelayInvoke waits game time: never within the frame it starts, never while time is frozen.
#include <gtest/gtest.h>

#include "core/delay_invoke.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

// An empty component, there only to own the running routine.
struct Host : Component {
    OT_COMPONENT(Host)
};

TEST(DelayInvoke, ZeroDelayStillWaitsForALaterFrame) {
    Engine engine;
    Host& host = engine.createObject("h").addComponent<Host>();
    int calls = 0;
    host.startRoutine(DelayInvoke::DelayDo([&] { ++calls; }, 0.0f));
    EXPECT_EQ(calls, 0);
    engine.step(0.016f);
    EXPECT_EQ(calls, 1);
    engine.step(0.016f);
    EXPECT_EQ(calls, 1);
}

TEST(DelayInvoke, FrozenTimeHoldsTheActionUntilTimeRuns) {
    Engine engine;
    Host& host = engine.createObject("h").addComponent<Host>();
    int calls = 0;
    host.startRoutine(DelayInvoke::DelayDo([&] { ++calls; }, 0.3f));
    engine.time().timeScale = 0;
    // Two seconds of real frames, far past the delay, but none of it counts as game time.
    for (int i = 0; i < 100; ++i) engine.step(0.02f);
    EXPECT_EQ(calls, 0);
    engine.time().timeScale = 1;
    // 14 steps make 0.28 s, short of 0.3. The two further steps reach 0.32, so the test does not
    // depend on how the float sum rounds at exactly 0.30.
    for (int i = 0; i < 14; ++i) engine.step(0.02f);
    EXPECT_EQ(calls, 0);
    engine.step(0.02f);
    engine.step(0.02f);
    EXPECT_EQ(calls, 1);
}

TEST(DelayInvoke, DestroyedHostNeverCalls) {
    Engine engine;
    SceneObject& o = engine.createObject("h");
    Host& host = o.addComponent<Host>();
    int calls = 0;
    host.startRoutine(DelayInvoke::DelayDo([&] { ++calls; }, 0.1f));
    // Destroyed before the delay ends; the 20 steps then run 0.4 s, well past it.
    engine.destroyImmediate(&o);
    for (int i = 0; i < 20; ++i) engine.step(0.02f);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace ot
