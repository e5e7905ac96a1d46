/*
 * Components forward their enable changes and routine calls to the owning Engine, which holds the
 * lists and runs the callbacks; setEnabled() stops early when the flag already matches, so repeats
 * fire nothing.
 */
#include "platform/scene/component.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    engine().setComponentEnabled(*this, enabled);
}

RoutineHandle Component::startRoutine(Routine routine) {
    return engine().startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) { engine().stopRoutine(handle); }

void Component::stopAllRoutines() { engine().stopRoutinesOf(*this); }

void Component::dumpFields(nlohmann::json&) const {}

}  // namespace ot
