/*
 * Creates traffic ahead of the bike. The routine begun in start() sets up the spawn mark and, at
 * the end of the frame, looks for the bike; until both exist update() does nothing. After that
 * each frame first advances the shared schedule with the ridden distance, then compares the
 * spawner's z with the mark, lets SpawnObject pick lane and template, and finally moves the
 * spawner.
 */
#include "world/vehicle_spawner.h"

#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "core/constants.h"
#include "core/pref_keys.h"
#include "platform/scene/engine.h"
#include "world/traffic_car.h"
#include "world/vehicle_spawn_data_mgr.h"

namespace ot {

void VehicleSpawner::start() {
    random_.setSeed(globalRandom().nextU32());
    startRoutine(startRoutineBody());
}

Routine VehicleSpawner::startRoutineBody() {
    // The removal takes effect at the end of the frame; the rest of this frame still runs.
    if (!hasTrafficDriveType(readIndexPref(PrefKey::SelectedDriveType, kDriveTypeCount)))
        engine().destroy(&sceneObject());
    spawnableObject = std::make_unique<SpawnableObject>();
    co_await endOfFrame();
    if (SceneObject* bike = engine().findWithTag("Player")) {
        player = bike;
        bikeController = bike->getComponent<BikeController>();
    }
}

void VehicleSpawner::update() {
    SceneObject* bike = player.get();
    if (!bike || !spawnableObject) return;
    VehicleSpawnDataMgr& schedule = VehicleSpawnDataMgr::getInstance();
    if (BikeController* controller = bikeController.get())
        schedule.UpdateDistance(controller->Distance() / 1000.0f);

    // The test uses the spawner's place from the previous frame; it moves afterwards.
    Vec3 at = transform().position();
    if (isActive && at.z > spawnableObject->NextSpawnDistance()) {
        // The mark moves on even when no car results, by one spacing per frame. With at.z 500,
        // mark 0 and spacing 200, cars come at marks 0, 200 and 400; at 600 the test fails.
        spawnableObject->NextSpawnDistance(spawnableObject->NextSpawnDistance() +
                                           schedule.CarSpawnDis());
        if (SceneObject* spawned = SpawnObject())
            if (TrafficCar* car = spawned->getComponent<TrafficCar>()) {
                const int r = random_.range(1, 100);  // 1 to 99
                // A chance of 30 accepts the draws 1 to 30 out of 99; 0 accepts none, 99 or more
                // accepts all. The flag must be set before the car's AI_State wakes and reads it.
                car->IsChangeLaneCar(schedule.SpawnChangeLaneCarProb() >= static_cast<float>(r));
            }
    }
    at.z = bike->transform().position().z + DistanceFromPlayer;
    transform().setPosition(at);
}

SceneObject* VehicleSpawner::SpawnObject() {
    const int lanes = static_cast<int>(Lines.size());
    if (lanes == 0 || vehicles.empty()) return nullptr;
    // With three lanes up to four redraws follow, so a repeat survives with probability (1/3)^5, 1
    // in 243. lastLineNumber starts at 0, so the first car also avoids lane 0.
    int lane = random_.range(0, lanes);
    // Redraw away from the previous lane, but only so often: with one lane point the last
    // draw is used even though it repeats.
    for (int redraws = 0; lane == lastLineNumber && redraws < lanes + 1; ++redraws)
        lane = random_.range(0, lanes);
    // Lane and template are drawn before the point is checked, so an empty lane point still uses
    // up both draws and counts as the previous lane.
    lastLineNumber = lane;
    const std::string& name = vehicles[random_.range(0, static_cast<int>(vehicles.size()))];
    SceneObject* point = Lines[lane].get();
    if (!point) return nullptr;
    return engine().instantiate(name, point->transform().position(), point->transform().rotation());
}

void VehicleSpawner::dumpFields(nlohmann::json& f) const {
    auto path = [this](const SceneObject* o) -> nlohmann::json {
        return o ? nlohmann::json(engine().pathOf(*o)) : nlohmann::json(nullptr);
    };
    nlohmann::json lines = nlohmann::json::array();
    for (const Ref<SceneObject>& point : Lines) lines.push_back(path(point.get()));
    f["Lines"] = std::move(lines);
    f["vehicles"] = vehicles;
    f["lastLineNumber"] = lastLineNumber;
    f["player"] = path(player.get());
    f["DistanceFromPlayer"] = DistanceFromPlayer;
    f["isActive"] = isActive;
    const BikeController* bike = bikeController.get();
    f["bikeController"] = path(bike ? &bike->sceneObject() : nullptr);
    f["NextSpawnDistance"] = spawnableObject ? nlohmann::json(spawnableObject->NextSpawnDistance())
                                             : nlohmann::json(nullptr);
    // getInstance() creates the schedule if nothing has yet, so a dump can trigger the table read.
    const VehicleSpawnDataMgr& schedule = VehicleSpawnDataMgr::getInstance();
    f["CarSpawnDis"] = schedule.CarSpawnDis();
    f["SpawnChangeLaneCarProb"] = schedule.SpawnChangeLaneCarProb();
    f["vehicleSpawnDataIdx"] = schedule.vehicleSpawnDataIdx;
    f["nextDistance"] = schedule.nextDistance;
    f["vehicleSpawnDataArr"] = schedule.vehicleSpawnDataArr.size();
}

}  // namespace ot
