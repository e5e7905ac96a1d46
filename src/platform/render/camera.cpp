/*
 * Keeps enabled cameras in a shared list, from which the main one is picked, and builds the view
 * and projection matrices from a camera's transform and fields.
 */
#include "platform/render/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/render/enabled_list.h"
#include "platform/scene/engine.h"

namespace ot {

Camera::~Camera() {
    EnabledList<Camera>::remove(this);
}
void Camera::onEnable() {
    EnabledList<Camera>::add(this);
}
void Camera::onDisable() {
    EnabledList<Camera>::remove(this);
}

Camera* Camera::main() {
    if (!Engine::exists()) return nullptr;
    Engine* engine = &Engine::current();
    // The list may hold cameras of several engines, hence the engine test besides the flag.
    for (Camera* c : EnabledList<Camera>::items())
        if (c->isMain && c->alive() && &c->engine() == engine) return c;
    return nullptr;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

float Camera::viewFieldOfView() const {
    constexpr float kReferenceAspect = 16.0f / 9.0f;
    // Written as a negation so that NaN, as well as zero or less, skips the division by aspect
    // below.
    if (!(aspect > 0) || aspect >= kReferenceAspect) return fieldOfView;
    // Keeps the horizontal extent of 16:9: 60 degrees at 4:3 gives 0.577 * 1.333 = 0.770, about
    // 75.2 degrees.
    const float halfTan = std::tan(fieldOfView * 0.5f * kDeg2Rad) * kReferenceAspect / aspect;
    return 2.0f * std::atan(halfTan) / kDeg2Rad;
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(viewFieldOfView() * kDeg2Rad, aspect, nearClip, farClip);
}

void Camera::dumpFields(nlohmann::json& fields) const {
    fields["fieldOfView"] = fieldOfView;
    fields["nearClip"] = nearClip;
    fields["farClip"] = farClip;
    fields["aspect"] = aspect;
    fields["isMain"] = isMain;
}

}  // namespace ot
