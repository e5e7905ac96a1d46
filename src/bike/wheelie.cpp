#include "bike/wheelie.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "core/constants.h"
#include "core/frame_rate.h"
#include "core/notification_center.h"
#include "platform/anim/animation.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"

namespace ot {

namespace {

constexpr float kHeldTiltPerFrame = 0.1f;  // degrees more nose-up each held (tuned) frame
constexpr float kCameraSlide = 0.9f;       // how far the camera slides back near the death angle
constexpr float kSettledAngle = 1.0f;      // within this of level the settling is over
constexpr float kCameraSnap = 0.01f;       // a camera this close to rest is put at rest

// Spherical interpolation of two points about the origin: the direction turns, the length blends.
Vec3 slerpPoint(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float cosTheta = clamp(glm::dot(na, nb), -1.0f, 1.0f);
    Vec3 ortho = nb - na * cosTheta;
    float orthoLength = glm::length(ortho);
    if (orthoLength < 1e-6f) return lerp(a, b, t);  // same or opposite direction
    float theta = std::acos(cosTheta) * t;
    Vec3 dir = na * std::cos(theta) + (ortho / orthoLength) * std::sin(theta);
    return dir * (la + (lb - la) * t);
}

// The camera's slide back as the tilt goes from the lift's end angle toward the death angle.
float cameraSlide(float angle, float beginAngle) {
    return (angle - beginAngle) * -kCameraSlide / (Wheelie::DiedAngle - beginAngle);
}

}  // namespace

// Measured in double and rounded to a ten-thousandth of a degree, so a body set at exactly 20
// or 50 degrees reads as that angle despite the float round-off of its quaternion.
float Wheelie::tiltAngle(Quat q) {
    double w = std::fabs(static_cast<double>(q.w));
    double v = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                         static_cast<double>(q.z) * q.z);
    double degrees = 2.0 * std::atan2(v, w) * (180.0 / 3.14159265358979323846);
    return static_cast<float>(std::round(degrees * 1e4) / 1e4);
}

void Wheelie::awake() {
    NotificationCenter::GetInstance().On(
        this,
        [this](const ArgArray&) {
            // Back on the road level, whatever the death left.
            if (SceneObject* body = carBody.get()) body->transform().setRotation(identityQuat());
        },
        Constants::EventName::OnGameRevive);
}

void Wheelie::onDestroy() {
    NotificationCenter::GetInstance().UnRegisterAllObserver(this);
}

void Wheelie::start() {
    controller = sceneObject().getComponentInParent<BikeController>();
    manager = engine().findObjectOfType<GameManager>();
    animator = getComponent<Animator>();
}

void Wheelie::WheelieBegin() {
    if (!canWheelie) return;
    wheelieTouchEnded = false;
    if (state || wheelieAwardRollBack) return;
    if (wheelieRollBack) {
        // Coming down after a release: take it up again from here, without a new lift.
        state = true;
        return;
    }
    if (Animator* a = animator.get()) a->play("Wheelie__Start");
    if (testRoutine) stopRoutine(testRoutine);
    testRoutine = startRoutine(test());
}

void Wheelie::WheelieEnd() {
    if (wheelieAwardRollBack) return;
    WheelieStayTimeTmp = WheelieStayTime;
    wheelieTouchEnded = true;
    wheelieRollBack = false;
}

Routine Wheelie::test() {
    // The length of the state current right after the start was requested.
    Animator* a = animator.get();
    float startLength = a ? a->currentStateLength() : 0.0f;
    co_await waitSeconds(startLength);
    state = true;
    WheelieStartTimeTmp = WheelieStartTime;
    CheckWheelie();
}

void Wheelie::CheckWheelie() {
    // A state already playing goes on rather than restarting: a slow bike asks for
    // "Wheelie__Off" every frame.
    if (Animator* a = animator.get()) {
        const char* wanted = state ? "Wheelie__On" : "Wheelie__Off";
        if (a->currentStateName() != wanted) a->play(wanted);
    }
    if (BikeController* bike = controller.get()) bike->isWheelie = state;
}

