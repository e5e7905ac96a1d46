#include "bike/bike_controller.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "bike/input_system.h"
#include "bike/vehicle_audio.h"
#include "core/cfg_mgr.h"
#include "core/delay_invoke.h"
#include "core/frame_rate.h"
#include "core/pref_keys.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"
#include "services/audio_mgr.h"

namespace ot {

namespace {

constexpr const char* kThrottleClip = "Throttle";
constexpr float kHandsBackAfterRevive = 0.3f;  // seconds before the hands show again
// With no steering commanded the sideways speed dies out at this rate (1/s): 2% of it is left
// after half a second, so a short tap moves the bike a set part of a lane and it stops there.
constexpr float kSideSettleRate = 8;

// The type is tested first because get<float>() throws on a string or null. Callers pass the
// field's present value as the fallback, so a missing or non-numeric entry leaves it unchanged.
float rowFloat(const nlohmann::json& row, const char* key, float fallback) {
    auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return fallback;
    return it->get<float>();
}

}  // namespace

// --- start-up -------------------------------------------------------------------------------

void BikeController::start() {
    // Without this the first fixed step would count the distance from the world origin to the
    // starting place as ridden.
    lastPosition = transform().position();

    // The controls load the saved steer mode only at the end of the first frame, so this is
    // the mode the scene gives them.
    if (!steersByAccelerometer()) {
        // fixedUpdate() multiplies the lean by the size of accelInput, so 1 gives the full
        // leanValue when tilt is not used.
        accelInput = 1;
        bAccelerometer = false;
    } else {
        bAccelerometer = true;
    }

    // A stored index past the table rides the nearest bike; without a row at all the class
    // defaults stay.
    const int bikes =
        static_cast<int>(CfgMgr::getInstance().GetTable(CfgMgr::MOTO_BIKE_JSON).size());
    // The stored index counts from 0 while the table's ids count from 1, hence the + 1 below:
    // index 0 loads row 1.
    const int bike = readIndexPref(PrefKey::CurrentBike, bikes);
    if (const nlohmann::json* row = CfgMgr::getInstance().GetMotoBikeData(bike + 1)) {
        moveSpeed = rowFloat(*row, "acceleration", moveSpeed);
        maxSpeed = rowFloat(*row, "maxSpeed", maxSpeed);
        backUpMaxSpeed = maxSpeed;
        sideAcc = rowFloat(*row, "sideAcc", sideAcc);
    } else {
        backUpMaxSpeed = maxSpeed;
    }

    if (handANim)
        if (AnimationState* s = handANim->state(kThrottleClip)) s->speed = animSpeed;

    mainCamera = Camera::main();
    rigid = getComponent<Rigidbody>();
    if (rigid && COM) rigid->setCenterOfMass(COM->transform().localPosition());

    // Copied after the table is read, so it holds this bike's acceleration and not the class
    // default.
    moveSpeedTemp = moveSpeed;
    if (rigid) rotationTemp = rigid->rotation();

    manager = engine().findObjectOfType<GameManager>();
    vehicleAudio = getComponent<VehicleAudio>();

    DiedByTimeNotEnough(false);
    OnStartGame();
}

void BikeController::OnStartGame() {
    UpdateHandVisible(true);
    if (manager) manager->OnStartGame();
}

void BikeController::UpdateHandVisible(bool visible) {
    for (const Ref<SceneObject>& hand : handObjects)
        if (hand) hand->setActive(visible);
}

// --- motion (every fixed step) --------------------------------------------------------------

void BikeController::fixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    Transform& t = transform();

    // Full 3-D path, so sideways movement counts as distance.
    const Vec3 position = t.position();
    distanceTravelled += glm::length(position - lastPosition);
    lastPosition = position;

    if (DiedByTimeNotEnough()) return;  // the coast-down runs per frame
    Rigidbody* body = rigid.get();
    if (!body) return;

    if (bAccelerometer && Input::exists()) accelInput = Input::current().acceleration().x;

    if (position.y != distanceFromRoad) t.setPosition({position.x, distanceFromRoad, position.z});

    Distance(std::floor(distanceTravelled));
    if (manager) manager->Distance(Distance());

    float forward = body->velocity().z;

    // Wheelie top speed; after a wheelie the throttle is held off until the speed is back
    // under the table's top speed, then given back with the usual limit.
    if (isWheelie) {
        maxSpeed = backUpMaxSpeed * (1 + wheelieSpeedDeta);
    } else if (maxSpeed > backUpMaxSpeed) {
        if (forward <= backUpMaxSpeed) {
            isThrottle = true;
            maxSpeed = backUpMaxSpeed;
        } else {
            isThrottle = false;
        }
    }

