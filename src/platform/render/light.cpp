/*
 * Keeps a light in the enabled list from onEnable to onDisable; the destructor removes it too, so
 * that a destroyed light leaves no entry behind.
 */
#include "platform/render/light.h"

#include <nlohmann/json.hpp>

#include "platform/render/enabled_list.h"

namespace ot {

Light::~Light() {
    EnabledList<Light>::remove(this);
}
void Light::onEnable() {
    EnabledList<Light>::add(this);
}
void Light::onDisable() {
    EnabledList<Light>::remove(this);
}

void Light::dumpFields(nlohmann::json& fields) const {
    fields["type"] = type == LightType::Directional ? "Directional" : "Point";
    fields["color"] = {color.x, color.y, color.z};
    fields["intensity"] = intensity;
    fields["range"] = range;
}

}  // namespace ot
