// The in-race settings overlay's panel: steering speed, steering and throttle modes, keyboard
// use and music, with a close button back to the pause overlay. The race screen builds it
// into its own canvas (hidden) and shows it when the pause overlay asks.
//
// Object paths under the returned object "GamePauseSettings/Panel": SteerSpeed, SteerValue,
// SteerMode, ThrottleMode, UseKeyboard, Music, Close.
#pragma once

namespace ot {
class GamePauseSettings;
class Transform;
}  // namespace ot

namespace ot::content {

// Builds the overlay under `parent` (normally a canvas) and returns its component, on the
// overlay's root object. The overlay starts hidden.
GamePauseSettings& buildGamePauseSettings(Transform& parent);

}  // namespace ot::content
