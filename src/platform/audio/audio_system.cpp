/*
 * Flattens the engine's audio sources into a list of voices each frame, then moves their playback
 * on. The constructor registers with the engine and the destructor unregisters, so the engine must
 * outlive this object. The list is rebuilt with or without a device; only the listener update and
 * the sync need one.
 */
#include "platform/audio/audio_system.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"

namespace ot {

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    engine_.addSystem(this);
}

AudioSystem::~AudioSystem() {
    engine_.removeSystem(this);
}

void AudioSystem::endFrame() {
    collectVoices();
    if (device_) {
        updateListener();
        device_->sync(voices_);
    }
    const float dt = engine_.time().unscaledDeltaTime;
    // Living sources that are disabled get advance() too, although collectVoices() leaves them
    // out.
    for (AudioSource* source : AudioSource::allOf(engine_))
        if (source->alive()) source->advance(dt);
}

void AudioSystem::collectVoices() {
    voices_.clear();
    for (const AudioSource* s : AudioSource::allOf(engine_)) {
        if (!s->isActiveAndEnabled()) continue;
        const bool active = s->isPlaying() || s->isPaused();
        if (!active && s->oneShots().empty()) continue;
        VoiceState v;
        v.paused = s->isPaused();
        v.volume = s->volume;
        v.pitch = s->pitch;
        v.spatialBlend = s->spatialBlend;
        v.worldPosition = s->transform().position();
        if (active) {
            v.id = s->voiceId();
            v.clip = s->clip.get();
            v.playing = true;
            v.loop = s->loop;
            v.position = s->time();
            voices_.push_back(v);
        }
        // One-shots inherit the pause, pitch and position set above. Volume starts from s->volume
        // again, not v.volume, so shots do not compound: a source at 0.8 with two shots at 0.5
        // gives 0.4 for each.
        for (const AudioSource::OneShot& shot : s->oneShots()) {
            v.id = shot.id;
            v.clip = shot.clip.get();
            v.playing = true;
            v.loop = false;
            v.volume = s->volume * shot.volume;
            v.position = shot.time;
            voices_.push_back(v);
        }
    }
}

void AudioSystem::updateListener() {
    if (AudioListener* ear = AudioListener::current(engine_)) {
        Transform& t = ear->transform();
        device_->setListener(t.position(), t.forward(), t.up());
    }
}

}  // namespace ot
