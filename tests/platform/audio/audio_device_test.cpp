#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "../../support/alloc_counter.h"

namespace ot {
namespace {

AudioClip makeClip(const char* name, float seconds, int rate = 22050) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = rate;
    clip.samples.resize(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<int16_t>(8000.0 * std::sin(0.05 * static_cast<double>(i)));
    return clip;
}

// The same clip held packed, as the game holds its music.
AudioClip makePackedClip(const char* name, float seconds) {
    AudioClip clip = makeClip(name, seconds);
    clip.packed = PackedPcm::pack(clip.samples);
    clip.samples = std::vector<int16_t>();
    return clip;
}

// A feed that serves plain samples and notes whether a reader asked it to wait.
class VectorFeed final : public ClipFeed {
  public:
    explicit VectorFeed(std::vector<int16_t> samples) : samples_(std::move(samples)) {}
    void read(size_t first, size_t count, int16_t* out, bool wait) const override {
        if (wait) waited = true;
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(first), count, out);
    }
    size_t bytesHeld() const override { return samples_.size() * sizeof(int16_t); }
    mutable bool waited = false;

  private:
    std::vector<int16_t> samples_;
};

// The same clip made as it plays, as the game makes its music.
AudioClip makeFedClip(const char* name, float seconds) {
    AudioClip clip = makeClip(name, seconds);
    clip.silentLength = clip.samples.size();
    clip.feed = std::make_shared<VectorFeed>(std::move(clip.samples));
    clip.samples = std::vector<int16_t>();
    return clip;
}

VoiceState voice(uint64_t id, const AudioClip* clip, float position = 0.0f) {
    VoiceState v;
    v.id = id;
    v.clip = clip;
    v.playing = true;
    v.loop = true;
    v.volume = 0.8f;
    v.pitch = 1.2f;
    v.position = position;
    return v;
}

class AudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The suite runs with the null output; running the binary by hand should too.
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(device.open());
    }
    AudioDevice device;
    AudioClip loopClip = makeClip("loop", 2.0f);
    AudioClip shortClip = makeClip("short", 0.5f);
};

TEST_F(AudioDeviceTest, VoicePlaysWithItsSettingsAndStopsWhenItLeaves) {
    std::vector<VoiceState> voices{voice(7, &loopClip)};
    device.sync(voices);
    ChannelInfo info;
    ASSERT_TRUE(device.channel(7, info));
    EXPECT_TRUE(info.playing);
    EXPECT_TRUE(info.looping);
    EXPECT_FLOAT_EQ(info.gain, 0.8f);
    EXPECT_FLOAT_EQ(info.pitch, 1.2f);
    EXPECT_EQ(device.playingSources(), 1);

    device.sync({});
    EXPECT_FALSE(device.channel(7, info));
    EXPECT_EQ(device.voiceCount(), 0);
    EXPECT_EQ(device.playingSources(), 0) << "a voice that left must stop its source";

    // The freed source is reused, not a new one made.
    voices[0].id = 8;
    device.sync(voices);
    EXPECT_EQ(device.sourcesCreated(), 1);
}

TEST_F(AudioDeviceTest, ChurningVoicesDoNotLeakSourcesOrBuffers) {
    std::vector<VoiceState> voices;
    for (uint64_t frame = 0; frame < 1000; ++frame) {
        voices.clear();
        // 32 voices a frame; each frame one leaves and a new one arrives.
        for (uint64_t k = 0; k < 32; ++k)
            voices.push_back(voice(frame + k, (k % 2) ? &loopClip : &shortClip));
        device.sync(voices);
    }
    EXPECT_EQ(device.voiceCount(), 32);
    EXPECT_LE(device.sourcesCreated(), 33);
    EXPECT_EQ(device.buffersCreated(), 2);
    device.sync({});
    EXPECT_EQ(device.playingSources(), 0);
}

TEST_F(AudioDeviceTest, SteadyStateSyncAllocatesNothing) {
    std::vector<VoiceState> voices;
    for (uint64_t k = 0; k < 32; ++k) voices.push_back(voice(k + 1, &loopClip));
    device.sync(voices);  // first frame makes sources and uploads the clip
    test::AllocationCounter counter;
    for (int frame = 0; frame < 100; ++frame) {
        for (VoiceState& v : voices) {
            v.position += 1.0f / 60.0f;
            v.worldPosition.z += 0.5f;
        }
        device.sync(voices);
    }
    EXPECT_EQ(counter.count(), 0);
}

