// A small road-and-traffic world for the tests: a real engine with physics and input, the
// saved data in memory, a stand-in bike tagged "Player" whose controller holds the speed and
// distance the test gives it (it never runs), and helpers to step at the fixed step.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bike/bike_controller.h"
#include "platform/base/random.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"
#include "world/vehicle_spawn_data_mgr.h"

namespace ot::test {

constexpr float kWorldStep = 0.02f;  // one fixed step per frame

// Keeps the run-wide traffic schedule as it was before the test.
class ScheduleGuard {
  public:
    ScheduleGuard() : saved_(VehicleSpawnDataMgr::getInstance().vehicleSpawnDataArr) {}
    ~ScheduleGuard() {
        VehicleSpawnDataMgr& s = VehicleSpawnDataMgr::getInstance();
        s.vehicleSpawnDataArr = saved_;
        s.ReStartGame();
    }
    ScheduleGuard(const ScheduleGuard&) = delete;

  private:
    std::vector<VehicleSpawnDataMgr::VehicleSpawnData> saved_;
};

// Sets the schedule to rows of {kilometre, spacing, lane-changer percent} and starts a ride.
inline void useSchedule(const std::vector<VehicleSpawnDataMgr::VehicleSpawnData>& rows) {
    VehicleSpawnDataMgr& s = VehicleSpawnDataMgr::getInstance();
    s.vehicleSpawnDataArr = rows;
    s.ReStartGame();
}

struct WorldRig {
    Engine engine;
    PhysicsWorld physics{engine};
    Input input{engine};
    ScheduleGuard schedule;
    SceneObject* bike = nullptr;
    BikeController* controller = nullptr;

    explicit WorldRig(int driveType = 1) {
        engine.addSystem(&input);
        engine.addSystem(&physics);
        resetPrefsInMemory();
        prefs().setInt("SelectedDriveType", driveType);
        globalRandom().setSeed(7);
        engine.buildBatch([&] {
            bike = &engine.createObject("Bike");
            bike->setTag("Player");
            controller = &bike->addComponent<BikeController>();
            controller->setEnabled(false);  // holds what the test gives it
        });
    }
    ~WorldRig() { resetPrefsInMemory(); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.step(kWorldStep);
    }
    void stepSeconds(float seconds) { step(static_cast<int>(seconds / kWorldStep + 0.5f)); }
    void moveBikeTo(float z) {
        Vec3 p = bike->transform().position();
        bike->transform().setPosition({p.x, p.y, z});
    }
    // A static solid box (tag as given) at `center`.
    SceneObject& wall(const char* name, Vec3 center, Vec3 size, const char* tag = "Untagged") {
        SceneObject* o = nullptr;
        engine.buildBatch([&] {
            o = &engine.createObject(name);
            o->setTag(tag);
            o->transform().setPosition(center);
            o->addComponent<BoxCollider>().size = size;
        });
        return *o;
    }
    size_t countTagged(const char* tag) const { return engine.findObjectsWithTag(tag).size(); }
    static nlohmann::json fieldsOf(const Component& c) {
        nlohmann::json f = nlohmann::json::object();
        c.dumpFields(f);
        return f;
    }
};

}  // namespace ot::test
