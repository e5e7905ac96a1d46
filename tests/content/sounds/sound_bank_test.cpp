#include "content/sounds/sound_bank.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/sounds/wav_file.h"

namespace ot::content {
namespace {

// Both length limits are inclusive. The loops flag picks the edge check: a looping clip must join
// its own start, the others must begin and end near zero.
struct Expected {
    const char* name;
    float minSeconds, maxSeconds;
    bool loops;
};

const Expected kExpected[] = {
    {"engine", 1.0f, 2.0f, true},
    {"gear_shift", 0.2f, 0.6f, false},
    {"horn", 0.3f, 1.0f, true},
    {"crash", 1.2f, 2.0f, false},
    {"collision", 0.15f, 0.5f, false},
    {"countdown_warning", 0.5f, 1.0f, true},
    {"award", 0.3f, 1.0f, false},
    {"click", 0.02f, 0.1f, false},
    {"music_menu", 120.0f, 180.0f, false},
    {"music_race", 480.0f, 720.0f, false},  // a long ride's worth: at least eight minutes
};

// Root mean square over the half-open range from..to; an empty range gives 0 instead of dividing
// by zero. Summing in double keeps long clips from overflowing an integer sum. For 300, -300 the
// sum is 180000, the mean 90000 and the result 300.
double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(SoundBank, EveryClipIsThereWithSaneLevels) {
    // The equal count makes a clip added to the bank without a row in the table fail here.
    ASSERT_EQ(SoundBank::names().size(), std::size(kExpected));
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.name);
        const AudioClipPtr clip = sound(e.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, e.name);
        EXPECT_GE(clip->length(), e.minSeconds);
        EXPECT_LE(clip->length(), e.maxSeconds);
        const std::vector<int16_t> s = clip->pcm();
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        // The sign changes in int, because -32768 turned positive does not fit in int16_t. A peak
        // at -1 dBFS is about 29200, inside the limits below.
        const int peak = std::max(-static_cast<int>(*lo), static_cast<int>(*hi));
        // Normalised to about -1 dBFS: never at full scale, never far below.
        EXPECT_LT(peak, 30000);
        EXPECT_GT(peak, 26000);
        double sum = 0;
        for (int16_t x : s) sum += x;
        EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 100.0) << "DC offset";
        EXPECT_GT(rms(s, 0, s.size()), 1000.0) << "too quiet to be heard in a mix";
        if (!e.loops) {
            // One-shots start and end at silence.
            EXPECT_LT(std::abs(s.front()), 200);
            EXPECT_LT(std::abs(s.back()), 200);
        }
    }
    EXPECT_EQ(sound("no_such_sound"), nullptr);
}

TEST(SoundBank, LoopsJoinWithoutAClick) {
    for (const Expected& e : kExpected) {
        if (!e.loops) continue;
        SCOPED_TRACE(e.name);
        const std::vector<int16_t> s = sound(e.name)->pcm();
        std::vector<int> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99th percentile of the steps inside the clip: of 1000 sorted steps it takes index
        // 990. The seam may be as steep as that but not as the rare extremes, and the floor of 64
        // keeps quiet clips from being judged too strictly.
        const int typical = steps[steps.size() * 99 / 100];
        const int join = std::abs(s.front() - s.back());
        EXPECT_LE(join, std::max(typical, 64)) << "the step from the last sample to the first";
        // The waveform carries on across the seam: the slope into the join matches the
        // slope out of it, as it would anywhere inside the loop.
        const int slopeIn = s.back() - s[s.size() - 2];
        // If the clip ends 90, 100 and starts 110, 121, the slope in is 10 and the slope out 11, a
        // bend of 1. A seam can have a small step and still click when the direction turns
        // sharply.
        const int slopeOut = s[1] - s.front();
        EXPECT_LE(std::abs(slopeIn - slopeOut), std::max(typical, 64));
    }
}

TEST(SoundBank, MusicPlaysAllTheWayThroughAndEndsOnItsLastNote) {
    for (const char* name : {"music_menu", "music_race"}) {
        SCOPED_TRACE(name);
        const AudioClipPtr clip = sound(name);
        // Made as it plays, never held whole.
        EXPECT_TRUE(clip->samples.empty());
        EXPECT_TRUE(clip->packed.empty());
        ASSERT_TRUE(clip->feed);
        const std::vector<int16_t> s = clip->pcm();
        const size_t second = static_cast<size_t>(clip->sampleRate);
        // Apart from the first second, every second has music in it, the last one too: the
        // closing chord rings out, there is no silence after it.
        for (size_t at = second; at + second <= s.size(); at += second)
            ASSERT_GT(rms(s, at, at + second), 300.0) << "silent around " << at / second << " s";
        EXPECT_GT(rms(s, s.size() - second, s.size()), 300.0) << "the last second is silent";
        // Having played all the way through, it holds only a few of its sections.
        EXPECT_LT(clip->feed->bytesHeld(), size_t{4} << 20);
    }
    EXPECT_NE(sound("music_menu")->pcm(), sound("music_race")->pcm());
}

