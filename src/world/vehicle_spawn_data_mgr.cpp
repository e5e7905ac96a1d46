#include "world/vehicle_spawn_data_mgr.h"

namespace ot {

VehicleSpawnDataMgr& VehicleSpawnDataMgr::getInstance() {
    static VehicleSpawnDataMgr instance;
    return instance;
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

void VehicleSpawnDataMgr::SetDeafultValue() {
    carSpawnDis_ = 200;
    spawnChangeLaneCarProb_ = 0;
}

}  // namespace ot
