/*
 * Adds the held state and both events' dumps to the fields dumped for a selectable.
 */
#include "platform/ui/pointer_handler.h"

#include <nlohmann/json.hpp>

namespace ot {

void PointerHandler::dumpFields(nlohmann::json& f) const {
    dumpSelectable(f);
    f["held"] = held();
    f["onPointerDown"] = onPointerDown.dump();
    f["onPointerUp"] = onPointerUp.dump();
}

}  // namespace ot
