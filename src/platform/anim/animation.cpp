/*
 * Poses scene objects from keyframe clips in two ways. Animation keeps a weighted state per clip:
 * play and crossFade only set weights and fades, and update then advances the clips, sums their
 * poses per object path in channels the clips share, and writes the blended result. Animator is a
 * state machine that runs one state at a time: its update advances the time, takes at most one
 * transition and writes that state's pose directly, without blending. Both look objects up by path
 * and try again on later frames while one is not found.
 */
#include "platform/anim/animation.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {

namespace {

// The value of a key list at time t: linear between keys, held before the first and after
// the last.
Vec3 sampleKeys(const std::vector<Keyframe>& keys, float t) {
    // The key list must not be empty, which the callers check, and must be in time order. With
    // values 0 at 0 s and 10 at 2 s, t = 0.5 gives 2.5. Two keys at the same time make a step:
    // that exact time gives the earlier one, and anything later starts from the second.
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& b = keys[i];
        if (t > b.time) continue;
        const Keyframe& a = keys[i - 1];
        const float span = b.time - a.time;
        return span > 0 ? a.value + (b.value - a.value) * ((t - a.time) / span) : b.value;
    }
    return keys.back().value;
}

float clipLength(const AnimationClipPtr& clip) {
    return clip ? std::max(clip->length, 0.0f) : 0.0f;
}

const char* wrapModeName(WrapMode m) {
    switch (m) {
        case WrapMode::Once:
            return "Once";
        case WrapMode::Loop:
            return "Loop";
        case WrapMode::PingPong:
            return "PingPong";
        case WrapMode::ClampForever:
            return "ClampForever";
    }
    return "";
}

// Adds q to a running weighted sum of rotations, on the same side of the sphere as the sum
// so that q and -q (the same rotation) do not cancel.
void addRotation(Quat& sum, Quat q, float w) {
    if (glm::dot(sum, q) < 0) q = -q;
    sum += q * w;
}

}  // namespace

// --- Animation ---------------------------------------------------------------------------

void Animation::addClip(AnimationClipPtr clip) {
    if (!clip) return;
    AnimationState s;
    s.wrapMode = clip->wrapMode;
    s.clip = std::move(clip);
    size_t index = 0;
    while (index < states_.size() && states_[index].clip->name != s.clip->name) ++index;
    if (index == states_.size()) {
        states_.push_back(std::move(s));
        trackChannels_.emplace_back();
    } else {
        // A clip of the same name takes over the slot with a fresh state, so the old time, speed
        // and weight are dropped.
        states_[index] = std::move(s);
    }
    bindTracks(index);
}

void Animation::bindTracks(size_t stateIndex) {
    std::vector<int>& out = trackChannels_[stateIndex];
    out.clear();
    for (const AnimationTrack& track : states_[stateIndex].clip->tracks) {
        int found = -1;
        for (size_t c = 0; c < channels_.size() && found < 0; ++c)
            if (channels_[c].path == track.path) found = static_cast<int>(c);
        if (found < 0) {
            // Clips that move the same path share one channel, which is how their poses meet in
            // update. Indices are stored, not pointers, since channels_ can still grow.
            channels_.push_back(Channel{track.path, {}, 0, 0, {}, {}});
            found = static_cast<int>(channels_.size()) - 1;
        }
        out.push_back(found);
    }
}

bool Animation::resolve(Channel& c) {
    if (c.target) return true;
    Transform* t = c.path.empty() ? &transform() : transform().find(c.path);
    if (!t) return false;  // not built yet, or gone: tried again next frame
    c.target = &t->sceneObject();
    return true;
}

AnimationState* Animation::state(std::string_view clipName) {
    for (AnimationState& s : states_)
        if (s.clip->name == clipName) return &s;
    return nullptr;
}

void Animation::rewind(AnimationState& s) const {
    // A clip played backwards starts at its end; from 0 a Once clip would count as ended on its
    // first update.
    s.time = s.speed < 0 ? clipLength(s.clip) : 0.0f;
}

bool Animation::play(std::string_view clipName) {
    AnimationState* target = state(clipName);
    if (!target) return false;
    for (AnimationState& s : states_) {
        if (&s == target) continue;
        s.enabled = false;
        s.weight = s.targetWeight = 0;
    }
    // Playing a clip that already runs does not restart it; only a stopped or ended one is
    // rewound.
    if (!target->enabled) rewind(*target);
    target->enabled = true;
    target->weight = target->targetWeight = 1;
    // With no fade speed, update sets the weight straight to the target.
    target->fadeSpeed = 0;
    return true;
}

