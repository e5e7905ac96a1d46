// The sound output: mirrors the game's audio sources onto OpenAL sources.
//
// The game keeps every audio source's logical state (clip, playing, paused, position) on
// its own clock, so a headless run behaves like a live one. Each frame the game hands the
// device one VoiceState per playing or paused source and the device makes the speakers
// follow: it creates, updates and stops OpenAL sources, uploads each clip's samples once,
// and moves a source's playback offset only when it has drifted from the game's position
// by more than a tenth of a second (the two clocks run apart by a few milliseconds a
// frame, and seeking every frame would be audible).
//
// Design decisions:
// - OpenAL types stay out of this header: game code includes it, OpenAL stays in here.
// - The game's world is left-handed (x right, y up, z forward) and OpenAL's is
//   right-handed, so every position and direction has its z negated on the way in.
// - Spatial blend 0 plays at the listener (head-relative), 1 at the world position with
//   an inverse-distance rolloff; values in between move the sound toward the listener.
// - No device is not an error: open() falls back to OpenAL Soft's null output, and when
//   even that fails every call is a silent no-op.
// - Steady state allocates nothing: voice slots, the source pool and the clip buffers
//   are only grown when a frame brings more voices or a new clip than ever before.
// - Clips longer than AudioClip::kStreamSeconds (the music) are streamed from the game's
//   own samples through a short queue of small buffers, topped up at each sync, instead of
//   being copied whole into OpenAL: a piece of music would otherwise sit in memory twice. A
//   voice that runs dry (the game stalled for longer than the queue lasts) restarts at the
//   game's position on the next sync. A packed clip is unpacked a chunk at a time as it is
//   queued; a fed one is read without waiting (a part not made yet plays as silence).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/audio_clip.h"

namespace ot {

// One playing or paused game-side audio source, as the game sees it this frame.
struct VoiceState {
    uint64_t id = 0;                  // stable id of the game-side source
    const AudioClip* clip = nullptr;  // may be null (nothing to hear)
    bool playing = false;
    bool paused = false;
    bool loop = false;
    float volume = 1.0f;            // 0..1
    float pitch = 1.0f;             // playback speed multiplier, usually 1
    float position = 0.0f;          // seconds into the clip, from the game's clock
    float spatialBlend = 0.0f;      // 0 = flat, 1 = fully positional
    glm::vec3 worldPosition{0.0f};  // game world coordinates
};

// What the device is doing with one voice (for tests and diagnostics).
struct ChannelInfo {
    bool playing = false;  // the OpenAL source is playing
    bool paused = false;   // the OpenAL source is paused
    bool looping = false;
    bool headRelative = false;
    float gain = 0.0f;
    float pitch = 0.0f;
    float offset = 0.0f;         // seconds into the clip
    glm::vec3 alPosition{0.0f};  // OpenAL coordinates (right-handed)
};

class AudioDevice {
  public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output (or the null output). Returns isOpen(). Never logs about a
    // missing device; quiets OpenAL Soft's own log unless ALSOFT_LOGLEVEL is set.
    bool open();
    // Stops everything and releases every source, buffer and the device. Safe to repeat.
    void close();
    bool isOpen() const { return device_ != nullptr; }
    // Name of the output in use ("" when closed).
    const std::string& deviceName() const { return deviceName_; }

    // The ear: position, facing and up in game world coordinates.
    void setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up);
    glm::vec3 listenerPosition() const { return listenerPosition_; }  // game world coordinates

    // Focus loss: silences and freezes all output until setPaused(false). Voices keep
    // syncing meanwhile, so on return each resumes at the game's position.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Makes the output follow this frame's voices. Voices absent from the list are stopped
    // and their sources returned to the pool. Ids must be unique within one call.
    void sync(std::span<const VoiceState> voices);

