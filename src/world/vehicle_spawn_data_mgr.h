// The traffic density schedule: the spacing between traffic spawns and the share of
// lane-changing cars, stepped through the rows of the traffic rule table as the ride's distance
// passes each row's kilometre mark. One instance for the whole run; every ride restarts it
// from the first row.
//
// The rule, as the game has always played: the first row holds from the start of every ride
// whatever its mark; row k (1 <= k <= n - 2) takes over once the ride reaches its kilometre;
// the last row of a table of two or more is never applied, the second-to-last stays in force.
// At most one row is passed per call. With no rows the defaults hold (spacing 200, no
// lane-changers).
#pragma once

#include <climits>
#include <nlohmann/json_fwd.hpp>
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

    // The single schedule, created on first use (it reads the table then).
    static VehicleSpawnDataMgr& getInstance();

    // Reads the traffic rule table into the rows; the first row is the one in force.
    void ReadJsonData();
    // The same from an already parsed table (an array of rows).
    void ReadJsonData(const nlohmann::json& table);
    // Starts a ride from the first row (the game manager calls it when the bike starts).
    void ReStartGame();
    // Applies the row in force.
    void RefreshData();
    // Advances the schedule for a ride distance of `value` kilometres (called every frame).
    void UpdateDistance(float value);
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