void Animation::crossFade(std::string_view clipName, float fadeLength) {
    AnimationState* target = state(clipName);
    if (!target) return;
    if (fadeLength <= 0) {
        play(clipName);
        return;
    }
    // Weight change per second: a fade of 0.5 s gives 2, so a frame of 0.1 s moves a weight by
    // 0.2.
    const float fadeSpeed = 1.0f / fadeLength;
    for (AnimationState& s : states_) {
        if (&s == target || !s.enabled) continue;
        s.targetWeight = 0;
        s.fadeSpeed = fadeSpeed;
    }
    // A target still running, perhaps halfway through fading out, keeps its time and fades up from
    // its present weight.
    if (!target->enabled) {
        rewind(*target);
        target->enabled = true;
        target->weight = 0;
    }
    target->targetWeight = 1;
    target->fadeSpeed = fadeSpeed;
}

// No transform is written, so the objects stay in their last pose.
void Animation::stop() {
    for (AnimationState& s : states_) {
        s.enabled = false;
        s.weight = s.targetWeight = 0;
        s.time = 0;
    }
}

bool Animation::isPlaying(std::string_view clipName) const {
    for (const AnimationState& s : states_)
        if (s.clip->name == clipName) return s.enabled;
    return false;
}

bool Animation::isPlaying() const {
    for (const AnimationState& s : states_)
        if (s.enabled) return true;
    return false;
}

void Animation::update() {
    const float dt = engine().time().deltaTime;
    for (Channel& c : channels_) {
        c.positionWeight = c.rotationWeight = 0;
        c.positionSum = Vec3(0);
        // All zeros, not the identity, which would count as a rotation of its own in the sum.
        c.rotationSum = Quat(0, 0, 0, 0);
    }
    bool any = false;
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        if (!s.enabled) continue;

        // Fade toward the target weight; a clip faded out stops.
        if (s.fadeSpeed > 0) {
            s.weight = moveTowards(s.weight, s.targetWeight, s.fadeSpeed * dt);
        } else {
            s.weight = s.targetWeight;
        }
        if (s.targetWeight <= 0 && s.weight <= 0) {
            s.enabled = false;
            continue;
        }

        // Advance and wrap.
        const float length = clipLength(s.clip);
        s.time += dt * s.speed;
        float sampleTime = s.time;
        bool ended = false;
        switch (s.wrapMode) {
            case WrapMode::Loop:
                if (length > 0) s.time = sampleTime = repeat(s.time, length);
                break;
            case WrapMode::PingPong:
                if (length > 0) {
                    s.time = repeat(s.time, 2 * length);
                    // The second half of the double length runs backwards: with length 2, time 3
                    // samples at 1.
                    sampleTime = s.time <= length ? s.time : 2 * length - s.time;
                }
                break;
            case WrapMode::ClampForever:
                // Unlike Once, the clip stays enabled and writes its end pose again on later
                // frames.
                s.time = sampleTime = clamp(s.time, 0.0f, length);
                break;
            case WrapMode::Once:
                // Only noted here, so that the end pose is still added below before the clip is
                // disabled.
                ended = s.speed >= 0 ? s.time >= length : s.time <= 0;
                s.time = sampleTime = clamp(s.time, 0.0f, length);
                break;
        }

        // Weighted pose of this clip.
        const float w = s.weight;
        const auto& tracks = s.clip->tracks;
        for (size_t k = 0; k < tracks.size(); ++k) {
            Channel& c = channels_[static_cast<size_t>(trackChannels_[i][k])];
            // A track without position keys adds no weight, so it does not pull the position
            // toward zero.
            if (!tracks[k].position.empty()) {
                c.positionSum += sampleKeys(tracks[k].position, sampleTime) * w;
                c.positionWeight += w;
            }
            if (!tracks[k].rotation.empty()) {
                addRotation(c.rotationSum, eulerToQuat(sampleKeys(tracks[k].rotation, sampleTime)),
                            w);
                c.rotationWeight += w;
            }
        }
        any = true;
        if (ended) {
            // The end frame was written above and stays.
            s.enabled = false;
            s.weight = s.targetWeight = 0;
        }
    }
    if (!any) return;

    for (Channel& c : channels_) {
        if (c.positionWeight <= 0 && c.rotationWeight <= 0) continue;
        if (!resolve(c)) continue;
        Transform& t = c.target->transform();
        if (c.positionWeight > 0) {
            const float w = c.positionWeight;
            // Weights adding up to 1 or more are averaged; below that the present position fills
            // the rest. A clip value of 10 at weight 0.4 over a present 5 gives 4 + 3 = 7.
            t.setLocalPosition(w >= 1 ? c.positionSum / w
                                      : c.positionSum + t.localPosition() * (1 - w));
        }
        if (c.rotationWeight > 0) {
            const float w = c.rotationWeight;
            Quat sum = c.rotationSum;
            // The same fill for rotations; above 1 no division is needed, because normalising
            // removes the scale.
            if (w < 1) addRotation(sum, t.localRotation(), 1 - w);
            t.setLocalRotation(sum);  // normalised by the transform
        }
    }
}

