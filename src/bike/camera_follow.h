// Camera follow: keeps its object at a fixed distance from the player along the road; when
// finished it drives on along +z by itself.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class CameraFollow : public Component {
  public:
    OT_COMPONENT(CameraFollow)

    Ref<SceneObject> target;  // the player, found at the end of the first frame
    float zOffset = -14;      // distance along z from the player
    bool isFinished = false;  // switches to the finishing motion

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine findPlayer();

    bool started = false;  // the target has been found
};

}  // namespace ot
