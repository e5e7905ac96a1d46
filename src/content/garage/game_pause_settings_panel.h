// The in-race settings overlay: steering speed, steering and throttle modes, keyboard use
// and music, with a back button to the pause overlay. Built in the race overlays' look (a
// dimmed layer over the ride with a card in the middle) into the race interface's overlay
// canvas. It is built shown, so that it applies the stored settings to the ride when the
// ride starts; the race screen hides it right after and shows it when the pause overlay asks.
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

// Builds the overlay under `parent` and returns its component.
GamePauseSettings& buildGamePauseSettings(Transform& parent);

}  // namespace ot::content
