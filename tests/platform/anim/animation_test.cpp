// Keyframe animation: the clip player's wrap modes, speeds and cross-fades, and the state
// machine's transitions, checked through the poses they write.
#include "platform/anim/animation.h"

#include <gtest/gtest.h>

#include <memory>

#include "../../support/alloc_counter.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

// A clip of `length` seconds moving `path` through position keys (and rotation keys).
AnimationClipPtr makeClip(std::string name, float length, std::vector<Keyframe> position,
                          std::vector<Keyframe> rotation = {}, std::string path = "Grip",
                          WrapMode wrap = WrapMode::Once) {
    // Builds a clip with a single track. A track left without position or rotation keys leaves
    // that part of its target alone.
    auto clip = std::make_shared<AnimationClipData>();
    clip->name = std::move(name);
    clip->length = length;
    clip->wrapMode = wrap;
    clip->tracks.push_back(
        AnimationTrack{std::move(path), std::move(position), std::move(rotation)});
    return clip;
}

// x runs from 0 to 1 over a 1 s clip, so the pose shows the sampled time.
AnimationClipPtr ramp(std::string name = "Ramp") {
    return makeClip(std::move(name), 1.0f, {{0, {0, 0, 0}}, {1, {1, 0, 0}}});
}

// Yaw of a rotation about y, in degrees.
float yawOf(const Transform& t) {
    // The angle comes back signed around zero, so a small negative turn does not read as nearly
    // 360.
    return deltaAngle(0.0f, t.localEulerAngles().y);
}

// Steps a real engine and reads the resulting transforms, so each test covers the player together
// with the frame loop that drives it.
class AnimTest : public ::testing::Test {
  protected:
    // An animated object "Hands" with a child "Grip".
    Animation& makePlayer() {
        // Each call overwrites both pointers, so a test that calls this again must destroy the old
        // hands first.
        hands = &engine.createObject("Hands");
        grip = &engine.createObject("Grip", &hands->transform());
        return hands->addComponent<Animation>();
    }
    // The default step of 0.25 s is exact in binary, so four frames add up to exactly the 1 s
    // length of a ramp.
    void frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    float gripX() const { return grip->transform().localPosition().x; }

    Engine engine;
    SceneObject* hands = nullptr;
    SceneObject* grip = nullptr;
};

TEST_F(AnimTest, WrapModesAndSpeedsPlaceTheClipTime) {
    // The expected x is the elapsed time folded by the wrap mode. Looping for 5 frames is 1.25 s,
    // which lands on 0.25; backwards it is -1.25, which lands on 0.75. Ping-pong for 6 frames is
    // 1.5 s, half way back at 0.5. Clamping keeps playing at the end, while Once stops there.
    struct Case {
        WrapMode wrap;
        float speed;
        int frames;  // of 0.25 s
        float x;     // sampled clip time
        bool playing;
    } cases[] = {
        {WrapMode::Once, 1, 3, 0.75f, true},
        {WrapMode::Once, 1, 4, 1.0f, false},  // stops on its end frame
        {WrapMode::Once, 1, 6, 1.0f, false},
        {WrapMode::Loop, 1, 5, 0.25f, true},
        {WrapMode::PingPong, 1, 6, 0.5f, true},  // there and half way back
        {WrapMode::ClampForever, 1, 8, 1.0f, true},
        {WrapMode::ClampForever, 2, 1, 0.5f, true},
        {WrapMode::Once, -1, 1, 0.75f, true},  // backwards from the end
        {WrapMode::Once, -1, 4, 0.0f, false},
        {WrapMode::Loop, -1, 5, 0.75f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << static_cast<int>(c.wrap) << " speed "
                                        << c.speed << " frames " << c.frames);
        Animation& anim = makePlayer();
        anim.addClip(ramp());
        AnimationState* s = anim.state("Ramp");
        ASSERT_NE(s, nullptr);
        // Wrap mode and speed are set on the player's state, not on the clip, and before play,
        // since a negative speed decides that playback starts from the end.
        s->wrapMode = c.wrap;
        s->speed = c.speed;
        EXPECT_TRUE(anim.play("Ramp"));
        frames(c.frames);
        EXPECT_NEAR(gripX(), c.x, 1e-5);
        EXPECT_EQ(anim.isPlaying("Ramp"), c.playing);
        // Removes the old pair at once, so the next case starts with fresh objects and no leftover
        // pose or clip.
        engine.destroyImmediate(hands);
    }
}

