#include "platform/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__  // the browser's OpenAL has no effects
#include <AL/efx.h>
#endif
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace ot {

static_assert(std::is_same_v<ALuint, unsigned>, "slot fields hold ALuint as unsigned");

namespace {

ALCdevice* asDevice(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* asContext(void* p) {
    return static_cast<ALCcontext*>(p);
}

// ALSA's library prints its own errors (eight lines for a machine without a sound card)
// while OpenAL Soft probes it, whatever OpenAL's log level. A silent handler, installed in
// the same shared library that OpenAL Soft loads, keeps them off the terminal.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
#ifdef __EMSCRIPTEN__
    return;  // a page's sound is the browser's: no ALSA to silence
#endif
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&silentAlsaError);
        return true;  // the library stays loaded so the handler stays in force
    }();
    (void)done;
}

// Game world (left-handed, z forward) to OpenAL (right-handed, -z forward).
glm::vec3 toAl(glm::vec3 v) {
    return {v.x, v.y, -v.z};
}

// Shortest distance between two offsets in a clip of `length` seconds; a looping clip
// wraps, so 0.02 s and length - 0.02 s are close.
float offsetDistance(float a, float b, float length, bool loop) {
    float d = std::fabs(a - b);
    if (loop && length > 0.0f) d = std::min(d, length - d);
    return d;
}

}  // namespace

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
    close();
}

bool AudioDevice::open() {
    if (isOpen()) return true;
    // OpenAL Soft reports a missing sound card on stderr unless told otherwise; the game
    // simply runs silent then, so keep the terminal clean. An explicit setting wins.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    silenceAlsa();

    ALCdevice* device = alcOpenDevice(nullptr);
    // OpenAL Soft's null backend (chosen with ALSOFT_DRIVERS=null) names its device so.
    if (!device) device = alcOpenDevice("No Output");
    if (!device) return false;
        // The game sends nothing to effect slots; without the default two sends per voice the
        // mixer's voices take most of a megabyte less.
#ifdef __EMSCRIPTEN__
    const ALCint* attributes = nullptr;  // the browser's OpenAL refuses what it does not know
#else
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#endif
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    device_ = device;
    context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        pauseDevice_ =
            reinterpret_cast<void (*)(void*)>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        resumeDevice_ =
            reinterpret_cast<void (*)(void*)>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }

    // Distances are world units; the engine is heard at full level within a few bike
    // lengths and fades to a murmur at the spawn distance of the traffic ahead.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // No source velocities are set, so Doppler would only ever be zero; keep it off.
    alDopplerFactor(0.0f);
    setListener(listenerPosition_, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});

    slots_.reserve(64);
    freeSources_.reserve(64);
    freeStreamBuffers_.reserve(4 * kStreamBuffers);
    oneShots_.reserve(kMaxOneShots);
    paused_ = false;
    return true;
}

void AudioDevice::close() {
    if (!isOpen()) return;
    alcMakeContextCurrent(asContext(context_));
    for (Slot& slot : slots_) releaseSlot(slot);
    slots_.clear();
    for (OneShot& shot : oneShots_) releaseSource(shot.source);
    oneShots_.clear();
    for (unsigned source : freeSources_) alDeleteSources(1, &source);
    sourcesCreated_ -= static_cast<int>(freeSources_.size());
    freeSources_.clear();
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.buffer);
    buffers_.clear();
    for (unsigned buffer : freeStreamBuffers_) alDeleteBuffers(1, &buffer);
    freeStreamBuffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(asContext(context_));
    alcCloseDevice(asDevice(device_));
    context_ = nullptr;
    device_ = nullptr;
    pauseDevice_ = resumeDevice_ = nullptr;
    deviceName_.clear();
    paused_ = false;
}

void AudioDevice::setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    listenerPosition_ = position;
    if (!isOpen()) return;
    const glm::vec3 p = toAl(position), f = toAl(forward), u = toAl(up);
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioDevice::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (!isOpen()) return;
    // Freezing the mixer keeps every source where it is; where the extension is missing,
    // silencing the listener is the portable fallback (sync re-seeks on return).
    if (paused) {
        if (pauseDevice_) pauseDevice_(device_);
        alListenerf(AL_GAIN, 0.0f);
    } else {
        alListenerf(AL_GAIN, 1.0f);
        if (resumeDevice_) resumeDevice_(device_);
    }
}

