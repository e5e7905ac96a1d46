// Timed routines: waits in game time, frames and end of frame; stopping rules.
#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/engine.h"

namespace ot {
namespace {

// Steps the engine by hand to pin down when each kind of wait ends and what stops a routine early.
// A host component owns the routines, which append marks to the fixture's log, so its contents
// show how far each one got. Starting a routine runs it at once to its first wait; later parts
// resume inside engine.step, and routineCount shows whether any are left over.
struct RoutineHost : Component {
    OT_COMPONENT(RoutineHost)
};

class Routines : public ::testing::Test {
protected:
    Engine engine;
    // Members initialise in declaration order: the object needs the engine, and the host needs the
    // object.
    SceneObject& obj = engine.createObject("host");
    RoutineHost& host = obj.addComponent<RoutineHost>();
    std::vector<std::string> log;
};

Routine waitThenMark(std::vector<std::string>& log, float seconds) {
    log.push_back("begin");
    co_await waitSeconds(seconds);
    log.push_back("after");
}

TEST_F(Routines, RunsToFirstWaitAtOnceAndZeroSecondsStillWaitsAFrame) {
    host.startRoutine(waitThenMark(log, 0.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    engine.step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "after"}));
}

TEST_F(Routines, GameTimeWaitHaltsAtTimeScaleZeroAndResumes) {
    host.startRoutine(waitThenMark(log, 0.1f));
    engine.step(0.05f);
    engine.time().timeScale = 0;
    // Half the 0.1 s wait has passed; these 50 frozen steps add nothing, and one more 0.05 s step
    // completes it.
    for (int i = 0; i < 50; ++i) engine.step(0.05f);
    EXPECT_EQ(log.size(), 1u);
    engine.time().timeScale = 1;
    engine.step(0.05f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Routines, StoppedAtItsWaitByHandleOrDeactivation) {
    RoutineHandle h = host.startRoutine(waitThenMark(log, 0.01f));
    host.stopRoutine(h);
    engine.step(0.02f);
    EXPECT_EQ(log.size(), 1u);

    host.startRoutine(waitThenMark(log, 0.01f));
    // Off and on again within one frame is enough: reactivation does not revive a stopped routine.
    obj.setActive(false);
    obj.setActive(true);
    engine.step(0.02f);
    EXPECT_EQ(log.size(), 2u);  // a second "begin", no "after"
    EXPECT_EQ(engine.routineCount(), 0u);
}

Routine frames(std::vector<std::string>& log) {
    co_await nextFrame();
    log.push_back("frame " + std::to_string(Time::frameCount()));
    co_await endOfFrame();
    log.push_back("end " + std::to_string(Time::frameCount()));
    // Asked for at the end of frame 1, this waits for the end of frame 2 rather than resuming at
    // once.
    co_await endOfFrame();
    log.push_back("end " + std::to_string(Time::frameCount()));
}

TEST_F(Routines, FrameAndEndOfFrameWaits) {
    host.startRoutine(frames(log));
    engine.step(0.02f);
    engine.step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "end 1", "end 2"}));
}

Routine inner(std::vector<std::string>& log) {
    log.push_back("inner");
    co_await waitSeconds(0.05f);
    log.push_back("inner done");
}
Routine outer(std::vector<std::string>& log) {
    co_await inner(log);
    log.push_back("outer done");
}

TEST_F(Routines, NestedRoutineResumesItsCaller) {
    host.startRoutine(outer(log));
    // The inner 0.05 s wait spans several 0.02 s steps, and outer continues only once inner has
    // finished.
    for (int i = 0; i < 5; ++i) engine.step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner done", "outer done"}));
}

TEST_F(Routines, DestroyedOwnerStopsItsRoutines) {
    host.startRoutine(waitThenMark(log, 0.01f));
    engine.destroy(&obj);
    engine.step(0.02f);  // the routine could resume this frame, before the destruction
    engine.step(0.02f);
    EXPECT_LE(log.size(), 2u);
    EXPECT_EQ(engine.routineCount(), 0u);
}

}  // namespace
}  // namespace ot