    float F = Boost ? dt * moveSpeedTemp * DeltaTimeFactor * 2
                    : dt * (speedFactor + moveSpeed * DeltaTimeFactor) * 10;
    if (maxSpeed > backUpMaxSpeed) F += F * wheelieSpeedDeta;

    float S = 0;
    if (steerInput != 0) {
        const float lean = leanValue * std::fabs(accelInput);
        if (!isWheelie && carBody)
            carBody->transform().rotate(Vec3{0, 0, steerInput > 0 ? -lean : lean});
        S = dt * (sideAcc * steerInput * 10) * DeltaTimeFactor;
    } else {
        settleSideways(*body, dt);
    }

    body->setRotation(rotationTemp);

    if (!isWheelie && carBody && parentCar) {
        Transform& b = carBody->transform();
        b.setRotation(nlerp(b.rotation(), parentCar->transform().rotation(), dt * leanSpeed));
    }

    if (isThrottle) {
        if (forward < maxSpeed) speedFactor += dt * moveSpeed * DeltaTimeFactor;
        if (handANim) {
            if (AnimationState* s = handANim->state(kThrottleClip))
                s->wrapMode = WrapMode::ClampForever;
            handANim->crossFade(kThrottleClip);
        }
    } else if (speedFactor > moveSpeedTemp * DeltaTimeFactor) {
        // Eases off toward (about) the acceleration x 10000, never to 0; ten times faster
        // with the brake.
        speedFactor -= dt * moveSpeed * (isBrake ? 10 : 1) * DeltaTimeFactor;
    }

    body->addForce({S, 0, F}, ForceMode::Force);

    Vec3 v = body->velocity();
    if (v.z > maxSpeed) body->setVelocity({v.x, v.y, maxSpeed});

    forward = body->velocity().z;
    currentSpeed = forward;
    if (manager) manager->CurrentSpeed(currentSpeed);
    showSpeed(currentSpeed);
}

// Only the body's drag slows a push across the road (its 3.3 s time constant would carry a
// short tap two lanes over); while the rider steers straight, the bike stops where it is.
void BikeController::settleSideways(Rigidbody& body, float dt) {
    const Vec3 v = body.velocity();
    if (v.x != 0) body.setVelocity({v.x * std::exp(-kSideSettleRate * dt), v.y, v.z});
}

// --- coast-down after the countdown (every frame) -------------------------------------------

void BikeController::update() {
    if (!DiedByTimeNotEnough()) return;
    Rigidbody* body = rigid.get();
    if (!body) return;

    // Fixed-step lengths per tuned frame, in real time: 5 / f frames at 60 a second
    // (4.2 s at a step of 0.02), whatever the frame rate.
    const float f = Time::fixedDeltaTime() * tunedFrames(Time::unscaledDeltaTime());
    diedTimeCount += f / 5;
    const Vec3 v = body->velocity();
    const float slowed = std::max(v.z - moveSpeed * f / 5, 0.0f);
    body->setVelocity({v.x, v.y, slowed});
    currentSpeed = slowed;
    if (manager) manager->CurrentSpeed(std::floor(slowed));
    showSpeed(currentSpeed);

    if (diedTimeCount >= 1) {
        DiedByTimeNotEnough(false);
        diedTimeCount = 0;
        if (manager) manager->OnTimeOutDead();
    }
}

void BikeController::showSpeed(float speed) {
    if (!speedText) return;
    // The integer part, truncated toward zero, without building a new string each step.
    char buf[24];
    // The 20 characters offered hold the longest long long, 19 digits and a sign. A speed of 83.9
    // shows as "83 KM ".
    auto [end, ec] = std::to_chars(buf, buf + sizeof(buf) - 4, static_cast<long long>(speed));
    if (ec != std::errc()) return;
    std::string& text = speedText->text;
    text.assign(buf, end);
    text.append(" KM ");
}

// --- camera and hands -----------------------------------------------------------------------

void BikeController::CameraFOV() {
    if (!mainCamera) return;
    const float dt = Time::deltaTime();
    Camera& cam = *mainCamera;
    cam.fieldOfView = Boost ? lerp(cam.fieldOfView, 67.0f, easeOver(0.1f * kTunedFrameTime, dt))
                            : lerp(cam.fieldOfView, 60.0f, easeOver(kTunedFrameTime, dt));
}

void BikeController::ChangeGearAnimation() {
    // Two routines running together would set the clip's speed against each other; stopping the
    // old one also restarts the full delay.
    if (changeAnimRoutine) stopRoutine(changeAnimRoutine);
    changeAnimRoutine = startRoutine(ChangeAnim());
}

