// What sound costs: building the procedural clips, and the sound mixer's per-frame sync
// of 32 voices onto OpenAL sources (null output, so only our side and OpenAL's
// bookkeeping are measured, not a sound card).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/sounds/sound_bank.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/packed_pcm.h"

namespace {

void BM_BuildClip(benchmark::State& state, std::string name) {
    for (auto _ : state) benchmark::DoNotOptimize(ot::content::SoundBank::build(name));
}

void BM_BuildAllClips(benchmark::State& state) {
    for (auto _ : state)
        for (std::string_view name : ot::content::SoundBank::names())
            benchmark::DoNotOptimize(ot::content::SoundBank::build(name));
}
BENCHMARK(BM_BuildAllClips)->Unit(benchmark::kMillisecond);

// Wall time until every clip is ready when the bank prepares them in the background.
void BM_PrepareAllInBackground(benchmark::State& state) {
    for (auto _ : state) {
        ot::content::SoundBank bank;
        bank.prepareInBackground();
        for (std::string_view name : ot::content::SoundBank::names())
            benchmark::DoNotOptimize(bank.get(name));
    }
}
BENCHMARK(BM_PrepareAllInBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

// 32 voices that all play, move and bend their pitch every frame, as in a busy ride.
void BM_AudioSync32Voices(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    ot::AudioDevice device;
    if (!device.open()) {
        state.SkipWithError("no OpenAL device, not even the null output");
        return;
    }
    std::vector<ot::AudioClipPtr> clips;
    for (const char* name : {"engine", "horn", "countdown_warning", "crash", "award"})
        clips.push_back(ot::content::sound(name));
    std::vector<ot::VoiceState> voices(32);
    for (size_t k = 0; k < voices.size(); ++k) {
        ot::VoiceState& v = voices[k];
        v.id = k + 1;
        v.clip = clips[k % clips.size()].get();
        v.playing = true;
        v.loop = true;
        v.spatialBlend = (k % 3) * 0.5f;
        v.worldPosition = {static_cast<float>(k % 5) * 3.0f - 6.0f, 0.5f, 10.0f * k};
    }
    device.sync(voices);
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        device.setListener({0, 1, t * 50.0f}, {0, 0, 1}, {0, 1, 0});
        for (ot::VoiceState& v : voices) {
            v.position += 1.0f / 60.0f;
            v.pitch = 1.0f + 0.5f * (t - static_cast<int>(t));
            v.worldPosition.z += 0.8f;
        }
        device.sync(voices);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(voices.size()));
}
BENCHMARK(BM_AudioSync32Voices)->Unit(benchmark::kMicrosecond);

// Packing a piece of music as its clip is made, and unpacking it a stream chunk at a time.
void BM_PackMusic(benchmark::State& state) {
    const std::vector<int16_t> pcm = ot::content::SoundBank::build("music_race")->pcm();
    for (auto _ : state) benchmark::DoNotOptimize(ot::PackedPcm::pack(pcm));
    state.counters["MB"] = static_cast<double>(ot::PackedPcm::pack(pcm).bytes()) / 1e6;
}
BENCHMARK(BM_PackMusic)->Unit(benchmark::kMillisecond);

// The sound output's read of a stream chunk of music already made (the first section): the
// unpacking and the hand-over from the section maker, on the game's thread.
void BM_StreamMusicChunk(benchmark::State& state) {
    const ot::AudioClipPtr music = ot::content::SoundBank::build("music_race");
    std::vector<int16_t> chunk(2756);  // an eighth of a second at 22050 Hz
    const size_t section = 5 * static_cast<size_t>(music->sampleRate);  // within the first
    size_t at = 0;
    for (auto _ : state) {
        music->stream(at, chunk.size(), chunk.data());
        at = (at + chunk.size()) % (section - chunk.size());
    }
}
BENCHMARK(BM_StreamMusicChunk)->Unit(benchmark::kMicrosecond);

// The section maker's work for a whole piece, read through as it is made: its thread's time
// per piece, how many times faster than the music plays, and the most it holds at once.
void BM_MakeMusicThrough(benchmark::State& state) {
    double seconds = 0;
    size_t held = 0;  // bytes, at most, at any point of the piece
    for (auto _ : state) {
        const ot::AudioClipPtr music = ot::content::SoundBank::build("music_race");
        std::vector<int16_t> chunk(2756);
        for (size_t at = 0; at < music->frames(); at += chunk.size()) {
            music->read(at, std::min(chunk.size(), music->frames() - at), chunk.data());
            held = std::max(held, music->feed->bytesHeld());
        }
        seconds = music->length();
    }
    state.counters["MBheld"] = static_cast<double>(held) / 1e6;
    state.counters["xRealTime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakeMusicThrough)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool registered = [] {
    for (std::string_view name : ot::content::SoundBank::names()) {
        const std::string n(name);
        benchmark::RegisterBenchmark(("BM_BuildClip/" + n).c_str(), BM_BuildClip, n)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
