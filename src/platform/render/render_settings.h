// The look of a scene's world: sky, ambient light and fog. A scene builder sets these when
// it builds (renderSettings() = {...}); the renderer reads them every frame and puts the
// defaults back when a scene unloads, so one level's fog never leaks into the next scene.
//
// Colours here are linear RGB, like mesh colours (colorFromHex in mesh_builder.h converts
// screen colour codes); the renderer encodes the lit result for the screen.
#pragma once

#include "platform/base/math.h"

namespace ot {

enum class FogMode {
    Off,
    Linear,              // from fogStart (clear) to fogEnd (all fog)
    Exponential,         // 1 - exp(-density * distance)
    ExponentialSquared,  // 1 - exp(-(density * distance)^2)
};

struct RenderSettings {
    // Sky gradient, by the height of the view direction above the horizon.
    Vec3 skyZenith{0.06f, 0.22f, 0.62f};
    Vec3 skyHorizon{0.50f, 0.68f, 0.88f};
    Vec3 skyGround{0.30f, 0.31f, 0.33f};  // below the horizon (hidden by fog when it is on)
    float skyCurve = 0.6f;                // 0..1: higher brings the zenith colour further down
    // The sun's glow around its direction (the enabled directional light's forward).
    Vec3 sunGlowColor{1.0f, 0.80f, 0.55f};
    float sunGlowStrength = 0.6f;    // 0 = none
    float sunGlowSharpness = 40.0f;  // higher = tighter halo
    float sunDiscSize = 1.2f;        // angular radius of the visible sun, degrees (0 = none)

    // Ambient light, blended by surface facing between the ground and sky colours.
    Vec3 ambientSky{0.42f, 0.48f, 0.60f};
    Vec3 ambientGround{0.22f, 0.20f, 0.18f};
    float ambientIntensity = 1.0f;

    // Distance fog.
    FogMode fogMode = FogMode::Linear;
    Vec3 fogColor{0.55f, 0.68f, 0.85f};
    float fogStart = 60.0f;  // world units
    float fogEnd = 650.0f;
    float fogDensity = 0.004f;
    float fogSunScatter = 0.5f;  // fog looking toward the sun takes on the glow colour
    // The sky fades into the fog colour below this height of the view direction (0..1, the
    // sine of the elevation), so fog runs to the horizon without a seam.
    float skyFogHeight = 0.12f;

    // Multiplies the whole lit colour (a cheap exposure control), usually 1.
    float exposure = 1.0f;

    // Whether lamps (point lights) may light this scene's world. The renderer readies their
    // shader programs when the scene first shows, so the first lamp to come into view does
    // not stall a frame; a scene that never has lamps says false and is spared those
    // programs (megabytes of the driver's compiled code). A lamp still lights there: its
    // programs are then built when first needed.
    bool pointLights = true;
};

// The settings of the running scene.
RenderSettings& renderSettings();

// Fog amount 0..1 at a view depth (distance along the camera's forward) under the given
// settings; the shaders use the same law.
float fogFactor(const RenderSettings& s, float depth);

}  // namespace ot
