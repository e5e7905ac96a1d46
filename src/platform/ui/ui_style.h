// The UI's default look: palette, corner radii and text sizes on the 1280 x 720 reference
// canvas. Widgets start with these values, so a screen built with no styling of its own
// already reads well on a phone held sideways: dark translucent panels over the road, one
// strong accent colour for what can be pressed, and text no smaller than 20 px.
#pragma once

#include <string_view>

#include "platform/base/math.h"
#include "platform/render/canvas2d.h"

namespace ot::ui_style {

// Colours (straight alpha).
inline constexpr Vec4 kAccent{1.00f, 0.45f, 0.12f, 1.0f};      // buttons, fills, checks
inline constexpr Vec4 kAccentDark{0.78f, 0.30f, 0.06f, 1.0f};  // pressed accent
inline constexpr Vec4 kPanel{0.06f, 0.07f, 0.09f, 0.82f};      // overlay panels
inline constexpr Vec4 kPanelLight{0.16f, 0.18f, 0.22f, 1.0f};  // fields, rows, switches
inline constexpr Vec4 kTrack{1.0f, 1.0f, 1.0f, 0.16f};         // empty part of bars
inline constexpr Vec4 kText{0.96f, 0.97f, 1.0f, 1.0f};
inline constexpr Vec4 kTextDim{0.70f, 0.73f, 0.78f, 1.0f};
inline constexpr Vec4 kShadow{0.0f, 0.0f, 0.0f, 0.55f};         // text drop shadow
inline constexpr Vec4 kFocus{1.0f, 0.93f, 0.35f, 1.0f};         // keyboard/gamepad selection ring
inline constexpr Vec4 kFocusInside{0.09f, 0.10f, 0.13f, 1.0f};  // inside the ring
inline constexpr Vec4 kWhite{1, 1, 1, 1};

// Shapes, in reference pixels.
inline constexpr float kPanelRadius = 18;
inline constexpr float kButtonRadius = 14;
inline constexpr float kFieldRadius = 10;
inline constexpr float kFocusRingWidth = 4;
inline constexpr float kPressedScale = 0.95f;  // a pressed control shrinks about its centre
inline constexpr float kShadowOffset = 2;

// Text sizes, in reference pixels.
inline constexpr float kTitleSize = 46;
inline constexpr float kHeadingSize = 34;
inline constexpr float kBodySize = 28;
inline constexpr float kSmallSize = 22;

// "Coin", "ArrowLeft", ... for the dump; "None" for no icon.
std::string_view iconName(Icon icon);

}  // namespace ot::ui_style
