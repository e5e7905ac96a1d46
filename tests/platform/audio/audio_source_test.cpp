// Audio sources as the game sees them: positions over frames, clip ends, loops, the
// unscaled clock, disabling, one-shots, and the mirror to the sound device.
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../../support/alloc_counter.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

// A silent clip of `seconds` (1000 samples a second keeps lengths exact).
AudioClipPtr makeSharedClip(const char* name, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = 1000;
    clip->samples.assign(static_cast<size_t>(seconds * 1000), 0);
    return clip;
}

// The tests step an Engine by hand and look at the sources directly, or at the voice list that
// AudioSystem builds from them for a sound device. Only one test attaches a device, so elsewhere
// positions depend on the step lengths alone and not on real time.
class AudioSourceTest : public ::testing::Test {
  protected:
    // The source belongs to the new scene object, so the reference is good only until that object
    // is destroyed.
    AudioSource& addSource(AudioClipPtr clip, bool loop = false, const char* name = "speaker") {
        SceneObject& o = engine.createObject(name);
        auto& s = o.addComponent<AudioSource>();
        s.clip = std::move(clip);
        s.loop = loop;
        return s;
    }
    // The default step of 0.25 s is exact in binary, so sums such as 0.5 and 0.75 carry no
    // rounding error.
    void frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }

    Engine engine;
    // The audio system is built on the engine, so it must be declared after it. Members are
    // destroyed in reverse, which also lets the engine outlive it.
    AudioSystem audio{engine};
    AudioClipPtr second = makeSharedClip("second", 1.0f);
};

TEST_F(AudioSourceTest, PlayPauseResumeAndStopMoveThePositionAsExpected) {
    AudioSource& s = addSource(makeSharedClip("long", 4.0f));
    s.play();
    frames(2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.5f);

    s.pause();
    frames(2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    EXPECT_FLOAT_EQ(s.time(), 0.5f);

    s.play();  // resumes a paused source where it was
    frames(1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.75f);

    // Pausing and resuming between two frames costs no time: 0.75 plus one step is 1.0.
    s.pause();
    s.unPause();
    frames(1);
    EXPECT_FLOAT_EQ(s.time(), 1.0f);

    s.play();  // a playing source starts over
    // The rewind shows at once, before another frame has run.
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    frames(1);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(s.isPaused());
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
}

TEST_F(AudioSourceTest, ClipEndStopsOrWrapsAtThePitchesRate) {
    struct Case {
        bool loop;
        float pitch;
        int frames;  // of 0.25 s, on a 1 s clip
        bool playing;
        float time;
    } cases[] = {
        {false, 1.0f, 3, true, 0.75f},  // not yet at the end
        {false, 1.0f, 4, false, 0.0f},  // exactly at the end: stopped and rewound
        {false, 2.0f, 2, false, 0.0f},  // twice as fast, ends in half the time
        {false, 0.5f, 4, true, 0.5f},  {true, 1.0f, 5, true, 0.25f},  // wraps
        {true, 2.0f, 3, true, 0.5f},
    };
    // The expected time is frames * 0.25 * pitch, less the clip length when a loop wraps. Five
    // frames at pitch 1 give 1.25 and wrap to 0.25, three at pitch 2 give 1.5 and wrap to 0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "loop " << c.loop << " pitch " << c.pitch << " frames " << c.frames);
        AudioSource& s = addSource(second, c.loop);
        s.pitch = c.pitch;
        s.play();
        frames(c.frames);
        EXPECT_EQ(s.isPlaying(), c.playing);
        EXPECT_NEAR(s.time(), c.time, 1e-5);
        // The object goes at once, so no source from an earlier case is stepped along with the
        // next one.
        engine.destroyImmediate(&s.sceneObject());
    }
}