void Wheelie::update() {
    GameManager* gm = manager.get();
    BikeController* bike = controller.get();
    SceneObject* body = carBody.get();
    if (!gm || !gm->IsGameRunning() || !bike || !body) return;
    const float dt = Time::deltaTime();
    Transform& bodyT = body->transform();
    Transform* camT = cameraParent ? &cameraParent->transform() : nullptr;

    // 1. Too slow: the wheelie ends at once.
    if (bike->currentSpeed >= targetSpeed) {
        canWheelie = true;
    } else {
        state = false;
        canWheelie = false;
        CheckWheelie();
    }

    // 2. Every test below uses the tilt as the frame found it.
    const float a = tiltAngle(bodyT.rotation());
    bool died = false;

    // 3. Front up.
    if (state) {
        if (WheelieStartTimeTmp > 0) {
            // Lift: pitch from 0 to -28 degrees over the lift time, and no further on the
            // frame that ends it, whatever its length.
            WheelieStartTimeTmp -= dt;
            float roll = bodyT.rotation().z;  // the quaternion's z, as degrees
            const float lifting = WheelieStartTime - std::max(WheelieStartTimeTmp, 0.0f);
            Quat lifted = eulerToQuat({lifting * -WheelieBeginAngle, 0.0f, roll});
            bodyT.setRotation(lifted);
            WheelieBeginAngleTmp = tiltAngle(lifted);
            if (WheelieStartTimeTmp < 0) WheelieStartTimeTmp = 0;
        } else if (wheelieTouchEnded) {
            // Released: hold the tilt a moment, then let the front down.
            if (WheelieStayTimeTmp > 0) {
                WheelieStayTimeTmp -= dt;
                if (WheelieStayTimeTmp < 0) {
                    state = false;
                    WheelieStayTimeTmp = 0;
                    wheelieRollBackDeta = 0;
                    wheelieRollBack = true;
                }
            }
        } else {
            // Held: further up all the time (6 degrees a second), the camera sliding back.
            bodyT.rotate(Vec3(-kHeldTiltPerFrame * tunedFrames(dt), 0, 0), Space::Self);
            if (camT) {
                Vec3 p = camT->localPosition();
                camT->setLocalPosition({p.x, p.y, cameraSlide(a, WheelieBeginAngleTmp)});
            }
        }

        if (a >= DiedAngle) {
            // Over backwards, and left so: the return to level below waits for a revive.
            bodyT.setRotation(eulerToQuat({-180.0f, 0.0f, 0.0f}));
            if (!wheelieAwardRollBack) {
                WheelieStayTimeTmp = WheelieStayTime;
                wheelieTouchEnded = true;
                wheelieRollBack = false;
            }
            state = false;
            CheckWheelie();
            gm->OnDead();
            died = true;
        }
    }

    // 4. Front down or coming down.
    if (!state) {
        if (a < WheelieAwardAngle) {
            wheelieRollBackDeta += dt / 20;
            if (wheelieRollBack) {
                wheelieRollBack = false;
                wheelieAwardRollBack = true;
                CheckWheelie();
            }
        } else {
            wheelieRollBackDeta += dt / 100;
        }
        // Settling lasts until the body is within a degree of level.
        if (wheelieAwardRollBack) wheelieAwardRollBack = a > kSettledAngle;

        // The factor is the share of the way covered each tuned frame.
        if (!died)
            bodyT.setRotation(
                nlerp(bodyT.rotation(), identityQuat(), easeOver(wheelieRollBackDeta, dt)));

        if (camT) {
            Vec3 p = camT->localPosition();
            Vec3 rest{p.x, p.y, 0.0f};
            if (p.z != 0.0f) {
                if (a >= WheelieBeginAngleTmp) {
                    camT->setLocalPosition({rest.x, rest.y, cameraSlide(a, WheelieBeginAngleTmp)});
                } else {
                    camT->setLocalPosition(slerpPoint(p, rest, easeOver(kTunedFrameTime, dt)));
                }
                if (std::fabs(camT->localPosition().z) <= kCameraSnap) camT->setLocalPosition(rest);
            }
        }
    }

    // 5. The award band: [20, 50).
    auto& hub = NotificationCenter::GetInstance();
    if (a >= WheelieAwardAngle && a < DiedAngle) {
        gm->WheelieSec(gm->WheelieSec() + dt);
        curRoundWheelieSec += dt;
        hub.Emit(Constants::EventName::OnUpdateWheelieView,
                 ArgArray{curRoundWheelieSec,
                          (a - WheelieAwardAngle) / (DiedAngle - WheelieAwardAngle)});
    } else if (curRoundWheelieSec > 0) {
        curRoundWheelieSec = 0;
        hub.Emit(Constants::EventName::OnUpdateWheelieView, ArgArray{});
    }
}

void Wheelie::dumpFields(nlohmann::json& f) const {
    auto path = [this](const SceneObject* o) {
        return o ? nlohmann::json(engine().pathOf(*o)) : nlohmann::json(nullptr);
    };
    f["carBody"] = path(carBody.get());
    f["cameraParent"] = path(cameraParent.get());
    f["targetSpeed"] = targetSpeed;
    f["state"] = state;
    f["WheelieStayTimeTmp"] = WheelieStayTimeTmp;
    f["WheelieStartTimeTmp"] = WheelieStartTimeTmp;
    f["wheelieTouchEnded"] = wheelieTouchEnded;
    f["wheelieRollBack"] = wheelieRollBack;
    f["wheelieAwardRollBack"] = wheelieAwardRollBack;
    f["canWheelie"] = canWheelie;
    f["curRoundWheelieSec"] = curRoundWheelieSec;
    f["wheelieRollBackDeta"] = wheelieRollBackDeta;
    f["WheelieBeginAngleTmp"] = WheelieBeginAngleTmp;
    const SceneObject* body = carBody.get();
    f["tilt"] = body ? tiltAngle(body->transform().rotation()) : 0.0f;
}

}  // namespace ot