TEST_F(AudioDeviceTest, SpatialBlendPlacesTheSoundBetweenEarAndWorld) {
    struct Case {
        float blend;
        glm::vec3 world;
        bool headRelative;
        glm::vec3 expected;  // OpenAL coordinates: z negated
    };
    const Case cases[] = {
        {0.0f, {5, 1, 30}, true, {0, 0, 0}},
        {1.0f, {5, 1, 30}, false, {5, 1, -30}},
        {0.5f, {4, 2, 30}, false, {2, 1, -20}},  // halfway from the ear at z = 10
        {2.0f, {1, 0, 20}, false, {1, 0, -20}},  // clamped to fully positional
    };
    device.setListener({0, 0, 10}, {0, 0, 1}, {0, 1, 0});
    for (const Case& c : cases) {
        VoiceState v = voice(1, &loopClip);
        v.spatialBlend = c.blend;
        v.worldPosition = c.world;
        device.sync({&v, 1});
        ChannelInfo info;
        ASSERT_TRUE(device.channel(1, info));
        EXPECT_EQ(info.headRelative, c.headRelative) << "blend " << c.blend;
        if (c.headRelative) continue;
        EXPECT_NEAR(info.alPosition.x, c.expected.x, 1e-4) << "blend " << c.blend;
        EXPECT_NEAR(info.alPosition.y, c.expected.y, 1e-4) << "blend " << c.blend;
        EXPECT_NEAR(info.alPosition.z, c.expected.z, 1e-4) << "blend " << c.blend;
    }
}

TEST_F(AudioDeviceTest, PositionIsResyncedOnlyWhenItDrifts) {
    VoiceState v = voice(1, &loopClip, 0.5f);
    v.pitch = 1.0f;
    device.sync({&v, 1});
    ChannelInfo info;
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_NEAR(info.offset, 0.5f, 0.06f);

    // A jump of a second is a seek.
    v.position = 1.5f;
    device.sync({&v, 1});
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_NEAR(info.offset, 1.5f, 0.06f);

    // Pause the voice so the source stands still, then nudge the game's position by less
    // than the tolerance: the source stays where it is.
    v.paused = true;
    device.sync({&v, 1});
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_TRUE(info.paused);
    const float held = info.offset;
    v.position = held + 0.05f;
    device.sync({&v, 1});
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_FLOAT_EQ(info.offset, held);
    v.position = held + 0.3f;
    device.sync({&v, 1});
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_NEAR(info.offset, held + 0.3f, 1e-3);

    // A looping voice near the end is close to the start: no seek across the wrap.
    v.position = 2.0f + held + 0.3f + 0.05f;  // one loop later, within tolerance
    device.sync({&v, 1});
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_NEAR(info.offset, held + 0.3f, 1e-3);

    v.paused = false;
    device.sync({&v, 1});
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_TRUE(info.playing);
}

TEST_F(AudioDeviceTest, StoppedOrFinishedVoicesAreSilentButKept) {
    VoiceState v = voice(1, &shortClip);
    v.loop = false;
    device.sync({&v, 1});
    EXPECT_EQ(device.playingSources(), 1);

    v.position = 0.6f;  // past the end of a 0.5 s clip
    device.sync({&v, 1});
    EXPECT_EQ(device.playingSources(), 0);

    v.position = 0.1f;
    device.sync({&v, 1});
    EXPECT_EQ(device.playingSources(), 1);
    v.playing = false;
    device.sync({&v, 1});
    EXPECT_EQ(device.playingSources(), 0);
    EXPECT_EQ(device.voiceCount(), 1);

    v.playing = true;
    v.clip = nullptr;
    device.sync({&v, 1});
    EXPECT_EQ(device.playingSources(), 0);
}

TEST_F(AudioDeviceTest, ChangingTheClipRebindsTheSource) {
    VoiceState v = voice(1, &shortClip);
    device.sync({&v, 1});
    v.clip = &loopClip;
    v.position = 1.5f;  // only the 2 s clip reaches this far
    device.sync({&v, 1});
    ChannelInfo info;
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_TRUE(info.playing);
    EXPECT_NEAR(info.offset, 1.5f, 0.06f);
    EXPECT_EQ(device.buffersCreated(), 2);
}

TEST_F(AudioDeviceTest, OneShotsAreCappedAndReuseTheirSources) {
    for (int i = 0; i < 3 * AudioDevice::kMaxOneShots; ++i)
        device.playOneShot(&loopClip, 0.7f, 1.0f, {0, 0, 5}, 1.0f);
    EXPECT_EQ(device.oneShotCount(), AudioDevice::kMaxOneShots);
    EXPECT_EQ(device.sourcesCreated(), AudioDevice::kMaxOneShots);
    device.playOneShot(nullptr, 1.0f, 1.0f, {}, 0.0f);  // no clip: nothing happens
    EXPECT_EQ(device.sourcesCreated(), AudioDevice::kMaxOneShots);
}

