// The UI as the input script and tests drive it: press, release, click, and setting the
// value of a slider, toggle, drop-down or text input on a scene object (the script's PATH).
// Each returns an empty string on success, otherwise why it could not be done ("object
// 'Canvas/Pause/Resume' is inactive"), for the script runner to report with its line.
//
// A script acts as a player would: an inactive object, a disabled or non-interactable
// control, or a value out of range is refused. Values set this way call the control's
// onValueChanged (and a text input's onEndEdit), as the player's own change would.
#pragma once

#include <string>

#include "platform/scene/scene_object.h"

namespace ot {

std::string uiPress(SceneObject& object);
std::string uiRelease(SceneObject& object);
// Press and release over the control: a button's onClick, a toggle's flip, a drop-down's
// list, a text input's focus, a pointer handler's down and up.
std::string uiClick(SceneObject& object);
// A slider's value (within its range) or a scroll bar's value (0..1).
std::string uiSetSlider(SceneObject& object, float value);
std::string uiSetToggle(SceneObject& object, bool on);
// A drop-down's option index (0 .. options - 1).
std::string uiSetDropdown(SceneObject& object, int index);
// A text input's text: typed in whole and the edit ended.
std::string uiSetText(SceneObject& object, std::string text);

}  // namespace ot
