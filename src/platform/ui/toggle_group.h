// Toggle group: at most one of its toggles is on (a choice of steer modes shown as switches).
// Toggles join with Toggle::setGroup; the group may sit on any object.
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace ot {

class Toggle;

class ToggleGroup : public Component {
  public:
    OT_COMPONENT(ToggleGroup)

    // Whether a click may turn the one toggle that is on off, leaving none on.
    bool allowSwitchOff = false;

    // The member that is on, or null.
    Toggle* activeToggle() const;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    friend class Toggle;
    void add(Toggle& t);
    void remove(Toggle& t);
    void notifyOn(Toggle& t);  // t went on: the others go off
    std::vector<Ref<Toggle>> members_;
};

}  // namespace ot
