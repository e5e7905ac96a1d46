// The in-race settings overlay: steering speed, steering and throttle modes, keyboard use
// and music, with a back button to the pause overlay. Built in the race overlays' look (a
// dimmed layer over the ride with a card in the middle) into the race interface's overlay
// canvas, hidden; the race screen shows it when the pause overlay asks.
//
// Object paths under `parent`:
//   PauseSettings            GamePauseSettings (the layer: shown and hidden as a whole)
//     Card/{Title, SteerSpeed, SteerValue, SteerMode, ThrottleMode, UseKeyboard, Music, Back}
#pragma once

namespace ot {
class GamePauseSettings;
class Transform;
}  // namespace ot

namespace ot::content {

// Builds the overlay under `parent` and returns its component. The overlay starts hidden.
GamePauseSettings& buildGamePauseSettings(Transform& parent);

}  // namespace ot::content
