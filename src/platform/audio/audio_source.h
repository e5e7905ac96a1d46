// Audio sources: the game-side state of a playing sound.
//
// A source keeps its own logical state (playing, paused, playback position) and advances it
// on the unscaled clock in the engine's end-of-frame phase (AudioSystem), so headless runs
// and tests see the same states as live play; the sound device only mirrors these states.
// One-shots play alongside the source's own clip and do not change its state.
//
// Rules, as game code expects of an audio source:
// - play() restarts from 0, except on a paused source, which it resumes. Without a clip,
//   or on a disabled source or inactive object, it does nothing.
// - The position advances by unscaled frame time x pitch: a time scale of 0 (the pause
//   overlay, a crash) does not freeze sounds. A non-looping source stops at its clip's end
//   (not playing, position 0); a looping one wraps.
// - Disabling the source or deactivating its object stops it, one-shots included.
//   playOnAwake starts the clip each time the source becomes enabled, at creation too, so
//   a silenced scene comes back when its sources are enabled again.
// - One-shots pause, resume and stop with the source and end on their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace ot {

class AudioSource final : public Component {
  public:
    OT_COMPONENT(AudioSource)
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;        // 0..1
    float pitch = 1.0f;         // playback speed multiplier
    float spatialBlend = 0.0f;  // 0 = 2D, 1 = fully positional
    bool playOnAwake = false;   // starts playing when it awakes (and on every enable)

    void play();  // from the start (or resumes a paused source from its position)
    void pause();
    void unPause();
    void stop();  // back to position 0, one-shots cut
    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    float time() const { return time_; }  // playback position, seconds
    void setTime(float seconds);

    // Every live source of the current engine, in creation order (enabled or not). A source
    // joins when it awakes (an object never activated has none) and leaves when destroyed.
    static const std::vector<AudioSource*>& all();
    static const std::vector<AudioSource*>& allOf(const Engine& engine);

    // Stable id of the source's voice on the sound device.
    uint64_t voiceId() const;

    // Advances the playing state by `dt` unscaled seconds (called once per frame).
    void advance(float dt);

    struct OneShot {
        AudioClipPtr clip;
        float volume;     // scale on the source's volume
        float time;       // seconds into the clip
        uint64_t id = 0;  // voice id on the sound device
    };
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    std::vector<OneShot> oneShots_;
    const Engine* registeredIn_ = nullptr;  // the engine whose list holds this source
};

}  // namespace ot