unsigned AudioDevice::bufferFor(const AudioClip* clip) {
    auto it = buffers_.find(clip);
    if (it != buffers_.end()) {
        if (it->second.data == clip->samples.data() && it->second.count == clip->samples.size())
            return it->second.buffer;
        // Another clip now lives at this address: let go of the old samples first.
        const unsigned old = it->second.buffer;
        for (Slot& slot : slots_) {
            if (slot.clip == clip) {
                alSourceStop(slot.source);
                alSourcei(slot.source, AL_BUFFER, 0);
                slot.clip = nullptr;
                slot.streamed = false;  // a stream reads its clip's samples: none now
            }
        }
        for (OneShot& shot : oneShots_) {
            ALint bound = 0;
            alGetSourcei(shot.source, AL_BUFFER, &bound);
            if (static_cast<unsigned>(bound) == old) {
                alSourceStop(shot.source);
                alSourcei(shot.source, AL_BUFFER, 0);
            }
        }
        alDeleteBuffers(1, &old);
        buffers_.erase(it);
    }
    unsigned buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers_[clip] = Buffer{buffer, clip->samples.data(), clip->samples.size()};
    return buffer;
}

unsigned AudioDevice::takeSource() {
    if (!freeSources_.empty()) {
        const unsigned source = freeSources_.back();
        freeSources_.pop_back();
        return source;
    }
    unsigned source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;  // out of voices: this one stays silent
    ++sourcesCreated_;
    alSourcef(source, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    return source;
}

void AudioDevice::releaseSource(unsigned source) {
    if (!source) return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    freeSources_.push_back(source);
}

void AudioDevice::releaseSlot(Slot& slot) {
    releaseSource(slot.source);  // stops it and empties its queue
    for (unsigned& buffer : slot.streamBuffer) {
        if (buffer) freeStreamBuffers_.push_back(buffer);
        buffer = 0;
    }
}

bool AudioDevice::streams(const AudioClip* clip) {
    return !clip->packed.empty() || clip->feed ||
           AudioClip::isLong(clip->samples.size(), clip->sampleRate);
}

void AudioDevice::startStream(Slot& slot, float seconds) {
    const unsigned src = slot.source;
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, 0);  // unqueues everything
    slot.queueHead = slot.queued = 0;
    slot.streamEnd = false;
    const size_t total = slot.clip->frames();
    slot.nextSample =
        std::min(total, static_cast<size_t>(std::max(seconds, 0.0f) *
                                            static_cast<float>(slot.clip->sampleRate)));
    topUpStream(slot, slot.looping == AL_TRUE);
}

void AudioDevice::topUpStream(Slot& slot, bool loop) {
    const unsigned src = slot.source;
    ALint processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && slot.queued > 0; --processed) {
        ALuint done = 0;
        alSourceUnqueueBuffers(src, 1, &done);
        slot.queueHead = (slot.queueHead + 1) % kStreamBuffers;
        --slot.queued;
    }
    const AudioClip& clip = *slot.clip;
    const size_t total = clip.frames();
    const size_t chunk = std::max<size_t>(
        1, static_cast<size_t>(kStreamChunkSeconds * static_cast<float>(clip.sampleRate)));
    while (slot.queued < kStreamBuffers && !slot.streamEnd) {
        if (slot.nextSample >= total) {
            if (!loop) {
                slot.streamEnd = true;
                break;
            }
            slot.nextSample = 0;
        }
        const int at = (slot.queueHead + slot.queued) % kStreamBuffers;
        unsigned& buffer = slot.streamBuffer[at];
        if (!buffer) {
            if (!freeStreamBuffers_.empty()) {
                buffer = freeStreamBuffers_.back();
                freeStreamBuffers_.pop_back();
            } else {
                alGetError();
                alGenBuffers(1, &buffer);
                if (alGetError() != AL_NO_ERROR) {
                    buffer = 0;
                    return;  // out of memory: what is queued plays out
                }
            }
        }
        const size_t length = std::min(chunk, total - slot.nextSample);
        const int16_t* data = clip.samples.data() + slot.nextSample;
        if (clip.samples.empty()) {  // packed or fed: a chunk at a time, as it is queued
            streamChunk_.resize(length);
            clip.stream(slot.nextSample, length, streamChunk_.data());
            data = streamChunk_.data();
        }
        alBufferData(buffer, AL_FORMAT_MONO16, data, static_cast<ALsizei>(length * sizeof(int16_t)),
                     clip.sampleRate);
        alSourceQueueBuffers(src, 1, &buffer);
        slot.chunkStart[at] = slot.nextSample;
        slot.chunkLength[at] = length;
        slot.nextSample += length;
        ++slot.queued;
    }
}

