// A steering button's hold: while its press panel is held (finger, bound arrow key or script)
// it passes its signed value to the rider controls' Steer every frame. Letting go calls
// SteerUp through the panel's onPointerUp (bound by the builder).
#pragma once

#include "platform/scene/component.h"

namespace ot {

class InputSystem;
class PointerHandler;

class SteerHold : public Component {
  public:
    OT_COMPONENT(SteerHold)

    Ref<InputSystem> controls;
    float value = 0;  // -1 full left .. 1 full right

    void awake() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Ref<PointerHandler> panel;  // the press panel on the same object
};

}  // namespace ot
