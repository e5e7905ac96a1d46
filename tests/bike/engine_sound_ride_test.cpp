// The engine sound through every way back into a live ride, in the game binary: resuming
// from the pause menu, a revive paid by a watched advert (which silences every sound while it
// shows) and a retry. Five seconds later the engine is on, at its volume and playing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/game_binary.h"
#include "../support/test_support.h"

namespace ot::test {
namespace {

using nlohmann::json;

constexpr const char* kReviveOffer = "RaceInterface/Overlays/Revive";
constexpr const char* kPauseMenu = "RaceInterface/Overlays/Pause";
// Throttle held on the keyboard, then hard left into the road's edge.
constexpr const char* kCrashIntoTheEdge = "1 key down W\n90 key down LeftArrow\n";
constexpr int kSettleFrames = 300;  // frames from the way back to the check

class EngineSoundRide : public ::testing::Test {
  protected:
    void SetUp() override {
        data = dir / "data";
        for (auto [key, type, value] : {std::array<const char*, 3>{"UseKeyboard", "int", "1"},
                                        {"SelectedDriveType", "int", "3"},  // no traffic
                                        {"FXVolume", "float", "0.7"}})
            ASSERT_EQ(runGame({"--data-dir", data, "prefs", "set", key, type, value}).code, 0);
    }
    // A headless ride of Level1 with SCRIPT for FRAMES frames; fails the test on a bad exit.
    void ride(const std::string& script, int frames) {
        writeFile(dir / "ride.txt", script);
        const GameRun r = runGame({"--headless", "--quiet", "--scene", "Level1", "--seed", "7",
                                   "--frames", std::to_string(frames), "--data-dir", data, "--ads",
                                   "fill", "--input", dir / "ride.txt"});
        ASSERT_EQ(r.code, 0) << r.out;
    }
    std::string dumpAt(const std::string& name) { return dir / (name + ".json"); }
    // The frame at which the revive offer of the crash ride is open (dumps every 10 frames).
    int offerFrame() {
        std::string script = kCrashIntoTheEdge;
        for (int f = 100; f <= 1500; f += 10)
            script += std::to_string(f) + " dump " + dumpAt("probe" + std::to_string(f)) + "\n";
        ride(script, 1500);
        for (int f = 100; f <= 1500; f += 10)
            if (objectAt(readDump(dumpAt("probe" + std::to_string(f))), kReviveOffer)
                    .value("active", false))
                return f;
        ADD_FAILURE() << "the revive offer never opened";
        return 0;
    }
    // The engine loop's source of the bike in DUMP (its clip is "engine").
    static json engineSource(const json& dump) {
        for (const json& o : dump.at("objects"))
            for (const json& c : o.at("components"))
                if (c.at("type") == "AudioSource" && c.at("fields").value("clip", "") == "engine")
                    return c;
        return json();
    }

    TempDir dir;
    std::string data;
};

TEST_F(EngineSoundRide, TheEnginePlaysAgainAfterEveryWayBackIntoTheRide) {
    struct Case {
        const char* name;
        std::string script;  // ends at the frame of the way back
        int back;            // that frame
    };
    const int open = offerFrame();
    ASSERT_GT(open, 0);
    const std::string pause = "60 click RaceInterface/Hud/PauseButton\n";
    const Case cases[] = {
        {"resume", pause + "62 click " + kPauseMenu + "/Card/Resume\n", 62},
        {"retry", pause + "62 click " + kPauseMenu + "/Card/Retry\n", 62},
        // The advert takes its 5 s; the revive comes when it closes.
        {"revive by advert",
         std::string(kCrashIntoTheEdge) + std::to_string(open + 2) + " key up LeftArrow\n" +
             std::to_string(open + 5) + " click " + kReviveOffer + "/Card/WatchAd\n",
         open + 5 + 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int check = c.back + kSettleFrames;
        ride(c.script + std::to_string(check) + " dump " + dumpAt("after") + "\n", check + 1);
        const json after = readDump(dumpAt("after"));
        EXPECT_TRUE(fieldsAt(after, "GameManager", "GameManager").value("IsGameRunning", false));
        const json engine = engineSource(after);
        ASSERT_TRUE(engine.is_object());
        EXPECT_TRUE(engine.value("enabled", false));
        EXPECT_NEAR(engine.at("fields").value("volume", 0.0), 0.4, 1e-4);
        EXPECT_TRUE(engine.at("fields").value("isPlaying", false));
    }
}

}  // namespace
}  // namespace ot::test
