#include "world/spawn_point.h"

#include <nlohmann/json.hpp>

#include "core/pref_keys.h"
#include "platform/scene/engine.h"

namespace ot {

void SpawnPoint::awake() {
    if (cars.empty()) return;
    // A stored index past the list (an edited save) rides the nearest bike.
    const int bike = readIndexPref(PrefKey::CurrentBike, static_cast<int>(cars.size()));
    engine().instantiate(cars[bike], transform().position(), transform().rotation());
}

void SpawnPoint::dumpFields(nlohmann::json& f) const {
    f["cars"] = cars;
}

}  // namespace ot
