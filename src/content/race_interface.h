// The race interface template "RaceInterface", which the level's root creates for every ride:
// the heads-up display over the road and the five overlays, laid out on the 1280 x 720
// canvas of a phone held sideways.
//
// The tree (names as in the dump; scripts click by these paths):
//   RaceInterface                 GameScene, the click sound
//     Hud                         canvas of the riding display (arrow keys steer, no menu keys)
//       HealthImage               red crash vignette
//       Speed, Distance           top left
//       TimeTrial                 the clock panel, top centre: Seconds, Hundredths
//       Coins                     top right: Icon, Total
//       PauseButton               top right corner; Escape works it
//       CoinAward/Label           coin pop-up under the coins
//       TimeAward/Label           time pop-up under the clock (the label rises)
//       Wheelie                   WheelieWidget: Time, Score, RotationBar
//       Help                      StartingHelp, bottom centre
//       RiderControls             the rider's on-screen controls
//     Overlays                    canvas of the menus over the display
//       Pause                     GamePause: Resume, Retry, Settings, Exit
//       PauseSettings             GamePauseSettings, the in-race settings: Card/SteerSpeed,
//                                 SteerMode, ThrottleMode, UseKeyboard, Music, Back
//       TimeOver                  GameTimeOver banner
//       Revive                    GameRevive: Countdown/Seconds, WatchAd; a press anywhere
//                                 else shortens the offer
//       Result                    GameResult: the figures, Retry, Exit, Resume
#pragma once

namespace ot {
class Engine;
class SceneObject;
}  // namespace ot

namespace ot::content {

inline constexpr const char* kRaceInterfaceTemplate = "RaceInterface";

// Builds one race interface (the template's builder).
SceneObject& buildRaceInterface(Engine& engine);

// Registers the template.
void registerRaceInterface(Engine& engine);

}  // namespace ot::content
