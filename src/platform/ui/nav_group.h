// A panel or dialog for keyboard and gamepad navigation: while it is the top-most open group
// (the last one drawn), the arrows and the d-pad move only among its own controls, keys bound
// to controls outside it do nothing, and Escape or gamepad East clicks its back control.
//
// When a group comes on top, the selection goes to the control it had when it was last left
// (so coming back from a shop lands on the button that opened it), else to firstSelected,
// else to its first reachable control. Screens with no group keep the plain behaviour: the
// first arrow press selects the first control.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Selectable;

class NavGroup final : public Component {
  public:
    OT_COMPONENT(NavGroup)

    Ref<Selectable> firstSelected;  // selected when the group opens (null: its first control)
    Ref<Selectable> back;           // clicked by Escape / gamepad East (null: nothing)
    bool rememberSelection = true;  // reopened, it selects what it had

    // Opens next time on firstSelected, whatever it had (a shop entered afresh).
    void forgetSelection() { lastSelected_ = nullptr; }

    void dumpFields(nlohmann::json& fields) const override;

  private:
    friend class UiSystem;
    Ref<Selectable> lastSelected_;
};

}  // namespace ot