TEST_F(AnimTest, HeldClipTurnsBackAtOnceAndRewindsOnlyWhenStopped) {
    // The throttle grip: held open, rolled back at double speed, then opened again.
    Animation& anim = makePlayer();
    anim.addClip(ramp("Throttle"));
    AnimationState& s = *anim.state("Throttle");
    s.wrapMode = WrapMode::ClampForever;
    anim.crossFade("Throttle");
    // 3 s over a 1 s clip. The extra 2 s must not be saved up, or the grip would stay open for a
    // while after turning back.
    frames(12);  // held long past its end
    EXPECT_FLOAT_EQ(gripX(), 1.0f);
    EXPECT_TRUE(anim.isPlaying("Throttle"));

    // One frame at speed -2 moves the clip back by 0.5 s, from the held end at 1 to 0.5.
    s.speed = -2;
    anim.crossFade("Throttle");  // already playing: goes on from where it is
    frames(1);
    EXPECT_FLOAT_EQ(gripX(), 0.5f);
    // Three more frames would move back 1.5 s, but the time is held at 0.
    frames(3);
    EXPECT_FLOAT_EQ(gripX(), 0.0f);  // held at the start, still playing
    EXPECT_TRUE(anim.isPlaying("Throttle"));

    // From the held start, four frames at normal speed reach the end, where Once stops the clip.
    s.wrapMode = WrapMode::Once;
    s.speed = 1;
    anim.crossFade("Throttle");
    frames(4);
    EXPECT_FLOAT_EQ(gripX(), 1.0f);
    EXPECT_FALSE(anim.isPlaying("Throttle"));

    // After 0.25 s of a 0.5 s fade the weight is 0.5. The restarted clip gives 0.25 and the held
    // pose gives 1, so the blend is 0.625.
    anim.crossFade("Throttle", 0.5f);  // stopped: starts over, from the end frame it holds
    frames(1);
    EXPECT_FLOAT_EQ(anim.state("Throttle")->time, 0.25f);
    EXPECT_FLOAT_EQ(gripX(), 0.5f * 0.25f + 0.5f * 1.0f);
}

TEST_F(AnimTest, CrossFadeBlendsTheOutgoingAndIncomingPoses) {
    Animation& anim = makePlayer();
    // A single key holds one constant pose, so any change in the result comes from the fade
    // weights alone.
    anim.addClip(makeClip("Rest", 1, {{0, {0, 0, 0}}}, {{0, {0, 0, 0}}}, "Grip", WrapMode::Loop));
    anim.addClip(makeClip("Open", 1, {{0, {8, 0, 0}}}, {{0, {0, 90, 0}}}, "Grip", WrapMode::Loop));
    anim.play("Rest");
    frames(1);
    // A fade of 1 s moves the weight by 0.25 a frame: x is 8 * 0.25 = 2 after one frame and 4
    // after two, when the yaw is half of 90.
    anim.crossFade("Open", 1.0f);
    frames(1);
    EXPECT_NEAR(gripX(), 2.0f, 1e-4);  // weights 0.75 and 0.25
    frames(1);
    EXPECT_NEAR(gripX(), 4.0f, 1e-4);
    EXPECT_NEAR(yawOf(grip->transform()), 45.0f, 1e-2);
    EXPECT_TRUE(anim.isPlaying("Rest"));  // still fading out
    // The fourth frame completes the fade, and only then does the outgoing clip stop.
    frames(2);
    EXPECT_NEAR(gripX(), 8.0f, 1e-4);
    EXPECT_FALSE(anim.isPlaying("Rest"));
    EXPECT_FLOAT_EQ(anim.state("Open")->weight, 1.0f);
}

TEST_F(AnimTest, FadeFromNothingStartsFromWhereTheTargetIs) {
    Animation& anim = makePlayer();
    // A pose that no clip wrote, so the test can see it being used as the start of the fade.
    grip->transform().setLocalPosition({0, 2, 0});
    anim.addClip(makeClip("Open", 1, {{0, {8, 0, 0}}}, {}, "Grip", WrapMode::Loop));
    anim.crossFade("Open", 1.0f);
    frames(1);  // weight 0.25 of the clip, the rest from the current pose
    // x is 0.25 * 8 = 2, and y keeps 0.75 of the starting 2, which is 1.5.
    EXPECT_NEAR(grip->transform().localPosition().x, 2.0f, 1e-4);
    EXPECT_NEAR(grip->transform().localPosition().y, 1.5f, 1e-4);
    frames(3);
    EXPECT_NEAR(grip->transform().localPosition().x, 8.0f, 1e-4);
    EXPECT_NEAR(grip->transform().localPosition().y, 0.0f, 1e-4);
}