TEST_F(AudioSourceTest, SoundsKeepGoingAtTimeScaleZero) {
    AudioSource& s = addSource(second);
    s.play();
    // Scaled time stands still from here on, yet the source moves by the full step: 0.5 after two
    // frames, and the end of the 1 s clip after four.
    engine.time().timeScale = 0;
    frames(2);
    EXPECT_FLOAT_EQ(s.time(), 0.5f);
    frames(2);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, DisablingOrDeactivatingStopsAndPlayOnAwakeComesBackOnEnable) {
    AudioSource& s = addSource(makeSharedClip("long", 4.0f));
    s.play();
    frames(1);
    // Disabling works without waiting for a frame and rewinds, as stop() does and pause() does
    // not.
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    s.play();  // a disabled source does not play
    frames(1);
    EXPECT_FALSE(s.isPlaying());
    s.setEnabled(true);
    EXPECT_FALSE(s.isPlaying());  // nor does enabling replay it without playOnAwake

    s.play();
    s.sceneObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());

    // The flag is set while the object is inactive, so it is the activation below that starts the
    // clip, from its beginning.
    s.playOnAwake = true;
    s.sceneObject().setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeSetByATemplatePlaysAtCreation) {
    // The flag is set only after addComponent has returned, so the start cannot be decided there.
    // No frame is stepped before the check either, so the source must be playing by the time
    // instantiate returns.
    engine.registerTemplate("siren", [&](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("siren");
        auto& s = o.addComponent<AudioSource>();
        s.clip = second;
        s.playOnAwake = true;
        return o;
    });
    SceneObject* o = engine.instantiate("siren", vec3::zero, identityQuat());
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->getComponent<AudioSource>()->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsEndOnTheirOwnAndFollowTheSource) {
    AudioSource& s = addSource(makeSharedClip("long", 4.0f));
    AudioClipPtr click = makeSharedClip("click", 0.5f);
    s.volume = 0.8f;
    s.playOneShot(click, 0.5f);
    s.playOneShot(second);
    EXPECT_FALSE(s.isPlaying());  // one-shots are not the source's own clip
    engine.step(0.25f);
    ASSERT_EQ(audio.voices().size(), 2u);  // both heard this frame, from their start
    EXPECT_FLOAT_EQ(audio.voices()[0].position, 0.0f);
    // The source's volume and the one-shot's own are multiplied: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(audio.voices()[0].volume, 0.4f);
    // The device looks voices up by id, so two one-shots of the same source need different ones.
    EXPECT_NE(audio.voices()[0].id, audio.voices()[1].id);
    frames(1);
    EXPECT_EQ(s.oneShots().size(), 1u);  // the click is over

    s.play();
    s.pause();  // the one-shot waits with its source
    frames(4);
    ASSERT_EQ(s.oneShots().size(), 1u);
    // After two frames this one-shot stood at 0.5. Had it run on through the four paused frames,
    // it would have passed its 1 s end and be gone.
    EXPECT_FLOAT_EQ(s.oneShots()[0].time, 0.5f);
    s.stop();
    EXPECT_TRUE(s.oneShots().empty());

    s.setEnabled(false);
    s.playOneShot(click);
    EXPECT_TRUE(s.oneShots().empty());
}

TEST_F(AudioSourceTest, EachEngineListsItsOwnLiveSources) {
    AudioSource& a = addSource(second, false, "a");
    AudioSource& b = addSource(second, false, "b");
    EXPECT_EQ(AudioSource::all(), (std::vector<AudioSource*>{&a, &b}));
    // destroy() is followed by a step before the list is read, unlike destroyImmediate(), which
    // needs none.
    engine.destroy(&a.sceneObject());
    engine.step(0.1f);
    EXPECT_EQ(AudioSource::allOf(engine), (std::vector<AudioSource*>{&b}));
    {
        Engine other;
        SceneObject& o = other.createObject("c");
        auto& c = o.addComponent<AudioSource>();
        // While the second engine lives, all() lists its source and not b, so code that works with
        // a given engine has to ask allOf().
        EXPECT_EQ(AudioSource::all(), (std::vector<AudioSource*>{&c}));
        EXPECT_EQ(AudioSource::allOf(engine).size(), 1u);
    }
    EXPECT_EQ(AudioSource::allOf(engine).size(), 1u);
}

