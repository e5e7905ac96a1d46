#include "bike/vehicle_audio.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "services/audio_mgr.h"

namespace ot {

namespace {

constexpr float kEngineSpatialBlend = 0.43f;  // mostly flat, a little positional
constexpr float kGearFactorRate = 5;          // smoothing of the place within a gear
constexpr float kGearPassSeconds = 0.01f;     // pause between two passes of the gear routine

}  // namespace

void VehicleAudio::start() {
    m_CarController = getComponent<BikeController>();

    AudioSource& gear = sceneObject().addComponent<AudioSource>();
    gear.loop = false;
    gear.volume = gearVolume * AudioMgr::EffectsVolume();
    gearSource = &gear;

    AudioSource& engineLoop = sceneObject().addComponent<AudioSource>();
    engineLoop.clip = EngineSound;
    engineLoop.loop = true;
    // The player's engine volume (the settings screen's slider).
    engineLoop.volume = AudioMgr::EngineVolume();
    engineLoop.spatialBlend = kEngineSpatialBlend;
    // Starts again whenever it is switched back on: the silence around an advert disables
    // every source and only enables them again, and a revive paid by one rides on.
    engineLoop.playOnAwake = true;
    engineLoop.play();
    engineSource = &engineLoop;

    startRoutine(GearChanging());
}

float VehicleAudio::speedFraction() const {
    const BikeController* bike = m_CarController.get();
    float speed = bike ? bike->currentSpeed : 0.0f;
    return std::fabs(speed / nextGearSpeed);
}

void VehicleAudio::ChangeGear() {
    AudioSource* source = gearSource.get();
    if (!gearShiftClip || !source) return;
    source->clip = gearShiftClip;
    source->play();
}

void VehicleAudio::CalculateGearFactor() {
    const float n = static_cast<float>(totalGears);
    float bandLow = currentGear / n;
    float bandHigh = (currentGear + 1) / n;
    float target = inverseLerp(bandLow, bandHigh, speedFraction());
    GearFactor = lerp(GearFactor, target, Time::deltaTime() * kGearFactorRate);
}

void VehicleAudio::CalculateRevs() {
    CalculateGearFactor();
    float g = currentGear / static_cast<float>(totalGears);
    float low = CurveFactor(g);  // the revs at the bottom of a gear rise with the gear
    float high = g + (1 - g);    // full revs at the top of every gear
    Revs = ULerp(low, high, GearFactor);
}

void VehicleAudio::update() {
    CalculateGearFactor();
    CalculateRevs();
    if (AudioSource* engineLoop = engineSource.get())
        engineLoop->pitch = std::min(PitchMax, ULerp(PitchMin, PitchMax, Revs)) * pitchMultiplier;
}

// Runs for the life of the bike. Each pass changes the gear by at most one: the upshift test
// uses the band taken before a downshift.
Routine VehicleAudio::GearChanging() {
    for (;;) {
        co_await waitSeconds(kGearPassSeconds);
        const float n = static_cast<float>(totalGears);
        const float s = speedFraction();
        const float up = (currentGear + 1) / n;

        if (currentGear > 0 && s < currentGear / n) {
            co_await waitSeconds(0);
            currentGear -= 1;
        }
        if (s > up && currentGear < totalGears - 1) {
            ChangeGear();
            if (BikeController* bike = m_CarController.get()) bike->ChangeGearAnimation();
            // The old gear still counts meanwhile: the revs climb to the top of the band.
            co_await waitSeconds(GearShiftDelay);
            currentGear += 1;
        }
    }
}

void VehicleAudio::dumpFields(nlohmann::json& f) const {
    f["EngineSound"] = EngineSound ? nlohmann::json(EngineSound->name) : nullptr;
    f["gearShiftClip"] = gearShiftClip ? nlohmann::json(gearShiftClip->name) : nullptr;
    f["horn"] = horn ? nlohmann::json(horn->name) : nullptr;
    f["gearVolume"] = gearVolume;
    f["pitchMultiplier"] = pitchMultiplier;
    f["PitchMin"] = PitchMin;
    f["PitchMax"] = PitchMax;
    f["totalGears"] = totalGears;
    f["GearShiftDelay"] = GearShiftDelay;
    f["nextGearSpeed"] = nextGearSpeed;
    f["currentGear"] = currentGear;
    f["GearFactor"] = GearFactor;
    f["Revs"] = Revs;
    const AudioSource* engineLoop = engineSource.get();
    f["enginePitch"] = engineLoop ? engineLoop->pitch : 0.0f;
    f["engineVolume"] = engineLoop ? engineLoop->volume : 0.0f;
}

}  // namespace ot
