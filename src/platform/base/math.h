// The game's math: glm types plus the conventions the game logic is written in.
//
// World axes: x right, y up, z forward (the road runs along +z); angles in degrees.
// Euler angles are applied z first, then x, then y (roll, pitch, yaw), and read back in
// [0, 360). Rotations use the standard matrices, so a positive yaw turns +z toward +x
// and a positive pitch turns +z toward -y (nose down).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ot {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
}  // namespace vec3

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

// Rotation of `degrees` about `axis` (need not be normalised).
Quat angleAxis(float degrees, Vec3 axis);
// Rotation from Euler angles in degrees: z, then x, then y.
Quat eulerToQuat(Vec3 degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 quatToEuler(Quat q);

// Scalar helpers with the clamping rules the game logic expects.
inline float clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline int clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }
// A + B, held at the int range's ends instead of wrapping (coin totals).
inline int addSaturated(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}
// Linear interpolation with t clamped to [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float inverseLerp(float a, float b, float v) {
    return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
}
// Moves `current` toward `target` by at most `maxDelta`.
float moveTowards(float current, float target, float maxDelta);
// Wraps t into [0, length).
float repeat(float t, float length);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float deltaAngle(float current, float target);
// Interpolates angles along the shortest way, t clamped.
float lerpAngle(float a, float b, float t);
// Critically damped spring toward target; velocity is kept by the caller.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline bool approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

// Spherical interpolation of rotations, t clamped.
Quat slerp(Quat a, Quat b, float t);
// Normalised linear interpolation of rotations the short way round, t clamped: the cheap blend
// the lean and settle effects use every frame.
Quat nlerp(Quat a, Quat b, float t);
// Rotation turning `forward` (+z) to `dir` with `up` kept as close to +y as possible.
Quat lookRotation(Vec3 dir, Vec3 up = vec3::up);

}  // namespace ot
