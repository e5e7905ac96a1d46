// A camera; the one marked main draws the scene. Left-handed view: +z forward, +y up.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Camera : public Component {
public:
    OT_COMPONENT(Camera)
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1500.0f;
    float aspect = 16.0f / 9.0f;
    bool isMain = true;

    // The enabled main camera of the current engine, or null.
    static Camera* main();
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
