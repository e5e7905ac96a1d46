// Pointer press and release on a panel: onPointerDown when a finger (or the bound key, or a
// script) goes down on it, onPointerUp when the last one lets go, wherever it is by then.
// Also the hold buttons of the ride (steer left/right, throttle): held() reads true between
// the two. A handler that is hidden while held sends its onPointerUp on the next frame.
//
// Limitation: the UI follows one pointer. Two on-screen buttons can be held at once only as
// one by the pointer and the other by its keyBinding (the arrow keys work the steer buttons).
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace ot {

class PointerHandler final : public Selectable {
  public:
    OT_COMPONENT(PointerHandler)
    PointerHandler() {
        navigable = false;              // a press panel is not a menu button
        transition = Transition::None;  // hold buttons set ColorTint to show the press
    }

    UiEvent<> onPointerDown;
    UiEvent<> onPointerUp;

    bool held() const { return isPressed(); }
    void dumpFields(nlohmann::json& fields) const override;

  protected:
    void onPressed(const PointerData&) override { onPointerDown.invoke(); }
    void onReleased() override { onPointerUp.invoke(); }
};

}  // namespace ot
