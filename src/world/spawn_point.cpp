#include "world/spawn_point.h"

#include <nlohmann/json.hpp>

#include "core/pref_keys.h"
#include "platform/scene/engine.h"

namespace ot {

void SpawnPoint::awake() {
    const int bike = readPref(PrefKey::CurrentBike, 0);
    // A stored index without a template (an edited save) creates no bike rather than reading
    // past the list.
    if (bike < 0 || bike >= static_cast<int>(cars.size())) return;
    engine().instantiate(cars[bike], transform().position(), transform().rotation());
}

void SpawnPoint::dumpFields(nlohmann::json& f) const {
    f["cars"] = cars;
}

}  // namespace ot
