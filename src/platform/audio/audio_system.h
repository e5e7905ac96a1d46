// The audio system of an engine: advances every audio source once per frame and mirrors
// them to the sound device.
//
// It runs in the end-of-frame phase, after the game logic of the frame has made its
// changes. It first hands the device one voice per playing or paused source and one per
// sounding one-shot (so a sound started this frame is heard from its start), then moves
// every source on by the frame's unscaled time: sounds keep going at time scale 0, and a
// headless run sees the same states as a live one.
//
// Design decisions:
// - No device is the normal headless and test case: the sources still advance.
// - The voice list is a member reused every frame: steady state allocates nothing.
#pragma once

#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/scene/engine.h"

namespace ot {

class AudioSystem : public EngineSystem {
  public:
    // Joins `engine`'s frame; leaves it when destroyed (destroy it before the engine).
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The device the sources are mirrored to; null detaches. Not owned.
    void attachDevice(AudioDevice* device) { device_ = device; }
    AudioDevice* device() const { return device_; }

    void endFrame() override;

    // The voices handed to the device this frame (also built without a device).
    const std::vector<VoiceState>& voices() const { return voices_; }

  private:
    void collectVoices();
    void updateListener();

    Engine& engine_;
    AudioDevice* device_ = nullptr;
    std::vector<VoiceState> voices_;
};

}  // namespace ot
