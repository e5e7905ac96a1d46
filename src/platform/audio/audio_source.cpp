/*
 * Keeps each source's playback state as flags and positions, without touching any sound output.
 * play(), pause() and stop() change that state, and advance() moves the clip and the one-shots
 * forward by one frame's time. Awake sources are also listed per engine in g_registry, which
 * awake() fills and onDestroy() empties. Disabling runs through stop(), so a source enabled again
 * starts from position 0.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {

namespace {

// The sources of each live engine. Tests run many engines one after another, so each keeps
// its own list; a list is dropped when its last source leaves.
struct EngineSources {
    const Engine* engine;
    std::vector<AudioSource*> sources;
};
std::vector<EngineSources> g_registry;

std::vector<AudioSource*>* sourcesOf(const Engine& engine) {
    for (EngineSources& e : g_registry)
        if (e.engine == &engine) return &e.sources;
    return nullptr;
}

// One-shot voices take ids with the top bit set; a source's id (its object id) never has it.
constexpr uint64_t kOneShotIdBit = uint64_t{1} << 63;
uint64_t g_nextOneShotId = 1;

float clipLength(const AudioClipPtr& clip) {
    return clip ? clip->length() : 0.0f;
}

}  // namespace

const std::vector<AudioSource*>& AudioSource::all() {
    return allOf(Engine::current());
}

const std::vector<AudioSource*>& AudioSource::allOf(const Engine& engine) {
    // Gives an engine without sources a valid empty list. A list found in g_registry may move or
    // vanish when a source awakes or is destroyed, so don't hold the reference across either.
    static const std::vector<AudioSource*> none;
    const auto* list = sourcesOf(engine);
    return list ? *list : none;
}

uint64_t AudioSource::voiceId() const {
    const ObjectId i = id();
    // Generation 2 with index 5 gives 0x200000005; the mask clears bit 63 so the result can't
    // equal a one-shot's id.
    return ((uint64_t{i.generation} << 32) | i.index) & ~kOneShotIdBit;
}

void AudioSource::play() {
    if (!isActiveAndEnabled() || clipLength(clip) <= 0.0f) return;
    // Only a paused source keeps its position; one already sounding falls through and restarts at
    // 0.
    if (paused_ && playing_) {
        paused_ = false;
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0;
}

void AudioSource::pause() {
    if (playing_) paused_ = true;
}

void AudioSource::unPause() {
    paused_ = false;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    oneShots_.clear();
}

void AudioSource::playOneShot(const AudioClipPtr& oneShotClip, float volumeScale) {
    if (!isActiveAndEnabled() || clipLength(oneShotClip) <= 0.0f) return;
    oneShots_.push_back(OneShot{oneShotClip, volumeScale, 0.0f, kOneShotIdBit | g_nextOneShotId++});
}

void AudioSource::setTime(float seconds) {
    // Without a clip the length is 0, so the position becomes 0.
    time_ = std::clamp(seconds, 0.0f, clipLength(clip));
}

void AudioSource::advance(float dt) {
    if (paused_) return;  // one-shots wait with the source
    // A negative pitch counts as 0: the position holds still instead of running backwards.
    const float step = dt * std::max(pitch, 0.0f);
    if (playing_) {
        const float length = clipLength(clip);
        time_ += step;
        if (length <= 0.0f) {
            // The clip was taken away while playing.
            playing_ = false;
            time_ = 0;
        } else if (time_ >= length) {
            if (loop) {
                // Keeps the overshoot so the loop stays in time: 1.9 s plus a 0.25 s step in a 2 s
                // clip lands at 0.15 s.
                time_ = std::fmod(time_, length);
            } else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    // One-shots advance even when the source's own clip isn't playing.
    for (OneShot& shot : oneShots_) shot.time += step;
    std::erase_if(oneShots_, [](const OneShot& s) { return s.time >= clipLength(s.clip); });
}

void AudioSource::awake() {
    const Engine& e = engine();
    auto* list = sourcesOf(e);
    if (!list) list = &g_registry.emplace_back(EngineSources{&e, {}}).sources;
    list->push_back(this);
    registeredIn_ = &e;
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    // Null if awake() never ran or the source has already left its list.
    if (!registeredIn_) return;
    for (size_t i = 0; i < g_registry.size(); ++i) {
        if (g_registry[i].engine != registeredIn_) continue;
        auto& list = g_registry[i].sources;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (list.empty()) g_registry.erase(g_registry.begin() + static_cast<long>(i));
        break;
    }
    registeredIn_ = nullptr;
}

void AudioSource::dumpFields(nlohmann::json& fields) const {
    fields["clip"] = clip ? clip->name : "";
    fields["loop"] = loop;
    fields["volume"] = volume;
    fields["pitch"] = pitch;
    fields["spatialBlend"] = spatialBlend;
    fields["playOnAwake"] = playOnAwake;
    fields["isPlaying"] = isPlaying();
    fields["isPaused"] = isPaused();
    fields["time"] = time_;
    fields["oneShots"] = oneShots_.size();
}

}  // namespace ot
