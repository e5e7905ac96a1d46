// Keyframe animation of transforms: a clip player and an animation state machine.
//
// A clip holds tracks; each track moves one child transform (by path from the animated
// object, "" for the object itself) through position and/or Euler-rotation keyframes,
// interpolated linearly. Both players advance in the per-frame phase on game time (so they
// halt at time scale 0) and write local transforms.
//
// Clip player rules:
// - Wrap modes: Once stops at the clip's end (the pose stays at the end frame); Loop wraps;
//   PingPong runs back and forth; ClampForever holds the end frame and keeps playing.
//   Time is clamped to [0, length] in Once and ClampForever, so a clip held at its end
//   turns back at once when its speed goes negative.
// - Starting a clip that is not playing rewinds it: to 0, or to its end with a negative
//   speed (which then plays it backwards to 0). A clip already playing goes on from where
//   it is.
// - A cross-fade moves the weights of the new clip up and every other clip down over the
//   fade length; each target's pose is the weighted blend, topped up with the target's
//   current pose while the weights sum to less than 1, so a clip faded in from nothing
//   (or after a clip stopped on its end frame) starts from wherever the target is.
//
// State machine rules: the first state is the entry state; each frame the current state's
// clip advances by game time x |speed|, then the first of its transitions whose condition
// holds is taken (a bool parameter's value, or, with no parameter, the clip having played
// to its end once), entering the new state at its start. play() switches at once, so the
// current state and its length read right after it are the new state's.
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
    std::string path;                // child path from the animated object, "" for itself
    std::vector<Keyframe> position;  // local position keys (empty: untouched)
    std::vector<Keyframe> rotation;  // local Euler keys (empty: untouched)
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
    float weight = 0;  // blend weight, 0..1
    float targetWeight = 0;
    float fadeSpeed = 0;  // weight per second while cross-fading
    bool enabled = false;
};

// The clip player ("animation player"): plays named clips with speed and wrap mode, and
// cross-fades between them.
class Animation : public Component {
  public:
    OT_COMPONENT(Animation)
    void addClip(AnimationClipPtr clip);  // the state takes the clip's wrap mode
    // Null when absent; valid until the next addClip.
    AnimationState* state(std::string_view clipName);
    bool play(std::string_view clipName);
    void crossFade(std::string_view clipName, float fadeLength = 0.3f);
    void stop();  // every clip, rewound; the pose stays as it is
    bool isPlaying(std::string_view clipName) const;
    bool isPlaying() const;  // any clip

    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    // One animated object (by path) and this frame's blend of its pose.
    struct Channel {
        std::string path;
        Ref<SceneObject> target;
        float positionWeight = 0, rotationWeight = 0;
        Vec3 positionSum{0, 0, 0};
        Quat rotationSum{0, 0, 0, 0};
    };
    void bindTracks(size_t stateIndex);
    void rewind(AnimationState& s) const;
    bool resolve(Channel& c);

    std::vector<AnimationState> states_;
    std::vector<std::vector<int>> trackChannels_;  // per state, per track: index in channels_
    std::vector<Channel> channels_;
};

// One state of the state machine: a clip, and the transitions out of it.
struct AnimatorTransition {
    std::string toState;
    std::string parameter;  // bool parameter; empty: taken when the state's clip ends
    bool value = true;      // taken when the parameter has this value
};
struct AnimatorStateData {
    std::string name;
    AnimationClipPtr clip;
    float speed = 1.0f;
    bool loop = false;
    std::vector<AnimatorTransition> transitions;
};

// The animation state machine: states with clips, bool parameters, transitions.
class Animator final : public Component {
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
    int findState(std::string_view name) const;
    void bindTracks();
    void applyPose();

    int current_ = 0;
    float stateTime_ = 0;  // seconds of clip played in the current state (x |speed|)
    std::vector<std::pair<std::string, bool>> params_;
    std::vector<std::vector<Ref<SceneObject>>> targets_;  // per state, per track
};

}  // namespace ot
