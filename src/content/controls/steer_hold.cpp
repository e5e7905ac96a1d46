/*
 * Looks up the press panel on its own object once, in awake, then repeats its fixed steering value
 * to the rider controls on each frame the panel is held.
 */
#include "content/controls/steer_hold.h"

#include <nlohmann/json.hpp>

#include "bike/input_system.h"
#include "platform/ui/pointer_handler.h"

namespace ot {

void SteerHold::awake() {
    panel = getComponent<PointerHandler>();
}

void SteerHold::update() {
    const PointerHandler* p = panel.get();
    InputSystem* c = controls.get();
    if (p && c && p->held()) c->Steer(value);
}

void SteerHold::dumpFields(nlohmann::json& f) const {
    f["whileHeld"] = "InputSystem.Steer";
    f["value"] = value;
}

}  // namespace ot
