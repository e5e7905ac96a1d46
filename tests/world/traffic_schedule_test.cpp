// The traffic density schedule: which row is in force as the ride's distance grows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "core/cfg_mgr.h"
#include "world/vehicle_spawn_data_mgr.h"
#include "world_rig.h"

namespace ot::test {
namespace {

using Row = VehicleSpawnDataMgr::VehicleSpawnData;

// One step of a ride. The list is played in order on one schedule, so the expected row depends on
// the earlier distances as well as on its own.
struct Expect {
    float km;  // ride distance passed to UpdateDistance, kilometres
    int row;   // row in force afterwards
    float spacing;
};

// Starts a ride on `rows` and checks the row in force at each distance; the caller keeps the
// schedule guard.
void ride(const std::vector<Row>& rows, const std::vector<Expect>& expects) {
    useSchedule(rows);
    VehicleSpawnDataMgr& s = VehicleSpawnDataMgr::getInstance();
    for (const Expect& e : expects) {
        s.UpdateDistance(e.km);
        EXPECT_EQ(s.vehicleSpawnDataIdx, e.row) << "at " << e.km << " km";
        EXPECT_FLOAT_EQ(s.CarSpawnDis(), e.spacing) << "at " << e.km << " km";
    }
}

TEST(VehicleSpawnDataMgr, RowsChangeAtTheirKilometreAndTheLastRowIsNeverUsed) {
    ScheduleGuard guard;
    ride({{0, 200, 5}, {2, 150, 20}, {5, 60, 50}},
         {{0, 0, 200}, {1.999f, 0, 200}, {2.0f, 1, 150}, {5.0f, 1, 150}, {500, 1, 150}});
    EXPECT_EQ(VehicleSpawnDataMgr::getInstance().nextDistance, VehicleSpawnDataMgr::kNoNextRow);
}

// nextDistance is 4, the mark of row 1, before any distance has been passed in; the first row's
// own mark of 3 delays nothing.
TEST(VehicleSpawnDataMgr, FirstRowHoldsFromTheStartWhateverItsMark) {
    ScheduleGuard guard;
    useSchedule({{3, 180, 12}, {4, 90, 40}, {9, 60, 60}});
    VehicleSpawnDataMgr& s = VehicleSpawnDataMgr::getInstance();
    EXPECT_FLOAT_EQ(s.CarSpawnDis(), 180);
    EXPECT_FLOAT_EQ(s.SpawnChangeLaneCarProb(), 12);
    EXPECT_EQ(s.nextDistance, 4);
}

TEST(VehicleSpawnDataMgr, OneRowHoldsForTheWholeRide) {
    ScheduleGuard guard;
    ride({{0, 120, 30}}, {{0, 0, 120}, {1, 0, 120}, {1000, 0, 120}});
    EXPECT_EQ(VehicleSpawnDataMgr::getInstance().nextDistance, VehicleSpawnDataMgr::kNoNextRow);
}

// The second-to-last of two rows is row 0, so even 50 km, far past the mark at 1, leaves the
// spacing at 120.
TEST(VehicleSpawnDataMgr, TwoRowsNeverLeaveTheFirst) {
    ScheduleGuard guard;
    ride({{0, 120, 30}, {1, 50, 90}}, {{1, 0, 120}, {50, 0, 120}});
}

TEST(VehicleSpawnDataMgr, NoRowsGiveTheDefaults) {
    ScheduleGuard guard;
    ride({}, {{0, 0, 200}, {40, 0, 200}});
    EXPECT_FLOAT_EQ(VehicleSpawnDataMgr::getInstance().SpawnChangeLaneCarProb(), 0);
}

// 10 km is past all the marks, yet the first call stops at row 1 and the second at row 2. The
// third stays there because row 3 is the last.
TEST(VehicleSpawnDataMgr, AtMostOneRowPerCall) {
    ScheduleGuard guard;
    ride({{0, 200, 5}, {1, 170, 10}, {2, 140, 15}, {3, 120, 20}},
         {{10, 1, 170}, {10, 2, 140}, {10, 2, 140}});
}

TEST(VehicleSpawnDataMgr, ShippedTableStaysOnItsSecondToLastRow) {
    ScheduleGuard guard;
    VehicleSpawnDataMgr& s = VehicleSpawnDataMgr::getInstance();
    s.ReadJsonData(CfgMgr::getInstance().GetObstacleCarData());
    const auto rows = s.vehicleSpawnDataArr;
    // With at least three rows the expected row is 1 or later, so the test cannot pass by staying
    // on the row it began with.
    ASSERT_GE(rows.size(), 3u);
    s.ReStartGame();
    // Ride metre by metre to well past the last mark.
    for (int m = 0; m <= (rows.back().distance + 5) * 1000; m += 10) s.UpdateDistance(m / 1000.0f);
    EXPECT_EQ(s.vehicleSpawnDataIdx, static_cast<int>(rows.size()) - 2);
    EXPECT_FLOAT_EQ(s.CarSpawnDis(), static_cast<float>(rows[rows.size() - 2].carSpawnDis));
}

TEST(VehicleSpawnDataMgr, ReadsTheTableFields) {
    ScheduleGuard guard;
    VehicleSpawnDataMgr& s = VehicleSpawnDataMgr::getInstance();
    // kilometer fills distance, refreshtime the spacing and changeprobability the lane-changer
    // percentage, which may have a fraction, as 7.5 does. Row 0 is in force after reading.
    s.ReadJsonData(nlohmann::json::parse(
        R"([{"kilometer": 0, "refreshtime": 210, "changeprobability": 7.5},
            {"kilometer": 4, "refreshtime": 95, "changeprobability": 33}])"));
    ASSERT_EQ(s.vehicleSpawnDataArr.size(), 2u);
    EXPECT_EQ(s.vehicleSpawnDataArr[1].distance, 4);
    EXPECT_EQ(s.vehicleSpawnDataArr[1].carSpawnDis, 95);
    EXPECT_FLOAT_EQ(s.vehicleSpawnDataArr[0].spawnChangeLaneCarProb, 7.5f);
    EXPECT_EQ(s.vehicleSpawnDataIdx, 0);
}

}  // namespace
}  // namespace ot::test
