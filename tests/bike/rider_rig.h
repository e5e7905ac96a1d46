// A small ride for the rider tests: a real engine and input, a bike tagged "Player" whose
// controller holds the speed the test gives it (it never starts, so no physics runs), its
// visible body and camera parent, the wheelie with its three animation states, the rider
// controls with their control groups, and a live game manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bike/bike_controller.h"
#include "bike/input_system.h"
#include "bike/vehicle_audio.h"
#include "bike/wheelie.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "platform/anim/animation.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"
#include "platform/ui/pointer_handler.h"
#include "ride/game_manager.h"

namespace ot::test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kWheelieStartLength = 0.3f;

inline AnimationClipPtr emptyClip(const char* name, float length) {
    auto clip = std::make_shared<AnimationClipData>();
    clip->name = name;
    clip->length = length;
    return clip;
}

// Every "OnUpdateWheelieView" the hub delivers, and whether the crash health image came up.
struct HubRecorder {
    std::vector<ArgArray> wheelieViews;
    int healthShown = 0;
    HubRecorder() {
        auto& hub = NotificationCenter::GetInstance();
        hub.On(
            this, [this](const ArgArray& a) { wheelieViews.push_back(a); },
            Constants::EventName::OnUpdateWheelieView);
        hub.On(
            this,
            [this](const ArgArray& a) {
                if (a.is<bool>(0) && a.getBool(0)) ++healthShown;
            },
            Constants::EventName::OnShowGameHealthImage);
    }
    ~HubRecorder() { NotificationCenter::GetInstance().UnRegisterAllObserver(this); }
    HubRecorder(const HubRecorder&) = delete;
};

struct RiderRig {
    Engine engine;
    Input input{engine};
    HubRecorder hub;

    SceneObject* bikeObject = nullptr;
    BikeController* bike = nullptr;
    SceneObject* body = nullptr;
    SceneObject* cameraParent = nullptr;
    Wheelie* wheelie = nullptr;
    Animator* animator = nullptr;
    GameManager* manager = nullptr;
    InputSystem* controls = nullptr;
    PointerHandler* wheelieButton = nullptr;
    SceneObject* controlsParent = nullptr;
    SceneObject* steerButtons = nullptr;
    SceneObject* steeringWheel = nullptr;
    SceneObject* throttleRight = nullptr;
    SceneObject* throttleSide = nullptr;

    // Saved settings go in before the rig is built: `setup` runs on the empty store first.
    explicit RiderRig(const std::function<void()>& setup = {}) {
        engine.addSystem(&input);
        resetPrefsInMemory();
        prefs().setInt("SelectedDriveType", 1);  // endless: no countdown runs out mid-test
        if (setup) setup();

        engine.buildBatch([&] {
            bikeObject = &engine.createObject("Bike");
            bikeObject->setTag("Player");
            bike = &bikeObject->addComponent<BikeController>();
            bike->setEnabled(false);  // holds the speed the test gives it
            body = &engine.createObject("Body", &bikeObject->transform());
            bike->carBody = body;
            cameraParent = &engine.createObject("CameraParent", &bikeObject->transform());
            cameraParent->transform().setLocalPosition({0, 1.2f, 0});

            wheelie = &bikeObject->addComponent<Wheelie>();
            wheelie->carBody = body;
            wheelie->cameraParent = cameraParent;
            animator = &bikeObject->addComponent<Animator>();
            animator->states = {
                {"Wheelie__Off", emptyClip("Off", 0.25f), 1, false, {}},
                {"Wheelie__Start", emptyClip("Start", kWheelieStartLength), 1, false, {}},
                {"Wheelie__On", emptyClip("On", 1), 1, true, {}},
            };

            SceneObject& rules = engine.createObject("GameManager");
            manager = &rules.addComponent<GameManager>();

            SceneObject& ui = engine.createObject("Controls");
            controls = &ui.addComponent<InputSystem>();
            controlsParent = &engine.createObject("ControlsParent", &ui.transform());
            steerButtons = &engine.createObject("SteerButtons", &controlsParent->transform());
            steeringWheel = &engine.createObject("SteeringWheel", &controlsParent->transform());
            throttleRight = &engine.createObject("ThrottleRight", &controlsParent->transform());
            throttleSide = &engine.createObject("ThrottleSide", &controlsParent->transform());
            wheelieButton = &engine.createObject("Wheelie", &controlsParent->transform())
                                 .addComponent<PointerHandler>();
            controls->controlsParent = controlsParent;
            controls->steerButtons = steerButtons;
            controls->steeringWheel = steeringWheel;
            controls->throttleRight = throttleRight;
            controls->throttleSide = throttleSide;
            controls->btnWheelie = wheelieButton;
        });
        // The bike's start would call this; it never starts here.
        manager->OnStartGame();
        step();  // the first frame: every start routine has found its partners at its end
    }
    ~RiderRig() {
        engine.removeSystem(&input);
        resetPrefsInMemory();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.step(kFrame);
    }
    float tilt() const { return Wheelie::tiltAngle(body->transform().rotation()); }
    nlohmann::json fieldsOf(const Component& c) const {
        nlohmann::json f = nlohmann::json::object();
        c.dumpFields(f);
        return f;
    }
};

}  // namespace ot::test
