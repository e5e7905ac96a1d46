// The riding rules as rates per second. The rules were tuned on a phone at 60 frames a second,
// many of them as a fixed step every frame (a tenth of a degree more wheelie tilt, 0.3 degree
// more camera lean) or as an ease that covers a fixed share of the way every frame. These turn
// such a step into the same change per second, so a ride plays the same at 30, 144 or 240
// frames a second and exactly as tuned at 60.
#pragma once

namespace ot {

inline constexpr float kTunedFrameTime = 1.0f / 60;  // seconds of the frame the rules were tuned at

// How many tuned frames `dt` seconds are worth: a step of s a frame is s x tunedFrames(dt)
// (exactly s at a frame time of 1/60).
inline float tunedFrames(float dt) {
    return dt / kTunedFrameTime;
}

// The share of the way that an ease covering `perFrame` of what is left every tuned frame
// covers in `dt` seconds (`perFrame` clamped to [0, 1]; 1 stays a snap, whatever dt is).
float easeOver(float perFrame, float dt);

}  // namespace ot
