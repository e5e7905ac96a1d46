/*
 * Keeps the toggles that joined and, when one goes on, turns the others off through their own
 * setIsOn, so their listeners run.
 */
#include "platform/ui/toggle_group.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/ui/toggle.h"

namespace ot {

void ToggleGroup::add(Toggle& t) {
    for (auto& m : members_)
        if (m.get() == &t) return;
    members_.push_back(Ref<Toggle>(&t));
}

void ToggleGroup::remove(Toggle& t) {
    // Empty references are dropped along with t.
    std::erase_if(members_, [&](const Ref<Toggle>& m) { return !m || m.get() == &t; });
}

void ToggleGroup::notifyOn(Toggle& on) {
    // Copied: turning a member off runs its listeners, which may change the group.
    const std::vector<Ref<Toggle>> members = members_;
    // Each member is tested at its turn, as an earlier listener may have switched it off.
    // setIsOn(false) does not call notifyOn, so the loop does not start itself again.
    for (const auto& m : members)
        if (Toggle* t = m.get(); t && t != &on && t->isOn()) t->setIsOn(false);
}

Toggle* ToggleGroup::activeToggle() const {
    for (const auto& m : members_)
        if (Toggle* t = m.get(); t && t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::dumpFields(nlohmann::json& f) const {
    f["allowSwitchOff"] = allowSwitchOff;
    const Toggle* a = activeToggle();
    f["activeToggle"] = a ? nlohmann::json(a->sceneObject().name()) : nlohmann::json(nullptr);
}

}  // namespace ot
