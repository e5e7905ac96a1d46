/*
 * Pushes a wheeled car through its rigid body and adds motor torque on two wheels. start() fetches
 * the body and hands it the centre of mass once; update() then applies the push and rewrites
 * steering angle and torque each frame, and does nothing without a body.
 */
#include "world/traffic_car_wheel.h"

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/engine.h"

namespace ot {

void TrafficCar_Wheel::start() {
    car = getComponent<Rigidbody>();
    if (Rigidbody* body = car.get())
        if (SceneObject* com = COM.get()) body->setCenterOfMass(com->transform().localPosition());
}

void TrafficCar_Wheel::update() {
    Rigidbody* body = car.get();
    if (!body) return;
    body->addForce(transform().forward() * moveSpeed);  // not scaled by the frame time
    // A template with fewer than four wheels has nothing to steer or drive.
    if (wheel_Colliders.size() < 4) return;
    for (int i : {2, 3, 0, 1})
        if (WheelCollider* w = wheel_Colliders[i].get()) w->steerAngle = 0;
    const float vertical = Input::exists() ? Input::current().getAxis("Vertical") : 0.0f;
    // Written each frame, so letting go of the axis also clears the torque. With moveSpeed 20 an
    // axis value of 0.5 gives 10.
    for (int i : {2, 3})
        if (WheelCollider* w = wheel_Colliders[i].get())
            w->motorTorque = clamp(vertical * moveSpeed, -moveSpeed, moveSpeed);
}

void TrafficCar_Wheel::dumpFields(nlohmann::json& f) const {
    f["moveSpeed"] = moveSpeed;
    const SceneObject* com = COM.get();
    f["COM"] = com ? nlohmann::json(engine().pathOf(*com)) : nlohmann::json(nullptr);
    f["wheel_Colliders"] = wheel_Colliders.size();
    const Rigidbody* body = car.get();
    f["car"] = body ? nlohmann::json(engine().pathOf(body->sceneObject())) : nlohmann::json(nullptr);
}

}  // namespace ot
