// Escape (or the gamepad's East button) as the garage's back button: it clicks the back
// button of the panel on top, so every screen can be left the way it was entered, from the
// keyboard and the gamepad as well as by pointer.
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace ot {
class Button;
}

namespace ot::content {

class MenuBack : public Component {
  public:
    OT_COMPONENT(MenuBack)

    // Registers a panel and the button that leaves it; later panels are checked first.
    void add(SceneObject& panel, Button& back);

    void update() override;
    void lateUpdate() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    struct Entry {
        Ref<SceneObject> panel;
        Ref<Button> back;
    };
    std::vector<Entry> entries;
    // An open list or a text edit took last frame's Escape; it must not close a panel too.
    bool uiBusy = false;
};

}  // namespace ot::content
