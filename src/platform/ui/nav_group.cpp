/*
 * Dumps a group's settings as JSON, with linked controls written as object paths; lastSelected_ is
 * left out.
 */
#include "platform/ui/nav_group.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"
#include "platform/ui/selectable.h"

namespace ot {
namespace {
nlohmann::json pathOf(const Selectable* s) {
    // A null link becomes JSON null, so its key still appears in the dump.
    if (!s) return nullptr;
    return s->engine().pathOf(s->sceneObject());
}
}  // namespace

void NavGroup::dumpFields(nlohmann::json& f) const {
    f["firstSelected"] = pathOf(firstSelected.get());
    f["back"] = pathOf(back.get());
    f["rememberSelection"] = rememberSelection;
}

}  // namespace ot