Routine BikeController::ChangeAnim() {
    if (handANim) {
        if (AnimationState* s = handANim->state(kThrottleClip)) {
            s->wrapMode = WrapMode::ClampForever;
            // fixedUpdate() may reset the wrap mode and cross-fade meanwhile, but it leaves the
            // speed alone, so the backward roll lasts through the wait.
            s->speed = animSpeed * -2;  // the grip rolls back at double speed
        }
        handANim->crossFade(kThrottleClip);
    }
    co_await waitSeconds(animDelay);
    // Tested again because the hands may have gone during the wait.
    if (handANim) {
        if (AnimationState* s = handANim->state(kThrottleClip)) {
            s->wrapMode = WrapMode::Once;
            s->speed = animSpeed;
        }
        handANim->crossFade(kThrottleClip);
    }
    changeAnimRoutine = {};
}

// --- orders of the game manager -------------------------------------------------------------

void BikeController::OnDead() {
    UpdateHandVisible(false);
    if (deadAnimation) deadAnimation->setBool("Dead", true);
    setEnabled(false);
    // The source is silenced, not stopped; OnReivie() only has to set its volume again.
    if (AudioSource* engineSound = engineSource()) engineSound->volume = 0;
}

void BikeController::OnReivie() {
    steerInput = 0;
    DiedByTimeNotEnough(false);
    if (deadAnimation) {
        deadAnimation->setBool("Dead", false);
        Transform& crash = deadAnimation->transform();
        const Vec3 p = crash.localPosition();
        crash.setLocalPosition({p.x, p.y, 0});
    }
    // Back to the middle of the road; height, place along the road and speed are kept.
    const Vec3 p = transform().position();
    transform().setPosition({0, p.y, p.z});
    // The slide since the crash and this move back are not ridden: the distance goes on from
    // here.
    lastPosition = transform().position();
    // Upright: as its reference stands (which a wheelie may have tipped; the wheelie levels
    // its own body).
    if (carBody)
        carBody->transform().setRotation(parentCar ? parentCar->transform().rotation()
                                                   : identityQuat());
    if (rigid) {
        rigid->setAngularVelocity(vec3::zero);
        // The crash's slide ends here: a sideways velocity kept would carry the bike straight
        // back into the road's edge.
        const Vec3 v = rigid->velocity();
        rigid->setVelocity({0, v.y, v.z});
    }
    if (AudioSource* engineSound = engineSource()) engineSound->volume = AudioMgr::EngineVolume();
    setEnabled(true);
    speedFactor = 0;
    startRoutine(DelayInvoke::DelayDo([this] { UpdateHandVisible(true); }, kHandsBackAfterRevive));
}

void BikeController::Pause() {
    // Pause and resume touch only the engine sound here; the bike's motion is not halted by them.
    if (AudioSource* engineSound = engineSource()) engineSound->pause();
}

void BikeController::Resume() {
    if (AudioSource* engineSound = engineSource()) engineSound->play();
}

// --- collaborators --------------------------------------------------------------------------

AudioSource* BikeController::engineSource() const {
    // Looked up at each call, so a source that is created or replaced later is still found.
    VehicleAudio* audio = vehicleAudio.get();
    return audio ? audio->engineSource.get() : nullptr;
}

bool BikeController::steersByAccelerometer() const {
    // Without controls in the scene the answer is false, and start() uses the fixed lean scale.
    InputSystem* controls = engine().findObjectOfType<InputSystem>();
    return controls && controls->steerMode == SteerMode::Accelerometer;
}

// --- dump -----------------------------------------------------------------------------------

void BikeController::dumpFields(nlohmann::json& f) const {
    f["steerSpeed"] = steerSpeed;
    f["distanceFromRoad"] = distanceFromRoad;
    f["speedFactor"] = speedFactor;
    f["steerInput"] = steerInput;
    f["Boost"] = Boost;
    f["currentSpeed"] = currentSpeed;
    f["moveSpeed"] = moveSpeed;
    f["sideAcc"] = sideAcc;
    f["maxSpeed"] = maxSpeed;
    f["moveSpeedTemp"] = moveSpeedTemp;
    f["backUpMaxSpeed"] = backUpMaxSpeed;
    f["isWheelie"] = isWheelie;
    f["leanValue"] = leanValue;
    f["leanSpeed"] = leanSpeed;
    f["accelInput"] = accelInput;
    // A missing text is written as null, which keeps it distinct from an empty one.
    f["speedText"] = speedText ? nlohmann::json(speedText->text) : nlohmann::json(nullptr);
    f["animDelay"] = animDelay;
    f["animSpeed"] = animSpeed;
    f["isThrottle"] = isThrottle;
    f["isBrake"] = isBrake;
    f["Distance"] = distance_;
    f["DiedByTimeNotEnough"] = diedByTimeNotEnough_;
    f["bAccelerometer"] = bAccelerometer;
    f["distanceTravelled"] = distanceTravelled;
    f["diedTimeCount"] = diedTimeCount;
}

}  // namespace ot
