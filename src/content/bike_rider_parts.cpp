#include "content/bike_rider_parts.h"

#include <cmath>
#include <memory>

#include "bike/bike_controller.h"
#include "bike/camera_lean.h"
#include "bike/camera_shake.h"
#include "bike/needle.h"
#include "bike/steering_wheel_lean.h"
#include "bike/vehicle_audio.h"
#include "bike/wheel_rotator.h"
#include "bike/wheelie.h"
#include "content/bike_template.h"
#include "content/sounds/sound_bank.h"
#include "platform/anim/animation.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace ot::content {

namespace {

// --- tuning -----------------------------------------------------------------------------------

// The start of a wheelie: the rider's head tips back while the front comes up. The wheelie
// waits for this state's length before it lifts, so it is also the delay of a press.
constexpr float kWheelieStartLength = 0.3f;
constexpr float kWheelieHeadBack = -5.0f;  // degrees the head tips back during a wheelie
constexpr float kWheelieHeadReturn = 0.35f;

// The camera's tremor: the offset grows to speed / (multiplier x 100), which at 500 is 0.0021
// at the first bike's top speed of 105: the cockpit, about 0.6 in front of the eye, trembles by
// up to about 2.7 pixels at 720p, and by about 5 at the last bike's 210 (the road far ahead
// hardly moves). The class's 14000 moved it a tenth of a pixel, which nobody could see.
constexpr float kShakeSpeedMultiplier = 500;

// The engine clip is recorded at a mid-range speed; this spreads the revs over idle to near
// the limiter (0.7 x 1.25 = 0.875 up to 1.7 x 1.25 = 2.1).
constexpr float kEnginePitchMultiplier = 1.25f;

// Speedometer: 0 at the lower left, clockwise over the top, 260 at the lower right.
constexpr float kDialTop = 260.0f;    // needle's full sweep at this speed
constexpr float kDialSweep = 270.0f;  // degrees of that sweep
constexpr float kDialRadius = 0.05f;  // metres
constexpr int kDialTicks = 14;        // every 20 km/h

// The front wheel spins a fixed step (it is seen only at its top, blurred by speed).
constexpr float kWheelStep = 14.0f;  // degrees per 1/60 s
constexpr float kWheelRadius = 0.3f;

// --- colours --------------------------------------------------------------------------------

const Vec4 kBlack = colorFromHex(0x15171a);
const Vec4 kRubber = colorFromHex(0x202224);
const Vec4 kChrome = colorFromHex(0xb8bcc2);
const Vec4 kBarMetal = colorFromHex(0x3a3e44);
const Vec4 kDialFace = colorFromHex(0x0d1117);
const Vec4 kDialRim = colorFromHex(0x8a9099);
const Vec4 kTick = colorFromHex(0xe8ecf0);
const Vec4 kRedline = colorFromHex(0xe03131);
const Vec4 kNeedle = colorFromHex(0xff4d1a);

SceneObject& child(SceneObject& parent, const char* name, Vec3 localPosition = vec3::zero) {
    SceneObject& o = parent.engine().createObject(name, &parent.transform());
    o.transform().setLocalPosition(localPosition);
    return o;
}

void addMesh(SceneObject& o, MeshPtr mesh, Vec4 emissive = {0, 0, 0, 0}) {
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.emissive = emissive;
}

// --- meshes (built once, shared by every bike) ----------------------------------------------

MeshPtr handlebarMesh() {
    static const MeshPtr mesh = [] {
        MeshBuilder b;
        // The bar's ends lie within the grips, the grips' outer ends within the bar ends.
        b.cylinder({0, 0, 0}, vec3::right, 0.018f, 0.62f, 10, kBarMetal, kBarMetal,
                   MeshBuilder::kNoCaps);                         // the bar
        b.box({0, -0.03f, 0.0f}, {0.09f, 0.05f, 0.05f}, kBlack);  // clamp
        for (float side : {-1.0f, 1.0f}) {
            b.cylinder({side * 0.3f, 0, 0}, vec3::right, 0.027f, 0.13f, 10, kRubber, kRubber,
                       side > 0 ? MeshBuilder::kStartCap : MeshBuilder::kEndCap);       // grip
            b.cylinder({side * 0.37f, 0, 0}, vec3::right, 0.03f, 0.015f, 10, kChrome);  // bar end
            b.box({side * 0.2f, 0.012f, 0.05f}, {0.11f, 0.012f, 0.025f}, kChrome);      // lever
            b.box({side * 0.2f, 0.04f, -0.02f}, {0.05f, 0.03f, 0.04f}, kBlack);         // switch
        }
        return b.build("handlebar");
    }();
    return mesh;
}

// Two legs from the axle up to the bar's clamp at `top` (in the wheel's frame).
MeshPtr forkMesh(Vec3 top) {
    MeshBuilder b;
    for (float side : {-1.0f, 1.0f}) {
        b.capsule({side * 0.1f, 0, 0}, {side * 0.085f, top.y, top.z}, 0.028f, 8, kChrome);
    }
    b.box({0, top.y, top.z}, {0.24f, 0.04f, 0.08f}, kBlack);  // yoke under the clamp
    // Mudguard over the wheel's top.
    b.taperedBox({0, kWheelRadius + 0.04f, 0.02f}, {0.14f, 0.5f}, {0.12f, 0.38f}, 0.05f, 0, kBlack);
    return b.build("fork");
}

// From the seat the wheel's sides are edge-on (turned away); a crash rolls the view over
// onto the right, so only the right side ever shows. Whatever lies within the tyre does not.
MeshPtr wheelMesh() {
    static const MeshPtr mesh = [] {
        MeshBuilder b;
        constexpr unsigned kRight = MeshBuilder::kEndCap;
        b.cylinder({0, 0, 0}, vec3::right, kWheelRadius, 0.11f, 24, kRubber, kRubber, kRight);
        b.cylinder({0, 0, 0}, vec3::right, kWheelRadius * 0.74f, 0.115f, 24, kChrome, kChrome,
                   kRight);                                                                  // rim
        b.cylinder({0, 0, 0}, vec3::right, 0.05f, 0.14f, 10, kBarMetal, kBarMetal, kRight);  // hub
        return b.build("front_wheel");
    }();
    return mesh;
}

// The dial lies in its object's x-y plane, facing -z (toward the rider).
MeshPtr dialMesh() {
    static const MeshPtr mesh = [] {
        MeshBuilder b;
        // The rim's back is turned away from the rider; the face's back lies on the rim.
        b.cylinder({0, 0, 0.008f}, vec3::forward, kDialRadius + 0.008f, 0.02f, 24, kDialRim,
                   kDialRim, MeshBuilder::kStartCap);
        b.cylinder({0, 0, -0.003f}, vec3::forward, kDialRadius, 0.002f, 24, kDialFace, kDialFace,
                   MeshBuilder::kStartCap);
        for (int i = 0; i <= kDialTicks; ++i) {
            // Tick i of the sweep, clockwise from the lower left as the rider sees it.
            float a = (-135.0f + kDialSweep * i / kDialTicks) * kDeg2Rad;
            Vec3 dir{std::sin(a), std::cos(a), 0};
            bool major = i % 2 == 0;
            float len = major ? 0.014f : 0.008f;
            Vec3 at = dir * (kDialRadius - 0.006f - len * 0.5f) + Vec3(0, 0, -0.005f);
            b.push(translate(at) * rotateEuler({0, 0, -a * kRad2Deg}));
            b.box({0, 0, 0}, {major ? 0.004f : 0.0025f, len, 0.002f},
                  i >= kDialTicks - 2 ? kRedline : kTick,
                  MeshBuilder::kAllFaces & ~MeshBuilder::kFront);  // its back lies on the face
            b.pop();
        }
        return b.build("speedometer");
    }();
    return mesh;
}

// The needle points straight up from the dial's centre; the Needle component turns it.
MeshPtr needleMesh() {
    static const MeshPtr mesh = [] {
        MeshBuilder b;
        b.push(rotateEuler({0, 0, 135}));  // at rest it points at the dial's 0, lower left
        b.taperedBox({0, 0.024f, 0}, {0.006f, 0.003f}, {0.002f, 0.003f}, 0.058f, 0, kNeedle);
        b.pop();
        b.cylinder({0, 0, 0}, vec3::forward, 0.008f, 0.006f, 10, kBlack);
        return b.build("needle");
    }();
    return mesh;
}

// --- wheelie animation ------------------------------------------------------------------------

AnimationClipPtr headClip(const char* name, float length, float fromPitch, float toPitch,
                          WrapMode wrap) {
    auto clip = std::make_shared<AnimationClipData>();
    clip->name = name;
    clip->length = length;
    clip->wrapMode = wrap;
    clip->tracks.push_back(
        {"HeadSlide/HeadTilt", {}, {{0, {fromPitch, 0, 0}}, {length, {toPitch, 0, 0}}}});
    return clip;
}

}  // namespace