TEST(SoundBank, TheSoundOutputNeverWaitsForMusicNotMadeYet) {
    const AudioClipPtr music = SoundBank::build("music_race");
    const size_t far = static_cast<size_t>(300 * music->sampleRate), n = 22050;
    std::vector<int16_t> streamed(n, 1), waited(n);
    // Five minutes in, nothing is made yet: silence at once, and the part is made next.
    music->stream(far, n, streamed.data());
    EXPECT_EQ(streamed, std::vector<int16_t>(n, 0));
    music->read(far, n, waited.data());
    EXPECT_GT(rms(waited, 0, n), 300.0);
    music->stream(far, n, streamed.data());
    EXPECT_EQ(streamed, waited);
}

TEST(SoundBank, ClipsAreBuiltOnceAndTheSameEveryTime) {
    // Equal pointers here: the second request must hand back the held clip, not an equal copy.
    EXPECT_EQ(sound("engine"), sound("engine"));
    for (const char* name : {"engine", "crash", "music_race"}) {
        const AudioClipPtr fresh = SoundBank::build(name);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->pcm(), sound(name)->pcm()) << name << " is not deterministic";
    }
}

TEST(SoundBank, BackgroundPreparationGivesTheSameClips) {
    SoundBank bank;
    bank.prepareInBackground();
    // Called twice on purpose: a repeated request must not disturb the work already begun.
    bank.prepareInBackground();
    // Asking while the worker is busy waits for it instead of building twice.
    const AudioClipPtr music = bank.get("music_menu");
    EXPECT_EQ(music->pcm(), sound("music_menu")->pcm());
    EXPECT_EQ(bank.get("click")->samples, sound("click")->samples);
}

TEST(SoundBank, ALengthOnlyBankGivesEveryClipItsLengthAndNoSamples) {
    // A headless run's sources run by these lengths: they must be the sounds' own.
    SoundBank bank;
    // The switch comes before the first get, so no clip has been made with samples yet.
    bank.makeLengthOnly();
    for (const std::string_view name : SoundBank::names()) {
        SCOPED_TRACE(std::string(name));
        const AudioClipPtr silent = bank.get(name);
        ASSERT_NE(silent, nullptr);
        EXPECT_FALSE(silent->audible());
        EXPECT_EQ(silent->name, sound(name)->name);
        EXPECT_EQ(silent->sampleRate, sound(name)->sampleRate);
        // The silent length is counted in frames, while length() is in seconds.
        EXPECT_EQ(silent->silentLength, sound(name)->frames());
        EXPECT_EQ(silent->length(), sound(name)->length());
    }
}

// Also the export tool: with OT_SOUND_EXPORT_DIR set, the WAV files land there to be
// listened to (tools/export-sounds).
TEST(SoundExport, EveryClipIsWrittenAsAReadableWav) {
    const char* env = std::getenv("OT_SOUND_EXPORT_DIR");
    const std::filesystem::path dir =
        env ? std::filesystem::path(env)
            // A folder of this run's own: suites of other checkouts may run at the same time.
            : std::filesystem::temp_directory_path() /
                  ("overtake_sound_export_test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_EQ(exportSounds(dir.string(), error), static_cast<int>(std::size(kExpected))) << error;

    const AudioClipPtr click = sound("click");
    std::ifstream in(dir / "click.wav", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 44 + 2 * click->samples.size());
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(24), static_cast<uint32_t>(click->sampleRate));
    EXPECT_EQ(u32(40), 2 * click->samples.size());
    for (size_t i = 0; i < click->samples.size(); ++i) {
        const int16_t s = static_cast<int16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                               static_cast<unsigned char>(bytes[45 + 2 * i]) << 8);
        ASSERT_EQ(s, click->samples[i]) << "sample " << i;
    }
    if (!env) std::filesystem::remove_all(dir);

    EXPECT_FALSE(writeWav(*click, "/no/such/dir/click.wav", error));
    EXPECT_NE(error.find("/no/such/dir/click.wav"), std::string::npos) << error;
}

}  // namespace
}  // namespace ot::content
