#include "bike/needle.h"

#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "core/frame_rate.h"
#include "platform/scene/engine.h"

namespace ot {

namespace {
constexpr float kSmoothing = 10;  // rate toward the bike's speed: a sixth of the way per 1/60 s
}

void Needle::start() {
    bike = engine().findObjectOfType<BikeController>();
}

void Needle::update() {
    const BikeController* b = bike.get();
    if (!b) return;
    speed = lerp(speed, b->currentSpeed, easeOver(kSmoothing * kTunedFrameTime, Time::deltaTime()));
    SetNeedle(speed);
}

void Needle::SetNeedle(float vel) {
    // The base of the turn is the z component of the needle's world rotation quaternion, read
    // as degrees (well under a degree), as the dial was tuned with.
    float r = transform().rotation().z;
    float turn = r + maxAngle * vel / maxVel * rotationAxis.z;
    transform().setLocalRotation(eulerToQuat({xAxisDegree, 0.0f, turn}));
}

void Needle::dumpFields(nlohmann::json& f) const {
    f["maxAngle"] = maxAngle;
    f["maxVel"] = maxVel;
    f["xAxisDegree"] = xAxisDegree;
    f["rotationAxis"] = {rotationAxis.x, rotationAxis.y, rotationAxis.z};
    f["speed"] = speed;
}

}  // namespace ot
