// The engine sound: a looping engine clip whose pitch follows simulated revs, virtual gears that
// shift with the bike's speed (a gear-shift sound and the hands' gear animation at each upshift),
// and the horn clip that the rider controls play.
//
// The speed range 0 .. nextGearSpeed is split evenly among totalGears gears. Within a gear the
// revs rise from CurveFactor(gear / N) to 1; the gear routine shifts at most one gear per pass.
// The gears exist only for the sound and the hands; they never change the bike's motion.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace ot {

class AudioSource;
class BikeController;

class VehicleAudio : public Component {
  public:
    OT_COMPONENT(VehicleAudio)

    AudioClipPtr EngineSound;       // the engine loop
    Ref<AudioSource> gearSource;    // plays the gear shift; created at start
    Ref<AudioSource> engineSource;  // loops the engine; created at start; the bike mutes,
                                    // pauses and resumes it
    AudioClipPtr gearShiftClip;     // may be absent
    AudioClipPtr horn;              // played by the rider controls' horn source
    float gearVolume = 1;           // volume of the gear-shift source
    float pitchMultiplier = 1;      // factor on the final pitch
    float PitchMin = 0.7f;          // pitch at zero revs
    float PitchMax = 1.7f;          // pitch at full revs (before the multiplier)
    int totalGears = 7;             // gears 0 .. totalGears - 1
    float GearShiftDelay = 0.3f;    // seconds from the start of an upshift to the new gear
    float nextGearSpeed = 300;      // speed at the top of the last gear

    static float CurveFactor(float factor) { return 1 - (1 - factor) * (1 - factor); }
    static float ULerp(float from, float to, float value) {
        return (1 - value) * from + value * to;
    }

    void ChangeGear();
    Routine GearChanging();
    void CalculateGearFactor();
    void CalculateRevs();

    int gear() const { return currentGear; }
    float revs() const { return Revs; }

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    float speedFraction() const;  // |bike speed / nextGearSpeed|

    Ref<BikeController> m_CarController;  // the bike on the same object
    int currentGear = 0;
    float GearFactor = 0;  // smoothed place of the speed within the gear's band, 0 .. 1
    float Revs = 0;        // 0 .. 1
};

}  // namespace ot