TEST_F(AudioSourceTest, VoicesCarryTheStateOfPlayingAndPausedSources) {
    AudioSource& s = addSource(second, true);
    s.pitch = 1.5f;
    s.spatialBlend = 0.43f;
    s.sceneObject().transform().setPosition({1, 2, 3});
    addSource(second);  // silent: no voice
    s.play();
    engine.step(0.2f);
    ASSERT_EQ(audio.voices().size(), 1u);
    // This reference points into the system's list, which later steps change, so the checks after
    // the next step call voices() again.
    const VoiceState& v = audio.voices()[0];
    EXPECT_EQ(v.id, s.voiceId());
    EXPECT_EQ(v.clip, second.get());
    EXPECT_TRUE(v.playing && v.loop && !v.paused);
    EXPECT_FLOAT_EQ(v.pitch, 1.5f);
    EXPECT_FLOAT_EQ(v.spatialBlend, 0.43f);
    EXPECT_EQ(v.worldPosition, Vec3(1, 2, 3));
    s.pause();
    engine.step(0.2f);
    ASSERT_EQ(audio.voices().size(), 1u);
    EXPECT_TRUE(audio.voices()[0].paused);
    // The one playing step of 0.2 s at pitch 1.5 gives 0.3, and the paused step adds nothing. The
    // voice stays listed while paused, until stop() takes it out.
    EXPECT_FLOAT_EQ(audio.voices()[0].position, 0.3f);
    s.stop();
    engine.step(0.2f);
    EXPECT_TRUE(audio.voices().empty());
}

TEST_F(AudioSourceTest, TheDeviceFollowsTheSources) {
    // OpenAL picks its driver when the device is opened, so this comes first. The final 0 leaves a
    // value that is already set in the environment alone.
    setenv("ALSOFT_DRIVERS", "null", 0);
    AudioDevice device;
    ASSERT_TRUE(device.open());
    audio.attachDevice(&device);
    engine.createObject("ear").addComponent<AudioListener>();

    AudioSource& s = addSource(makeSharedClip("long", 4.0f), true);
    s.pitch = 1.25f;
    s.play();
    engine.step(0.1f);
    ChannelInfo info;
    ASSERT_TRUE(device.channel(s.voiceId(), info));
    EXPECT_TRUE(info.playing);
    EXPECT_TRUE(info.looping);
    EXPECT_FLOAT_EQ(info.pitch, 1.25f);
    s.pause();
    engine.step(0.1f);
    ASSERT_TRUE(device.channel(s.voiceId(), info));
    EXPECT_TRUE(info.paused);
    s.setEnabled(false);
    engine.step(0.1f);
    // A paused source keeps its channel, a disabled one loses it at the next step.
    EXPECT_FALSE(device.channel(s.voiceId(), info));

    // Steady play allocates nothing per frame, device included.
    s.setEnabled(true);
    s.play();
    // The clip is far longer than the frames below, so no one-shot ends while allocations are
    // counted.
    s.playOneShot(makeSharedClip("tick", 60.0f));
    addSource(second, true, "second").play();
    // These frames come before the counter so that the new voices are set up on the device outside
    // the count.
    frames(3, 1.0f / 60);
    test::AllocationCounter counter;
    // 120 frames of 1/60 s make 2 s, so the looping 1 s clip also wraps while counting.
    frames(120, 1.0f / 60);
    EXPECT_EQ(counter.count(), 0);
    // The device is a local and is destroyed before the fixture's audio system, which must not
    // keep a pointer to it.
    audio.attachDevice(nullptr);
}

}  // namespace
}  // namespace ot