TEST_F(AnimTest, TracksReachTheirTargetsByPathAndMissingOnesAreSkipped) {
    Animation& anim = makePlayer();
    SceneObject& finger = engine.createObject("Finger", &grip->transform());
    auto clip = std::make_shared<AnimationClipData>();
    clip->name = "Wave";
    clip->length = 1;
    // Paths are relative to the object that holds the player. The empty path is that object
    // itself, and a slash steps down to a child.
    clip->tracks = {
        {"", {{0, {0, 5, 0}}}, {}},
        {"Grip/Finger", {}, {{0, {0, 30, 0}}}},
        {"Grip/Thumb", {{0, {1, 1, 1}}}, {}},  // not in this hand
    };
    anim.addClip(clip);
    anim.play("Wave");
    frames(1);
    EXPECT_FLOAT_EQ(hands->transform().localPosition().y, 5.0f);
    EXPECT_NEAR(yawOf(finger.transform()), 30.0f, 1e-3);
    // Grip is only passed through on the way to its finger. It must not take the missing thumb's
    // position either.
    EXPECT_EQ(grip->transform().localPosition(), Vec3(0, 0, 0));
}

TEST_F(AnimTest, PlayersHaltAtTimeScaleZero) {
    Animation& anim = makePlayer();
    anim.addClip(ramp());
    anim.play("Ramp");
    // Both components drive the same grip with equal ramps from the same frame, so they agree on
    // its x.
    auto& machine = hands->addComponent<Animator>();
    machine.states = {{"Only", ramp(), 1, false, {}}};
    frames(1);
    // The engine still steps, but scaled time stands still, so both clocks keep the 0.25 s of the
    // one frame before.
    engine.time().timeScale = 0;
    frames(4);
    EXPECT_FLOAT_EQ(gripX(), 0.25f);
    EXPECT_FLOAT_EQ(machine.currentStateTime(), 0.25f);
}

// The wheelie's machine: the start clip leads to the held pose by its end, a parameter
// brings the front down.
class AnimatorTest : public AnimTest {
  protected:
    void SetUp() override {
        body = &engine.createObject("Body");
        machine = &body->addComponent<Animator>();
        // Makes a clip with rotation keys only and an empty path, so it turns the body itself from
        // one pitch to another over its length.
        auto pitch = [](const char* name, float length, float from, float to) {
            return makeClip(name, length, {}, {{0, {from, 0, 0}}, {length, {to, 0, 0}}}, "");
        };
        // A state lists its name, clip, speed, whether it loops, and its transitions. A transition
        // lists the target state, a parameter and the value it must have; an empty parameter means
        // the end of the clip. The first state is the entry.
        machine->states = {
            {"Wheelie__Start", pitch("start", 0.5f, 0, -10), 1, false, {{"Wheelie__On", "", true}}},
            {"Wheelie__On", pitch("on", 1.0f, -10, -10), 1, true, {{"Wheelie__Off", "Down", true}}},
            {"Wheelie__Off",
             pitch("off", 0.5f, -10, 0),
             1,
             false,
             {{"Wheelie__Start", "Down", false}}},
        };
    }
    float pitchOf() const { return deltaAngle(0.0f, body->transform().localEulerAngles().x); }

    SceneObject* body = nullptr;
    Animator* machine = nullptr;
};