void addRiderParts(BikeParts& parts) {
    SceneObject& root = *parts.root;

    // Engine sound, gears and the horn's clip, beside the controller.
    auto& audio = root.addComponent<VehicleAudio>();
    audio.EngineSound = sound("engine");
    audio.gearShiftClip = sound("gear_shift");
    audio.horn = sound("horn");
    audio.pitchMultiplier = kEnginePitchMultiplier;

    // The rider's head, from the pivot down to the camera:
    //   CameraPivot   Wheelie and its animation states
    //     HeadSlide   slides back during a wheelie (Wheelie.cameraParent)
    //       HeadTilt  tips back with the wheelie animation
    //         HeadLean  CameraLean: tilts into turns
    //           MainCamera  CameraShake
    SceneObject& pivot = *parts.cameraPivot;
    SceneObject& slide = child(pivot, "HeadSlide");
    SceneObject& tilt = child(slide, "HeadTilt");
    SceneObject& lean = child(tilt, "HeadLean");
    auto& cameraLean = lean.addComponent<CameraLean>();
    cameraLean.target = &lean;
    SceneObject& camera = *parts.camera;
    camera.transform().setParent(&lean.transform(), false);  // keeps its downward look
    camera.transform().setLocalPosition(vec3::zero);
    camera.addComponent<CameraShake>().speedMultiplier = kShakeSpeedMultiplier;

    // The wheelie tips the body that carries the leaning one, so the two never undo each
    // other; a wheelie holds the lean where it was.
    auto& wheelie = pivot.addComponent<Wheelie>();
    wheelie.carBody = parts.pitch;
    wheelie.cameraParent = &slide;
    auto& states = pivot.addComponent<Animator>();
    states.states = {
        {"Wheelie__Off",
         headClip("WheelieOff", kWheelieHeadReturn, kWheelieHeadBack, 0, WrapMode::ClampForever),
         1,
         false,
         {}},
        {"Wheelie__Start",
         headClip("WheelieStart", kWheelieStartLength, 0, kWheelieHeadBack, WrapMode::ClampForever),
         1,
         false,
         {}},
        {"Wheelie__On",
         headClip("WheelieOn", 1, kWheelieHeadBack, kWheelieHeadBack, WrapMode::Loop),
         1,
         true,
         {}},
    };

    // Handlebar: turns with the steering and carries the hands with it.
    SceneObject& cockpit = *parts.cockpit;
    SceneObject& bar = child(cockpit, "Handlebar");
    if (parts.hands) {
        bar.transform().setLocalPosition(parts.hands->transform().localPosition());
        parts.hands->transform().setParent(&bar.transform(), false);
        parts.hands->transform().setLocalPosition(vec3::zero);
    }
    addMesh(child(bar, "Bar"), handlebarMesh());
    auto& barTurn = bar.addComponent<SteeringWheelLean>();
    barTurn.target = &bar;

    // Speedometer beside the speed text, its face tipped up toward the rider.
    SceneObject& speedo = child(cockpit, "Speedometer", {-0.15f, 0.075f, 0.07f});
    speedo.transform().setLocalEulerAngles({40, 0, 0});
    addMesh(speedo, dialMesh());
    SceneObject& needleObject = child(speedo, "Needle", {0, 0, -0.006f});
    addMesh(needleObject, needleMesh(), kNeedle * 0.35f);
    auto& needle = needleObject.addComponent<Needle>();
    needle.xAxisDegree = 0;  // the dial itself is tipped up
    needle.maxVel = kDialTop;
    needle.maxAngle = kDialSweep;
    needle.rotationAxis = {0, 0, -1};  // clockwise as the rider sees it
    needle.SetNeedle(0);

    // Fork and front wheel ahead of the bar, inside the leaning body.
    SceneObject& front = child(*parts.body, "Front", {0, kWheelRadius - kBikeRideHeight, 0.78f});
    const Vec3 clamp = front.transform().inverseTransformPoint(bar.transform().position());
    addMesh(front, forkMesh(clamp - Vec3(0, 0.05f, 0)));
    SceneObject& wheel = child(front, "FrontWheel");
    addMesh(wheel, wheelMesh());
    auto& spin = front.addComponent<WheelRotator>();
    spin.wheels = {&wheel};
    spin.direction = {1, 0, 0};
    spin.speed = kWheelStep;
}

}  // namespace ot::content