float AudioDevice::playOffset(const Slot& slot) const {
    if (!slot.streamed) {
        ALfloat seconds = 0.0f;
        alGetSourcef(slot.source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    // OpenAL counts a queue's offset from the start of its first buffer still queued.
    ALint offset = 0;
    alGetSourcei(slot.source, AL_SAMPLE_OFFSET, &offset);
    size_t left = static_cast<size_t>(std::max(offset, 0));
    size_t sample = slot.nextSample;
    for (int k = 0; k < slot.queued; ++k) {
        const int at = (slot.queueHead + k) % kStreamBuffers;
        if (left < slot.chunkLength[at]) {
            sample = slot.chunkStart[at] + left;
            break;
        }
        left -= slot.chunkLength[at];
    }
    return static_cast<float>(sample) / static_cast<float>(slot.clip->sampleRate);
}

void AudioDevice::applySpatial(unsigned source, float spatialBlend, glm::vec3 worldPosition,
                               Slot* cache) {
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // A part-positional sound sits between the ear and its place in the world: it pans
    // and fades less the flatter it is. A flat one plays at the ear.
    const int relative = blend <= 0.0f ? AL_TRUE : AL_FALSE;
    const glm::vec3 p =
        relative ? glm::vec3(0.0f) : toAl(glm::mix(listenerPosition_, worldPosition, blend));
    if (!cache || cache->relative != relative) {
        alSourcei(source, AL_SOURCE_RELATIVE, relative);
        if (cache) cache->relative = relative;
    } else if (cache->position == p) {
        return;
    }
    alSource3f(source, AL_POSITION, p.x, p.y, p.z);
    if (cache) cache->position = p;
}

int AudioDevice::findSlot(uint64_t id, size_t hint) const {
    // Voices usually arrive in the same order every frame, so the hint is nearly always
    // right and the scan rarely runs.
    if (hint < slots_.size() && slots_[hint].id == id) return static_cast<int>(hint);
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].id == id) return static_cast<int>(i);
    return -1;
}

void AudioDevice::updateSlot(Slot& slot, const VoiceState& voice) {
    const unsigned src = slot.source;
    if (!src) return;
    const AudioClip* clip =
        (voice.clip && voice.clip->audible() && voice.clip->sampleRate > 0) ? voice.clip : nullptr;
    if (clip != slot.clip) {
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        slot.streamed = clip && streams(clip);
        slot.queueHead = slot.queued = 0;
        const unsigned buffer = clip && !slot.streamed ? bufferFor(clip) : 0;
        if (buffer) alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        slot.clip = buffer || slot.streamed ? clip : nullptr;
        slot.clipLength = slot.clip ? clip->length() : 0.0f;
        slot.started = false;
        slot.looping = -1;  // a stream loops by itself, a whole buffer through OpenAL
    }

    const float gain = std::clamp(voice.volume, 0.0f, 1.0f);
    const float pitch = std::max(voice.pitch, 0.0f);
    const int looping = voice.loop ? AL_TRUE : AL_FALSE;
    if (gain != slot.gain) alSourcef(src, AL_GAIN, slot.gain = gain);
    if (pitch != slot.pitch) alSourcef(src, AL_PITCH, slot.pitch = pitch);
    // A streamed voice loops by queueing the clip's start after its end.
    if (looping != slot.looping) {
        slot.looping = looping;
        alSourcei(src, AL_LOOPING, slot.streamed ? AL_FALSE : looping);
    }
    applySpatial(src, voice.spatialBlend, voice.worldPosition, &slot);

    ALint state = AL_INITIAL;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    const bool active = state == AL_PLAYING || state == AL_PAUSED;
    const bool wantPlay = slot.clip && voice.playing && !voice.paused;
    const bool wantPause = slot.clip && voice.paused;
    const float length = slot.clipLength;
    float desired = std::max(voice.position, 0.0f);
    if (voice.loop && length > 0.0f) desired = std::fmod(desired, length);
    if ((!wantPlay && !wantPause) || (!voice.loop && desired >= length)) {
        if (active) alSourceStop(src);
        slot.started = false;
        return;
    }

    auto seek = [&] {
        if (slot.streamed)
            startStream(slot, desired);  // leaves it stopped
        else
            alSourcef(src, AL_SEC_OFFSET, desired);
    };
    // Returns whether it sought; a stream restarted that way is stopped.
    auto seekIfDrifted = [&] {
        if (offsetDistance(playOffset(slot), desired, length, voice.loop) <= kResyncSeconds)
            return false;
        seek();
        return true;
    };

    if (wantPause) {
        if (state == AL_PLAYING) alSourcePause(src);
        if (active) seekIfDrifted();
        return;
    }
    if (state == AL_PLAYING) {
        if (slot.streamed) topUpStream(slot, voice.loop);
        if (seekIfDrifted() && slot.streamed) alSourcePlay(src);
    } else if (state == AL_PAUSED) {
        seekIfDrifted();
        alSourcePlay(src);
    } else {
        // A one-time clip that ran out a moment before the game's clock says so has
        // simply finished; replaying its last fraction would stutter.
        if (state == AL_STOPPED && slot.started && desired > length - kResyncSeconds) return;
        seek();
        alSourcePlay(src);
        slot.started = true;
    }
}

