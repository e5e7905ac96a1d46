/*
 * Turns a ride's distance into two current values, spawn spacing and lane-changer chance, by
 * stepping an index through table rows. Reading the table only fills the rows; RefreshData copies
 * the indexed row into the values and sets the next mark. ReStartGame has to come before
 * UpdateDistance: nextDistance starts at 0, so a distance of 0 would already step past the first
 * of several rows.
 */
#include "world/vehicle_spawn_data_mgr.h"

#include <nlohmann/json.hpp>

#include "core/cfg_mgr.h"

namespace ot {

VehicleSpawnDataMgr& VehicleSpawnDataMgr::getInstance() {
    static VehicleSpawnDataMgr* instance = [] {
        auto* mgr = new VehicleSpawnDataMgr();
        mgr->vehicleSpawnDataIdx = 0;
        mgr->ReadJsonData();
        return mgr;
    }();
    return *instance;
}

void VehicleSpawnDataMgr::ReadJsonData() {
    ReadJsonData(CfgMgr::getInstance().GetObstacleCarData());
}

void VehicleSpawnDataMgr::ReadJsonData(const nlohmann::json& table) {
    vehicleSpawnDataArr.clear();
    if (table.is_array()) {
        for (const nlohmann::json& row : table) {
            VehicleSpawnData data;
            // at() throws on a missing key, and by then the old rows are already gone.
            data.distance = row.at("kilometer").get<int>();
            data.carSpawnDis = row.at("refreshtime").get<int>();
            data.spawnChangeLaneCarProb = row.at("changeprobability").get<float>();
            vehicleSpawnDataArr.push_back(data);
        }
    }
    vehicleSpawnDataIdx = 0;
}

void VehicleSpawnDataMgr::ReStartGame() {
    vehicleSpawnDataIdx = 0;
    RefreshData();
}

void VehicleSpawnDataMgr::RefreshData() {
    const int n = static_cast<int>(vehicleSpawnDataArr.size());
    const int i = vehicleSpawnDataIdx;
    if (n == 0 || i < 0 || i >= n) {  // no rows: the defaults for the whole ride
        SetDeafultValue();
        nextDistance = kNoNextRow;
        return;
    }
    carSpawnDis_ = static_cast<float>(vehicleSpawnDataArr[i].carSpawnDis);
    spawnChangeLaneCarProb_ = vehicleSpawnDataArr[i].spawnChangeLaneCarProb;
    // The next mark comes from row i + 1 only while a row after that exists, so the last row
    // of a table of two or more rows is never taken over.
    nextDistance = i < n - 2 ? vehicleSpawnDataArr[i + 1].distance : kNoNextRow;
}

void VehicleSpawnDataMgr::UpdateDistance(float value) {
    if (value < static_cast<float>(nextDistance)) return;
    const int n = static_cast<int>(vehicleSpawnDataArr.size());
    if (vehicleSpawnDataIdx < n - 1) {
        ++vehicleSpawnDataIdx;
        RefreshData();
    } else {
        nextDistance = kNoNextRow;
        SetDeafultValue();
    }
}

void VehicleSpawnDataMgr::SetDeafultValue() {
    carSpawnDis_ = 200;
    spawnChangeLaneCarProb_ = 0;
}

}  // namespace ot
