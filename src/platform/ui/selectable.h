// The base of every control the player can press: buttons, sliders, toggles, drop-downs,
// text inputs, scroll bars and pointer handlers.
//
// A control can be held by several things at once (the pointer, its bound key, a script):
// it counts as pressed while any of them holds it, and it is "clicked" when the last one lets
// go while over it. Press and release come from the UiSystem (pointer, keys, gamepad) and
// from ui_script.h; both go through press() and release() here, so every path behaves alike.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/input/input.h"
#include "platform/ui/ui_element.h"

namespace ot {

enum class NavDir { Left, Right, Up, Down };

// How a control shows its state.
enum class Transition {
    ColorTint,  // tints the object's graphics and shrinks a little while pressed
    None,       // looks the same in every state (full-screen press panels)
};

// Multipliers of the object's graphic colours in each state.
struct ColorBlock {
    Vec4 normalColor{1, 1, 1, 1};
    Vec4 highlightedColor{1.12f, 1.12f, 1.12f, 1};  // pointer over it
    Vec4 pressedColor{0.70f, 0.70f, 0.70f, 1};
    Vec4 disabledColor{0.55f, 0.55f, 0.55f, 0.6f};
};

// Where a pointer press or drag happened: the position (none for a script or key press)
// and the control's rectangle when it happened.
struct PointerData {
    std::optional<Vec2> position;
    Rect rect;
};

class Selectable : public UiElement {
  public:
    OT_COMPONENT_BASE(Selectable, UiElement)

    // Who holds a control down.
    enum PressSource : uint8_t { kPointer = 1, kKey = 2, kScript = 4 };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    bool navigable = true;  // keyboard and gamepad navigation can select it
    // Looks disabled but still takes presses, so that pressing it can say why (a ride
    // button on a level not bought yet).
    bool dimmed = false;
    Key keyBinding = Key::None;  // a key that holds it down like a finger (steer buttons)

    // Whether it takes input now: interactable, enabled and in an active object.
    bool canInteract() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return pressMask_ != 0; }
    bool isHighlighted() const { return hovered_; }
    bool isSelected() const { return selected_; }

    // Holds the control down from `source` (nothing if that source already holds it).
    void press(PressSource source, const PointerData& at);
    // Lets go from `source`; when the last holder lets go and `over` (the pointer is still on
    // the control, or the key or script meant it), the control's click runs.
    void release(PressSource source, bool over);
    // The pointer moved while holding the control (sliders and scroll bars follow it).
    void drag(const PointerData& at);
    // Return or gamepad South on the selected control: a click by default.
    virtual void submit();
    // An arrow or d-pad press while the control is selected; true when the control used it
    // (a slider steps its value), false to let the selection move on.
    virtual bool move(NavDir) { return false; }

    // The tint of the object's graphics for its current state.
    Vec4 stateTint(double now) const;
    // Whether it is drawn pressed (tinted, and shrunk if it shrinks) now.
    bool showsPressed(double now) const;
    // Buttons shrink a little while pressed; a slider's track stays put under the finger.
    virtual bool shrinksWhenPressed() const { return true; }
    // Corner radius of the keyboard selection ring drawn around it.
    virtual float focusRadius() const { return 12; }

    // Runs the control's click as a release over it would: onClick, flip, open, focus.
    void click() { activate(); }

    // Lets go of every held control of `engine` that is no longer active and enabled, with
    // no click (a steer button hidden under the finger sends its onPointerUp). The UiSystem
    // calls this every frame.
    static void releaseHidden(const Engine& engine);

  protected:
    virtual void onPressed(const PointerData&) {}  // the first holder went down
    virtual void onDragged(const PointerData&) {}
    virtual void onReleased() {}  // the last holder let go
    virtual void activate() {}    // clicked
    void onDisable() override;
    void onDestroy() override;

    // The pointer's travel along a rectangle, 0..1 (for sliders and scroll bars).
    static float along(const Rect& r, Vec2 p, bool vertical, bool reversed, float inset);
    void draw(UiDrawContext&, const Rect&) override {}
    void dumpSelectable(nlohmann::json& fields) const;

  private:
    friend class UiSystem;
    uint8_t pressMask_ = 0;
    bool hovered_ = false;
    bool selected_ = false;
    bool pointerOutside_ = false;  // held by the pointer, which has slid off it
    double flashUntil_ = 0;        // unscaled time until which a keyboard click shows pressed
};

}  // namespace ot