void Animation::dumpFields(nlohmann::json& fields) const {
    nlohmann::json list = nlohmann::json::array();
    for (const AnimationState& s : states_) {
        // The time listed is the stored one, not the sampled one, so for PingPong it can run up to
        // twice the clip length.
        list.push_back({{"name", s.clip->name},
                        {"playing", s.enabled},
                        {"time", s.time},
                        {"speed", s.speed},
                        {"weight", s.weight},
                        {"wrapMode", wrapModeName(s.wrapMode)}});
    }
    fields["states"] = std::move(list);
}

// --- Animator ----------------------------------------------------------------------------

int Animator::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::play(std::string_view stateName) {
    const int i = findState(stateName);
    if (i < 0) return;
    // Restarts the state even if it is the current one; the pose follows with the next update.
    current_ = i;
    stateTime_ = 0;
}

void Animator::setBool(std::string_view name, bool value) {
    for (auto& [n, v] : params_)
        if (n == name) {
            v = value;
            return;
        }
    params_.emplace_back(std::string(name), value);
}

bool Animator::getBool(std::string_view name) const {
    for (const auto& [n, v] : params_)
        if (n == name) return v;
    // A parameter not set yet reads as false, so a transition waiting for false can be taken at
    // once.
    return false;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return current_ < static_cast<int>(states.size()) ? states[static_cast<size_t>(current_)].name
                                                      : none;
}

float Animator::currentStateLength() const {
    if (current_ >= static_cast<int>(states.size())) return 0;
    const AnimatorStateData& s = states[static_cast<size_t>(current_)];
    const float length = clipLength(s.clip);
    const float rate = std::fabs(s.speed);
    // Seconds of play, not clip time: a clip of 3 s at speed 2 or -2 takes 1.5 s, and at speed 0
    // it never ends.
    return rate > 0 ? length / rate : INFINITY;
}

void Animator::bindTracks() {
    // States are scene data, set before the machine starts; rebind if they were replaced.
    targets_.resize(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        const size_t n = states[i].clip ? states[i].clip->tracks.size() : 0;
        if (targets_[i].size() != n) targets_[i].assign(n, Ref<SceneObject>());
    }
}

void Animator::start() {
    bindTracks();
    applyPose();
}

void Animator::update() {
    if (states.empty()) return;
    if (targets_.size() != states.size()) bindTracks();
    if (current_ >= static_cast<int>(states.size())) current_ = 0;

    const AnimatorStateData& s = states[static_cast<size_t>(current_)];
    const float length = clipLength(s.clip);
    // Counts up for a negative speed too, and is not wrapped for a looping state; applyPose does
    // the reversing and wrapping. So a transition without a parameter fires after one pass of a
    // loop as well.
    stateTime_ += engine().time().deltaTime * std::fabs(s.speed);

    // The first match in list order wins, and one is taken per frame. A state without a clip has
    // length 0, so its transition without a parameter is met on its first update.
    for (const AnimatorTransition& t : s.transitions) {
        const bool take =
            t.parameter.empty() ? stateTime_ >= length : getBool(t.parameter) == t.value;
        if (!take) continue;
        const int next = findState(t.toState);
        if (next < 0) continue;  // a transition to a state the scene does not have
        current_ = next;
        stateTime_ = 0;
        break;
    }
    applyPose();
}

void Animator::applyPose() {
    if (current_ >= static_cast<int>(states.size())) return;
    const size_t index = static_cast<size_t>(current_);
    const AnimatorStateData& s = states[index];
    if (!s.clip || index >= targets_.size()) return;
    const float length = clipLength(s.clip);
    float t = s.loop && length > 0 ? repeat(stateTime_, length) : clamp(stateTime_, 0.0f, length);
    // With length 2, a stateTime_ of 0.5 samples at 1.5.
    if (s.speed < 0) t = length - t;

    const auto& tracks = s.clip->tracks;
    auto& refs = targets_[index];
    if (refs.size() != tracks.size()) refs.assign(tracks.size(), Ref<SceneObject>());
    for (size_t k = 0; k < tracks.size(); ++k) {
        // Looked up once and remembered; a path with no object yet is skipped and searched again
        // at the next pose.
        if (!refs[k]) {
            Transform* found =
                tracks[k].path.empty() ? &transform() : transform().find(tracks[k].path);
            if (!found) continue;
            refs[k] = &found->sceneObject();
        }
        Transform& target = refs[k]->transform();
        if (!tracks[k].position.empty()) target.setLocalPosition(sampleKeys(tracks[k].position, t));
        if (!tracks[k].rotation.empty())
            target.setLocalEulerAngles(sampleKeys(tracks[k].rotation, t));
    }
}

void Animator::dumpFields(nlohmann::json& fields) const {
    fields["state"] = currentStateName();
    fields["stateTime"] = stateTime_;
    fields["stateLength"] = currentStateLength();
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [n, v] : params_) params[n] = v;
    fields["parameters"] = std::move(params);
}

}  // namespace ot
