// Audio sources: the game-side state of a playing sound.
//
// A source keeps its own logical state (playing, paused, playback position) and advances it
// on the unscaled clock in the engine's end-of-frame phase, so headless runs and tests see
// the same states as live play; the sound device only mirrors these states (AudioOutput).
// One-shots play alongside the source's own clip and do not change its state.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace ot {

class AudioSource : public Component {
public:
    OT_COMPONENT(AudioSource)
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;        // 0..1
    float pitch = 1.0f;         // playback speed multiplier
    float spatialBlend = 0.0f;  // 0 = 2D, 1 = fully positional
    bool playOnAwake = false;   // starts playing when it awakes

    void play();              // from the start (or resumes a paused source from its position)
    void pause();
    void unPause();
    void stop();              // back to position 0
    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    float time() const { return time_; }  // playback position, seconds
    void setTime(float seconds);

    // Every live source of the current engine, in creation order (enabled or not).
    static const std::vector<AudioSource*>& all();

    // Advances the playing state by `dt` unscaled seconds (called once per frame).
    void advance(float dt);

    struct OneShot {
        AudioClipPtr clip;
        float volume;
        float time;
    };
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

    void awake() override;
    void onDisable() override;
    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    std::vector<OneShot> oneShots_;
};

}  // namespace ot