TEST_F(AnimatorTest, StartLeadsToOnByItsEndAndAParameterLeadsToOff) {
    EXPECT_EQ(machine->currentStateName(), "Wheelie__Start");  // the entry state
    // 0.25 s is half of the 0.5 s start clip, so the pitch is half way to -10.
    frames(1);
    EXPECT_EQ(machine->currentStateName(), "Wheelie__Start");
    EXPECT_NEAR(pitchOf(), -5.0f, 1e-3);
    frames(1);  // the start clip ends
    EXPECT_EQ(machine->currentStateName(), "Wheelie__On");
    EXPECT_NEAR(pitchOf(), -10.0f, 1e-3);
    // Two full rounds of the 1 s clip. Its only transition waits for the parameter, so reaching
    // the end does not leave the state.
    frames(8);  // a looping state stays
    EXPECT_EQ(machine->currentStateName(), "Wheelie__On");

    machine->setBool("Down", true);
    EXPECT_TRUE(machine->getBool("Down"));
    // Setting the parameter takes effect in the next step. That step enters the new state at time
    // 0, so the pitch is still -10.
    frames(1);
    EXPECT_EQ(machine->currentStateName(), "Wheelie__Off");
    EXPECT_NEAR(pitchOf(), -10.0f, 1e-3);  // entered at its start
    frames(1);
    EXPECT_NEAR(pitchOf(), -5.0f, 1e-3);
    // The way out of this state needs the parameter to be false, and it is still true.
    frames(4);
    EXPECT_EQ(machine->currentStateName(), "Wheelie__Off");  // a clip's end leads nowhere here
    EXPECT_NEAR(pitchOf(), 0.0f, 1e-3);                      // held at its end
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndReportsTheNewStatesLength) {
    // Three frames take the machine into the held pose, so the play below is a real jump and not a
    // restart.
    frames(3);
    machine->states[0].speed = 2;
    machine->play("Wheelie__Start");
    EXPECT_EQ(machine->currentStateName(), "Wheelie__Start");
    // The reported length allows for speed: 0.5 s at speed 2 is 0.25 s.
    EXPECT_FLOAT_EQ(machine->currentStateLength(), 0.25f);
    EXPECT_FLOAT_EQ(machine->currentStateTime(), 0.0f);
    // One frame of 0.25 s uses up the shortened state, so its end transition fires already.
    frames(1);
    EXPECT_EQ(machine->currentStateName(), "Wheelie__On");

    // An unknown name is ignored and the current state goes on.
    machine->play("No such state");
    EXPECT_EQ(machine->currentStateName(), "Wheelie__On");
    machine->play("Wheelie__Off");
    EXPECT_FLOAT_EQ(machine->currentStateLength(), 0.5f);
}

TEST_F(AnimatorTest, DeadParameterFlipsTheCrashPoseAndARevivePutsItBack) {
    SceneObject& crash = engine.createObject("Crash");
    auto& dead = crash.addComponent<Animator>();
    auto pose = [](const char* name, float roll) {
        return makeClip(name, 0.5f, {}, {{0, {0, 0, roll}}}, "");
    };
    // The two states watch the same parameter for opposite values, so it works as a switch: true
    // leads to the fallen pose and false leads back.
    dead.states = {
        {"Riding", pose("riding", 0), 1, true, {{"Fallen", "Dead", true}}},
        {"Fallen", pose("fallen", 90), 1, false, {{"Riding", "Dead", false}}},
    };
    frames(2);
    EXPECT_FALSE(dead.getBool("Dead"));  // unset parameters read false
    dead.setBool("Dead", true);
    frames(1);
    EXPECT_EQ(dead.currentStateName(), "Fallen");
    EXPECT_NEAR(crash.transform().localEulerAngles().z, 90.0f, 1e-3);
    // 5 s is ten times the clip's length, and the fallen pose still holds because only the
    // parameter can end it.
    frames(20);
    EXPECT_EQ(dead.currentStateName(), "Fallen");
    dead.setBool("Dead", false);
    frames(1);
    EXPECT_EQ(dead.currentStateName(), "Riding");
    EXPECT_NEAR(deltaAngle(0.0f, crash.transform().localEulerAngles().z), 0.0f, 1e-3);
}

// Fades, state changes and parameter writes during play must not touch the heap, since they run
// inside the frame loop.
TEST_F(AnimTest, SteadyPlayAllocatesNothing) {
    Animation& anim = makePlayer();
    anim.addClip(ramp("A"));
    anim.addClip(
        makeClip("B", 1, {{0, {2, 0, 0}}, {1, {3, 0, 0}}}, {{0, {0, 0, 0}}, {1, {0, 0, 40}}}));
    anim.state("A")->wrapMode = WrapMode::ClampForever;
    auto& machine = hands->addComponent<Animator>();
    machine.states = {
        {"One", ramp(), 1, false, {{"Two", "", true}}},
        {"Two", ramp(), 1, false, {{"One", "Flip", true}}},
    };
    // The parameter is set once before counting starts, so storing its name for the first time is
    // not part of the measured run.
    machine.setBool("Flip", false);
    anim.play("A");
    // Two frames of warm-up let the player and machine do their first-use work before the counter
    // exists.
    frames(2, 1.0f / 60);
    test::AllocationCounter counter;
    // 300 frames are 5 s. Every 40 frames the player swaps clips with a 0.3 s fade, about 18
    // frames, so each fade ends before the next begins. The flag flips every 50 frames, so the
    // machine changes state in both directions as well.
    for (int i = 0; i < 300; ++i) {
        if (i % 40 == 0) anim.crossFade(i % 80 == 0 ? "B" : "A", 0.3f);
        if (i % 50 == 0) machine.setBool("Flip", i % 100 == 0);
        engine.step(1.0f / 60);
    }
    EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace ot
