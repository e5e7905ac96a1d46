// The traffic density schedule: the spacing between traffic spawns and the share of
// lane-changing cars, stepped through the rows of the traffic rule table as the ride's distance
// passes each row's kilometre mark. One instance for the whole run; every ride restarts it
// from the first row.
#pragma once

#include <climits>
#include <vector>

namespace ot {

class VehicleSpawnDataMgr {
  public:
    // One row of the traffic rule table.
    struct VehicleSpawnData {
        int distance = 0;                  // "kilometer": ride kilometres from which it applies
        int carSpawnDis = 0;               // "refreshtime": spacing between spawns, world units
        float spawnChangeLaneCarProb = 0;  // "changeprobability": lane-changer chance, percent
    };

    static constexpr int kNoNextRow = INT_MAX;  // nextDistance when no row follows

    // The single schedule, created on first use.
    static VehicleSpawnDataMgr& getInstance();

    // Starts a ride from the first row (the game manager calls it when the bike starts).
    void ReStartGame();
    // Applies the row in force.
    void RefreshData();
    // The defaults: spacing 200, no lane-changers.
    void SetDeafultValue();

    float CarSpawnDis() const { return carSpawnDis_; }
    void CarSpawnDis(float value) { carSpawnDis_ = value; }
    float SpawnChangeLaneCarProb() const { return spawnChangeLaneCarProb_; }
    void SpawnChangeLaneCarProb(float value) { spawnChangeLaneCarProb_ = value; }

    std::vector<VehicleSpawnData> vehicleSpawnDataArr;  // the rows, in table order
    int vehicleSpawnDataIdx = 0;                        // the row in force
    int nextDistance = 0;                               // kilometre mark of the next row

  private:
    VehicleSpawnDataMgr() = default;

    float carSpawnDis_ = 0;
    float spawnChangeLaneCarProb_ = 0;
};

}  // namespace ot
