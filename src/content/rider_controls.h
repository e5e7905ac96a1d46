// The rider's on-screen controls and their bindings, for the race interface: steering buttons
// (also worked by the Left and Right arrow keys), the steering wheel, the throttle and brake of
// the button and wheel modes (Up and Down arrows) and of tilt steering, the wheelie and horn
// buttons, and the gamepad binding. The rider controls component (InputSystem) sits on the
// returned object and shows the groups that fit the saved modes.
//
// The tree (names as in the dump):
//   RiderControls            InputSystem, GamepadRider
//     Controls               controlsParent: hidden with the keyboard and over a dead ride
//       SteerButtons         SteerLeft, SteerRight
//       SteeringWheel        Wheel (with its Knob)
//       ThrottleRight        Brake, Throttle (bottom right)
//       ThrottleSide         Brake (bottom left), Throttle (bottom right)
//       Wheelie              pressable only while a wheelie is possible
//       Horn
#pragma once

namespace ot {
class InputSystem;
class Transform;
}  // namespace ot

namespace ot::content {

// Builds the controls under `parent` (an object inside a UiCanvas).
InputSystem& buildRiderControls(Transform& parent);

}  // namespace ot::content
