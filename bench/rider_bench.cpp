// Frame cost of the rider's parts on a riding bike: the keyboard controls, a held wheelie
// rocking in and out of its band, the engine's gears and pitch, the camera lean and shake, the
// handlebar, the needle and the front wheel. Each iteration is one engine frame; the bike's
// controller only holds the speed (no physics), so the figure is the rider's parts alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "alloc_counter.h"
#include "bike/bike_controller.h"
#include "bike/camera_lean.h"
#include "bike/camera_shake.h"
#include "bike/input_system.h"
#include "bike/needle.h"
#include "bike/steering_wheel_lean.h"
#include "bike/vehicle_audio.h"
#include "bike/wheel_rotator.h"
#include "bike/wheelie.h"
#include "core/pref_keys.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"

namespace {

ot::AnimationClipPtr clip(const char* name, float length) {
    auto c = std::make_shared<ot::AnimationClipData>();
    c->name = name;
    c->length = length;
    c->tracks.push_back({"Head", {}, {{0, {0, 0, 0}}, {length, {-5, 0, 0}}}});
    return c;
}

void BM_RiderFrame(benchmark::State& state) {
    using namespace ot;
    resetPrefsInMemory();
    writePref(PrefKey::UseKeyboard, 1);
    writePref(PrefKey::SelectedDriveType, 1);
    writePref(PrefKey::Vibrate, 3);
    writePref(PrefKey::FXVolume, 0.7f);
    Engine engine;
    Input input(engine);
    AudioSystem audio(engine);
    engine.addSystem(&input);

    BikeController* bike = nullptr;
    engine.buildBatch([&] {
        SceneObject& root = engine.createObject("Bike");
        root.setTag("Player");
        bike = &root.addComponent<BikeController>();
        bike->setEnabled(false);
        SceneObject& body = engine.createObject("Body", &root.transform());
        bike->carBody = &body;
        auto& sound = root.addComponent<VehicleAudio>();
        auto loop = std::make_shared<AudioClip>();
        loop->samples.assign(22050, 0);
        sound.EngineSound = loop;
        sound.gearShiftClip = loop;

        SceneObject& pivot = engine.createObject("Pivot", &body.transform());
        SceneObject& head = engine.createObject("Head", &pivot.transform());
        auto& wheelie = pivot.addComponent<Wheelie>();
        wheelie.carBody = &body;
        wheelie.cameraParent = &head;
        pivot.addComponent<Animator>().states = {
            {"Wheelie__Off", clip("Off", 0.3f), 1, false, {}},
            {"Wheelie__Start", clip("Start", 0.3f), 1, false, {}},
            {"Wheelie__On", clip("On", 1), 1, true, {}}};
        SceneObject& lean = engine.createObject("Lean", &head.transform());
        lean.addComponent<CameraLean>().target = &lean;
        engine.createObject("Camera", &lean.transform()).addComponent<CameraShake>();
        SceneObject& bar = engine.createObject("Bar", &body.transform());
        bar.addComponent<SteeringWheelLean>().target = &bar;
        engine.createObject("Needle", &body.transform()).addComponent<Needle>();
        SceneObject& wheel = engine.createObject("Wheel", &body.transform());
        auto& spin = body.addComponent<WheelRotator>();
        spin.wheels = {&wheel};
        spin.direction = {1, 0, 0};
        spin.speed = 14;

        engine.createObject("GameManager").addComponent<GameManager>();
        engine.createObject("Controls").addComponent<InputSystem>();
    });
    GameManager* rules = engine.findObjectOfType<GameManager>();
    rules->OnStartGame();
    bike->currentSpeed = 120;
    input.feedKey(Key::W, true);
    input.feedKey(Key::D, true);
    for (int i = 0; i < 10; ++i) engine.step(1.0f / 60);

    // Wheelie up for 2 s, down for 2 s, round and round; the speed swings through the gears.
    long frame = 0;
    {
        bench::AllocationReport allocs(state);
        for (auto _ : state) {
            const long phase = frame++ % 240;
            if (phase == 0) input.feedKey(Key::LeftShift, true);
            if (phase == 120) input.feedKey(Key::LeftShift, false);
            bike->currentSpeed = 90 + 60 * ((frame / 300) % 2);
            if (!rules->IsGameRunning()) {
                state.SkipWithError("the wheelie tipped over");
                break;
            }
            engine.step(1.0f / 60);
        }
    }
    engine.removeSystem(&input);
    resetPrefsInMemory();
}
BENCHMARK(BM_RiderFrame);

}  // namespace