void AudioDevice::sync(std::span<const VoiceState> voices) {
    if (!isOpen()) return;
    ++frame_;
    for (size_t i = 0; i < voices.size(); ++i) {
        const VoiceState& voice = voices[i];
        int index = findSlot(voice.id, i);
        if (index < 0) {
            Slot slot;
            slot.id = voice.id;
            slot.source = takeSource();
            slots_.push_back(slot);
            index = static_cast<int>(slots_.size()) - 1;
        }
        Slot& slot = slots_[static_cast<size_t>(index)];
        slot.seenFrame = frame_;
        updateSlot(slot, voice);
    }
    // Sources whose game-side voice is gone go back to the pool.
    for (size_t i = 0; i < slots_.size();) {
        if (slots_[i].seenFrame != frame_) {
            releaseSlot(slots_[i]);
            slots_[i] = slots_.back();
            slots_.pop_back();
        } else {
            ++i;
        }
    }
}

void AudioDevice::playOneShot(const AudioClip* clip, float volume, float pitch, glm::vec3 position,
                              float spatialBlend) {
    // A one-shot plays a whole buffer of plain samples; a long (packed) clip plays through a
    // voice, streamed.
    if (!isOpen() || !clip || clip->samples.empty() || clip->sampleRate <= 0) return;
    const unsigned buffer = bufferFor(clip);
    if (!buffer) return;

    // Pick a finished one-shot, else a new source, else cut the oldest still sounding.
    OneShot* pick = nullptr;
    for (OneShot& shot : oneShots_) {
        ALint state = AL_STOPPED;
        alGetSourcei(shot.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) {
            pick = &shot;
            break;
        }
    }
    if (!pick && static_cast<int>(oneShots_.size()) < kMaxOneShots) {
        const unsigned source = takeSource();
        if (source) {
            oneShots_.push_back(OneShot{source, 0});
            pick = &oneShots_.back();
        }
    }
    if (!pick) {
        if (oneShots_.empty()) return;
        pick = &*std::min_element(
            oneShots_.begin(), oneShots_.end(),
            [](const OneShot& a, const OneShot& b) { return a.startedAt < b.startedAt; });
    }
    const unsigned src = pick->source;
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(src, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcef(src, AL_PITCH, std::max(pitch, 0.0f));
    alSourcei(src, AL_LOOPING, AL_FALSE);
    applySpatial(src, spatialBlend, position);
    alSourcePlay(src);
    pick->startedAt = ++oneShotCounter_;
}

int AudioDevice::playingSources() const {
    int count = 0;
    auto tally = [&count](unsigned source) {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++count;
    };
    for (const Slot& slot : slots_) tally(slot.source);
    for (const OneShot& shot : oneShots_) tally(shot.source);
    for (unsigned source : freeSources_) tally(source);
    return count;
}

int AudioDevice::oneShotCount() const {
    int count = 0;
    for (const OneShot& shot : oneShots_) {
        ALint state = AL_STOPPED;
        alGetSourcei(shot.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED) ++count;
    }
    return count;
}

bool AudioDevice::channel(uint64_t id, ChannelInfo& out) const {
    const int index = findSlot(id, 0);
    if (index < 0 || !slots_[static_cast<size_t>(index)].source) return false;
    const Slot& slot = slots_[static_cast<size_t>(index)];
    const unsigned src = slot.source;
    ALint state = AL_INITIAL, looping = 0, relative = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    alGetSourcei(src, AL_LOOPING, &looping);
    alGetSourcei(src, AL_SOURCE_RELATIVE, &relative);
    out.playing = state == AL_PLAYING;
    out.paused = state == AL_PAUSED;
    out.looping = looping == AL_TRUE || (slot.streamed && slot.looping == AL_TRUE);
    out.headRelative = relative == AL_TRUE;
    alGetSourcef(src, AL_GAIN, &out.gain);
    alGetSourcef(src, AL_PITCH, &out.pitch);
    out.offset = playOffset(slot);
    alGetSource3f(src, AL_POSITION, &out.alPosition.x, &out.alPosition.y, &out.alPosition.z);
    return true;
}

}  // namespace ot
