// A camera; the one marked main draws the scene. Left-handed view: +z forward, +y up.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Camera final : public Component {
  public:
    OT_COMPONENT(Camera)
    float fieldOfView = 60.0f;  // vertical, degrees, as seen on a 16:9 screen
    float nearClip = 0.1f;
    float farClip = 1500.0f;
    float aspect = 16.0f / 9.0f;  // width / height; the renderer sets the screen's each frame
    bool isMain = true;

    ~Camera() override;

    // The enabled main camera of the current engine, or null. When several are, the one
    // enabled first.
    static Camera* main();
    // World to view (left-handed: +x right, +y up, +z into the screen).
    Mat4 viewMatrix() const;
    // The vertical view the projection uses, in degrees: fieldOfView at 16:9 or wider (a
    // wider screen sees more to the sides); more on a taller screen, so that it still sees
    // all a 16:9 screen sees across (the road's width stays in view on any phone).
    float viewFieldOfView() const;
    // View to clip space for viewFieldOfView, aspect and the clip planes (GL depth range).
    Mat4 projectionMatrix() const;

    void onEnable() override;
    void onDisable() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
