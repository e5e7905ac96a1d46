// Keyframe animation of transforms: a clip player and an animation state machine.
//
// A clip holds tracks; each track moves one child transform (by path from the animated
// object, "" for the object itself) through position and/or Euler-rotation keyframes,
// interpolated linearly. Both players advance in the per-frame phase on game time (so they
// halt at time scale 0) and write local transforms.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

struct Keyframe {
    float time;  // seconds
    Vec3 value;  // position, or Euler angles in degrees
};

struct AnimationTrack {
    std::string path;                 // child path from the animated object, "" for itself
    std::vector<Keyframe> position;   // local position keys (empty: untouched)
    std::vector<Keyframe> rotation;   // local Euler keys (empty: untouched)
};

struct AnimationClipData {
    std::string name;
    float length = 1.0f;  // seconds
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationTrack> tracks;
};
using AnimationClipPtr = std::shared_ptr<const AnimationClipData>;

// Per-clip playback settings of a clip player ("animation["Throttle"].speed").
struct AnimationState {
    AnimationClipPtr clip;
    float speed = 1.0f;
    WrapMode wrapMode = WrapMode::Once;
    float time = 0;
    float weight = 0;         // blend weight, 0..1
    float targetWeight = 0;
    float fadeSpeed = 0;      // weight per second while cross-fading
    bool enabled = false;
};

// The clip player ("animation player"): plays named clips with speed and wrap mode, and
// cross-fades between them.
class Animation : public Component {
public:
    OT_COMPONENT(Animation)
    void addClip(AnimationClipPtr clip);  // the state takes the clip's wrap mode
    AnimationState* state(std::string_view clipName);  // null when absent
    bool play(std::string_view clipName);
    void crossFade(std::string_view clipName, float fadeLength = 0.3f);
    void stop();
    bool isPlaying(std::string_view clipName) const;

    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

private:
    std::vector<AnimationState> states_;
};

// One state of the state machine: a clip, and the transitions out of it.
struct AnimatorTransition {
    std::string toState;
    std::string parameter;   // bool parameter; empty: taken when the state's clip ends
    bool value = true;       // taken when the parameter has this value
};
struct AnimatorStateData {
    std::string name;
    AnimationClipPtr clip;
    float speed = 1.0f;
    bool loop = false;
    std::vector<AnimatorTransition> transitions;
};

// The animation state machine: states with clips, bool parameters, transitions.
class Animator : public Component {
public:
    OT_COMPONENT(Animator)
    std::vector<AnimatorStateData> states;  // the first is the entry state

    void play(std::string_view stateName);  // jumps to the state at its start
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    // The state that is current on the first layer, and its clip's length in seconds.
    const std::string& currentStateName() const;
    float currentStateLength() const;
    float currentStateTime() const { return stateTime_; }

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

private:
    int current_ = 0;
    float stateTime_ = 0;
    std::vector<std::pair<std::string, bool>> params_;
};

}  // namespace ot
