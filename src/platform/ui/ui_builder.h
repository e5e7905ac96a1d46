// Shorthands for scene builders: each creates one UI object (with its UiRect and control)
// in the default look, so a screen reads as a list of what is on it. Everything they set is
// an ordinary field, free to change afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_rect.h"

namespace ot {

// A placement for UiRect (see ui_rect.h for the conventions).
struct UiPlace {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 position{0, 0}, size{100, 100};

    // Pinned to one point of the parent: at({0.5, 1}, {0, -40}, {300, 80}) is a 300 x 80 box
    // centred 40 px above the parent's bottom edge.
    static UiPlace at(Vec2 anchor, Vec2 position, Vec2 size);
    // Stretched over the parent with margins.
    static UiPlace fill(float left = 0, float top = 0, float right = 0, float bottom = 0);
    void applyTo(UiRect& r) const;
};

UiCanvas& uiCanvas(Engine& engine, std::string name, int sortOrder = 0);
SceneObject& uiObject(SceneObject& parent, std::string name, const UiPlace& place);
// A rounded dark translucent panel.
Image& uiPanel(SceneObject& parent, std::string name, const UiPlace& place,
               Vec4 color = ui_style::kPanel, float radius = ui_style::kPanelRadius);
Image& uiImage(SceneObject& parent, std::string name, const UiPlace& place, Vec4 color,
               Icon icon = Icon::None);
Text& uiLabel(SceneObject& parent, std::string name, const UiPlace& place, std::string text,
              float fontSize = ui_style::kBodySize, HAlign alignment = HAlign::Center);
// An accent button with a bold centred label (a child object "Label").
Button& uiButton(SceneObject& parent, std::string name, const UiPlace& place, std::string label,
                 float fontSize = ui_style::kBodySize);
// A button showing an icon (a child object "Icon").
Button& uiIconButton(SceneObject& parent, std::string name, const UiPlace& place, Icon icon);
Slider& uiSlider(SceneObject& parent, std::string name, const UiPlace& place, float minValue,
                 float maxValue, float value, bool wholeNumbers = false);
// A switch with its label to the right (a child object "Label").
Toggle& uiToggle(SceneObject& parent, std::string name, const UiPlace& place, std::string label,
                 bool isOn);
Dropdown& uiDropdown(SceneObject& parent, std::string name, const UiPlace& place,
                     std::vector<std::string> options, int value = 0);
InputField& uiInputField(SceneObject& parent, std::string name, const UiPlace& place,
                         std::string placeholder);
Scrollbar& uiScrollbar(SceneObject& parent, std::string name, const UiPlace& place, float value,
                       float size);
// A round on-screen hold button (steer, throttle): a press panel that shows its press,
// optionally held by a key as well.
PointerHandler& uiHoldButton(SceneObject& parent, std::string name, const UiPlace& place, Icon icon,
                             Key key = Key::None);

}  // namespace ot
