// Frame costs of the sound and animation services: a riding scene's audio sources advanced
// and mirrored (with and without the null sound device), and the hands' clip player
// cross-fading with a crash state machine beside it. Each iteration is one engine frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/engine.h"

namespace {

ot::AudioClipPtr makeClip(float seconds) {
    auto clip = std::make_shared<ot::AudioClip>();
    clip->name = "tone";
    clip->sampleRate = 22050;
    clip->samples.assign(static_cast<size_t>(seconds * 22050), 0);
    return clip;
}

// `sources` looping sources, as the bike, the horn, the music and the traffic cars make.
void runAudio(benchmark::State& state, bool withDevice) {
    ot::Engine engine;
    ot::AudioSystem audio(engine);
    ot::AudioDevice device;
    if (withDevice) {
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (!device.open()) {
            state.SkipWithError("no null sound output");
            return;
        }
        audio.attachDevice(&device);
    }
    engine.createObject("Camera").addComponent<ot::AudioListener>();
    auto clip = makeClip(2.0f);
    for (int i = 0; i < state.range(0); ++i) {
        auto& s = engine.createObject("Car" + std::to_string(i)).addComponent<ot::AudioSource>();
        s.clip = clip;
        s.loop = true;
        s.spatialBlend = 1;
        s.play();
    }
    for (int i = 0; i < 3; ++i) engine.step(1.0f / 60);
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) engine.step(1.0f / 60);
    audio.attachDevice(nullptr);
}

void BM_AudioFrame(benchmark::State& state) {
    runAudio(state, false);
}
BENCHMARK(BM_AudioFrame)->Arg(8)->Arg(32);

void BM_AudioFrameWithDevice(benchmark::State& state) {
    runAudio(state, true);
}
BENCHMARK(BM_AudioFrameWithDevice)->Arg(8)->Arg(32);

// Two hands of five bones each, two clips cross-fading every 20 frames, and a crash
// machine of two states.
void BM_AnimationFrame(benchmark::State& state) {
    ot::Engine engine;
    ot::SceneObject& hands = engine.createObject("Hands");
    std::vector<ot::AnimationTrack> tracks;
    for (const char* side : {"Left", "Right"}) {
        ot::Transform* parent = &engine.createObject(side, &hands.transform()).transform();
        std::string path = side;
        for (int bone = 0; bone < 5; ++bone) {
            std::string name = "Bone" + std::to_string(bone);
            parent = &engine.createObject(name, parent).transform();
            path += "/" + name;
            tracks.push_back({path,
                              {{0, {0, 0, 0}}, {0.5f, {0, 0.1f, 0}}, {1, {0, 0, 0}}},
                              {{0, {0, 0, 0}}, {1, {20, 0, 5}}}});
        }
    }
    auto& anim = hands.addComponent<ot::Animation>();
    for (const char* name : {"Throttle", "Idle"}) {
        auto clip = std::make_shared<ot::AnimationClipData>();
        clip->name = name;
        clip->wrapMode = ot::WrapMode::Loop;
        clip->tracks = tracks;
        anim.addClip(clip);
    }
    auto& crash = hands.addComponent<ot::Animator>();
    auto pose = std::make_shared<ot::AnimationClipData>();
    pose->tracks.push_back({"", {}, {{0, {0, 0, 0}}, {1, {0, 0, 90}}}});
    crash.states = {{"Riding", pose, 1, true, {{"Fallen", "Dead", true}}},
                    {"Fallen", pose, 1, false, {{"Riding", "Dead", false}}}};
    crash.setBool("Dead", false);
    anim.play("Idle");
    for (int i = 0; i < 3; ++i) engine.step(1.0f / 60);
    int frame = 0;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) {
        if (++frame % 20 == 0) anim.crossFade(frame % 40 ? "Throttle" : "Idle", 0.3f);
        crash.setBool("Dead", frame % 100 < 50);
        engine.step(1.0f / 60);
    }
}
BENCHMARK(BM_AnimationFrame);

}  // namespace
