#include "world/level_root.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {

void LevelRoot::start() {
    Engine& e = engine();
    // A level can be ridden before its race interface exists: a missing template is skipped.
    for (const std::string* name : {&gameRootUI, &spawnPoint})
        if (!name->empty() && e.hasTemplate(*name)) e.instantiate(*name);
}

void LevelRoot::dumpFields(nlohmann::json& f) const {
    f["gameRootUI"] = gameRootUI;
    f["spawnPoint"] = spawnPoint;
}

}  // namespace ot
