// The game binary rides the test level headless on the keyboard: W held, Left Shift held once
// the speed has passed 43. Held on, the wheelie counts its seconds and then tips the bike over
// backwards; let go in time, the body comes back level and the ride goes on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/game_binary.h"
#include "../support/test_support.h"

namespace ot::test {
namespace {

// A keyboard ride of the test level: W from the first frame, Left Shift down at `shiftDown`
// and up at `shiftUp` (0: never), dumps at `dumpFrames`.
struct WheelieRide {
    TempDir dir;
    std::vector<nlohmann::json> dumps;

    WheelieRide(long shiftDown, long shiftUp, const std::vector<long>& dumpFrames) {
        const std::string data = dir.path();
        EXPECT_EQ(runGame({"--data-dir", data, "prefs", "set", "UseKeyboard", "int", "1"}).code, 0);
        std::string script = "1 key down W\n" + std::to_string(shiftDown) + " key down LeftShift\n";
        if (shiftUp > 0) script += std::to_string(shiftUp) + " key up LeftShift\n";
        for (size_t i = 0; i < dumpFrames.size(); ++i)
            script += std::to_string(dumpFrames[i]) + " dump " + (dir / dumpName(i)) + "\n";
        writeFile(dir / "ride.txt", script);
        const GameRun r = runGame({"--headless", "--quiet", "--scene", "TestLevel", "--frames",
                                   std::to_string(dumpFrames.back()), "--data-dir", data, "--input",
                                   dir / "ride.txt"});
        EXPECT_EQ(r.code, 0) << r.out;
        for (size_t i = 0; i < dumpFrames.size(); ++i) dumps.push_back(readDump(dir / dumpName(i)));
    }
    static std::string dumpName(size_t i) { return "dump" + std::to_string(i) + ".json"; }

    float speed(size_t i) const {
        return componentFields(dumps[i], "BikeController").at("currentSpeed");
    }
    float wheelieSec(size_t i) const {
        return componentFields(dumps[i], "GameManager").at("WheelieSec");
    }
    bool live(size_t i) const {
        return componentFields(dumps[i], "GameManager").at("IsGameRunning");
    }
    float tilt(size_t i) const { return componentFields(dumps[i], "Wheelie").at("tilt"); }
};

constexpr long kShift = 420;  // 7 s of full throttle: well past the wheelie speed

TEST(HeadlessWheelie, HeldOnItCountsSecondsThenTipsOver) {
    // Dumps: just before the press, in the band twice, and long after the death angle.
    WheelieRide ride(kShift, 0, {kShift - 1, kShift + 120, kShift + 200, kShift + 420});
    ASSERT_GT(ride.speed(0), 43.0f) << "too slow for a wheelie when Left Shift went down";
    EXPECT_EQ(ride.wheelieSec(0), 0.0f);
    EXPECT_TRUE(ride.live(1));
    EXPECT_GT(ride.wheelieSec(1), 0.0f);
    EXPECT_GT(ride.wheelieSec(2), ride.wheelieSec(1));
    EXPECT_TRUE(ride.live(2));
    // Over the death angle: the ride is over and the bike lies over backwards.
    EXPECT_FALSE(ride.live(3));
    EXPECT_GT(ride.tilt(3), 90.0f);
    EXPECT_FALSE(componentFields(ride.dumps[3], "BikeController").at("isWheelie").get<bool>());
}

TEST(HeadlessWheelie, LetGoInTimeTheBodyComesBackLevel) {
    // Held 1.5 s (up near 33 degrees), then let go; well after that the ride goes on.
    WheelieRide ride(kShift, kShift + 90, {kShift - 1, kShift + 89, kShift + 600});
    ASSERT_GT(ride.speed(0), 43.0f);
    EXPECT_GT(ride.tilt(1), 28.0f);
    EXPECT_GT(ride.wheelieSec(1), 0.0f);
    EXPECT_TRUE(ride.live(2));
    EXPECT_LE(ride.tilt(2), 1.0f);
    EXPECT_FALSE(componentFields(ride.dumps[2], "BikeController").at("isWheelie").get<bool>());
    EXPECT_GT(ride.speed(2), 43.0f);
}

}  // namespace
}  // namespace ot::test