    // Fire and forget: plays a clip once from the start. Up to kMaxOneShots sound at a
    // time; beyond that the oldest is cut. Position is in game world coordinates.
    void playOneShot(const AudioClip* clip, float volume, float pitch, glm::vec3 position,
                     float spatialBlend);

    // Diagnostics.
    int voiceCount() const { return static_cast<int>(slots_.size()); }
    int oneShotCount() const;    // one-shots still sounding
    int playingSources() const;  // OpenAL sources playing, pooled ones included
    int sourcesCreated() const { return sourcesCreated_; }  // OpenAL sources alive
    int buffersCreated() const { return static_cast<int>(buffers_.size()); }
    bool channel(uint64_t id, ChannelInfo& out) const;

    static constexpr int kMaxOneShots = 24;
    static constexpr float kResyncSeconds = 0.1f;  // drift allowed before seeking
    static constexpr float kReferenceDistance = 8.0f;
    static constexpr float kMaxDistance = 400.0f;
    static constexpr int kStreamBuffers = 8;              // queued per streamed voice ...
    static constexpr float kStreamChunkSeconds = 0.125f;  // ... each this long: a second ahead

  private:
    struct Slot {
        uint64_t id = 0;
        unsigned source = 0;              // ALuint
        const AudioClip* clip = nullptr;  // clip bound to the source
        float clipLength = 0.0f;
        bool started = false;  // we started it since the clip was bound
        uint64_t seenFrame = 0;
        // Last values given to OpenAL, so unchanged ones are not sent again.
        float gain = -1.0f, pitch = -1.0f;
        int looping = -1, relative = -1;
        glm::vec3 position{0.0f};
        // Streaming (see AudioClip::kStreamSeconds): the queue is a ring over the slot's buffers,
        // each holding the samples from chunkStart for chunkLength.
        bool streamed = false;
        unsigned streamBuffer[kStreamBuffers] = {};  // ALuint, made on first use
        size_t chunkStart[kStreamBuffers] = {}, chunkLength[kStreamBuffers] = {};
        int queueHead = 0, queued = 0;
        size_t nextSample = 0;   // where the next chunk starts
        bool streamEnd = false;  // a one-time clip has queued its last chunk
    };
    struct OneShot {
        unsigned source = 0;
        uint64_t startedAt = 0;  // play order, for cutting the oldest
    };
    struct Buffer {
        unsigned buffer = 0;            // ALuint
        const int16_t* data = nullptr;  // to notice a different clip at the same address
        size_t count = 0;
    };

    unsigned bufferFor(const AudioClip* clip);
    static bool streams(const AudioClip* clip);
    void startStream(Slot& slot, float seconds);  // from there, stopped, queue full
    void topUpStream(Slot& slot, bool loop);
    float playOffset(const Slot& slot) const;  // seconds into the clip, streamed or not
    unsigned takeSource();
    void releaseSource(unsigned source);
    void releaseSlot(Slot& slot);  // its source and stream buffers back to the pools
    void applySpatial(unsigned source, float spatialBlend, glm::vec3 worldPosition,
                      Slot* cache = nullptr);
    void updateSlot(Slot& slot, const VoiceState& voice);
    int findSlot(uint64_t id, size_t hint) const;

    void* device_ = nullptr;                // ALCdevice*
    void* context_ = nullptr;               // ALCcontext*
    void (*pauseDevice_)(void*) = nullptr;  // alcDevicePauseSOFT when present
    void (*resumeDevice_)(void*) = nullptr;
    std::string deviceName_;
    bool paused_ = false;
    uint64_t frame_ = 0;
    uint64_t oneShotCounter_ = 0;
    int sourcesCreated_ = 0;
    glm::vec3 listenerPosition_{0.0f};
    std::vector<Slot> slots_;
    std::vector<unsigned> freeSources_;
    std::vector<unsigned> freeStreamBuffers_;
    std::vector<int16_t> streamChunk_;  // a packed clip's chunk on its way to OpenAL
    std::vector<OneShot> oneShots_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
};

}  // namespace ot