TEST_F(AudioDeviceTest, FocusPauseFreezesPlayback) {
    VoiceState v = voice(1, &loopClip);
    v.pitch = 1.0f;
    device.setPaused(true);
    device.sync({&v, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ChannelInfo info;
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_LT(info.offset, 0.05f) << "nothing may advance while the game is out of focus";
    device.setPaused(false);
    EXPECT_FALSE(device.paused());
    device.sync({&v, 1});
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_TRUE(info.playing);
}

// Music-length clips stream through a short queue instead of one whole buffer.
// Long clips stream, plain, packed or fed; a feed is never asked to wait.
enum class LongForm { Plain, Packed, Fed };
class AudioDeviceStreamTest : public AudioDeviceTest,
                              public ::testing::WithParamInterface<LongForm> {
  protected:
    AudioClip longClip(float seconds) const {
        switch (GetParam()) {
        case LongForm::Packed:
            return makePackedClip("music", seconds);
        case LongForm::Fed:
            return makeFedClip("music", seconds);
        default:
            return makeClip("music", seconds);
        }
    }
    static bool waited(const AudioClip& clip) {
        const auto* feed = dynamic_cast<const VectorFeed*>(clip.feed.get());
        return feed && feed->waited;
    }
};
INSTANTIATE_TEST_SUITE_P(EveryForm, AudioDeviceStreamTest,
                         ::testing::Values(LongForm::Plain, LongForm::Packed, LongForm::Fed));

TEST_P(AudioDeviceStreamTest, LongClipsStreamSeekAndLoopLikeWholeOnes) {
    const AudioClip music = longClip(20.0f);
    VoiceState v = voice(1, &music, 5.0f);
    v.pitch = 1.0f;
    device.sync({&v, 1});
    ChannelInfo info;
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_TRUE(info.playing);
    EXPECT_TRUE(info.looping);
    EXPECT_NEAR(info.offset, 5.0f, 0.06f);
    EXPECT_EQ(device.buffersCreated(), 0) << "the clip must not be copied whole";

    // Seeks, both ways, including into the last chunk.
    for (float to : {12.0f, 2.0f, 19.95f}) {
        v.position = to;
        device.sync({&v, 1});
        ASSERT_TRUE(device.channel(1, info));
        EXPECT_NEAR(info.offset, to, 0.06f) << "seek to " << to;
    }

    // Played across its end, a looping stream carries on from the start; the game's clock
    // runs on past the length and is within the tolerance all along.
    v.position = 19.8f;
    device.sync({&v, 1});
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 30; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        v.position =
            19.8f + std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
        device.sync({&v, 1});
    }
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_TRUE(info.playing);
    EXPECT_NEAR(info.offset, std::fmod(v.position, 20.0f), AudioDevice::kResyncSeconds + 0.03f);
    EXPECT_LT(info.offset, 1.0f) << "it must have wrapped to the start";

    // A one-time stream near its end plays out and stops; a voice that goes frees its queue
    // for the next stream.
    v.loop = false;
    v.position = 19.95f;
    device.sync({&v, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    v.position = 20.1f;
    device.sync({&v, 1});
    EXPECT_EQ(device.playingSources(), 0);
    device.sync({});
    VoiceState next = voice(2, &music, 1.0f);
    device.sync({&next, 1});
    ASSERT_TRUE(device.channel(2, info));
    EXPECT_TRUE(info.playing);
    EXPECT_NEAR(info.offset, 1.0f, 0.06f);
    EXPECT_FALSE(waited(music)) << "the sound output must never wait for a feed";
}

// A stream that ran dry while the game stood still (longer than its queue lasts) picks up
// at the game's position on the next sync.
TEST_P(AudioDeviceStreamTest, StarvedStreamResumesAtTheGamesPosition) {
    const AudioClip music = longClip(20.0f);
    VoiceState v = voice(1, &music, 3.0f);
    v.pitch = 4.0f;  // drains the one-second queue in a quarter of a second
    device.sync({&v, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    v.pitch = 1.0f;
    v.position = 9.0f;
    device.sync({&v, 1});
    ChannelInfo info;
    ASSERT_TRUE(device.channel(1, info));
    EXPECT_TRUE(info.playing);
    EXPECT_NEAR(info.offset, 9.0f, 0.06f);
}

TEST(AudioDeviceClosed, EveryCallIsHarmless) {
    AudioDevice device;
    AudioClip clip = makeClip("c", 0.1f);
    VoiceState v = voice(1, &clip);
    device.sync({&v, 1});
    device.playOneShot(&clip, 1, 1, {}, 0);
    device.setListener({}, {0, 0, 1}, {0, 1, 0});
    device.setPaused(true);
    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.voiceCount(), 0);

    setenv("ALSOFT_DRIVERS", "null", 0);
    ASSERT_TRUE(device.open());
    device.sync({&v, 1});
    device.close();
    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.sourcesCreated(), 0);
}

}  // namespace
}  // namespace ot
