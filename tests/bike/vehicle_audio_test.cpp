// The engine sound through the real engine: where the gears change, how a sudden stop comes
// down, and the engine's volume from the effects setting.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio_source.h"
#include "rider_rig.h"

namespace ot::test {
namespace {

struct EngineRig {
    RiderRig rig;
    VehicleAudio* audio;
    explicit EngineRig(const std::function<void()>& setup = {}) : rig(setup) {
        audio = &rig.bikeObject->addComponent<VehicleAudio>();
        auto loop = std::make_shared<AudioClip>();
        loop->name = "engine";
        loop->samples.assign(4410, 0);
        audio->EngineSound = loop;
        rig.step();  // starts: sources made, gear routine running
    }
    // Holds `speed` for `seconds`.
    void ride(float speed, float seconds) {
        rig.bike->currentSpeed = speed;
        rig.step(static_cast<int>(seconds / kFrame));
    }
};

TEST(VehicleAudio, GearBandsChangeAtSevenEqualParts) {
    // Settled gear at speeds just under and just over each band edge 300 x k / 7.
    for (int k = 1; k <= 6; ++k) {
        const float edge = 300.0f * k / 7.0f;
        SCOPED_TRACE(edge);
        EngineRig below;
        below.ride(edge - 0.05f, 3);
        EXPECT_EQ(below.audio->gear(), k - 1);
        EngineRig above;
        above.ride(edge + 0.05f, 3);
        EXPECT_EQ(above.audio->gear(), k);
    }
    // Past the top band the gear stays in the last one and the pitch nears its top.
    EngineRig flat;
    flat.ride(400, 4);
    EXPECT_EQ(flat.audio->gear(), 6);
    EXPECT_NEAR(flat.audio->engineSource->pitch, flat.audio->PitchMax, 0.01f);
    // A negative speed counts by its size.
    EngineRig back;
    back.ride(-100, 3);
    EXPECT_EQ(back.audio->gear(), 2);
}

TEST(VehicleAudio, SuddenStopComesDownOneGearPerPass) {
    EngineRig e;
    e.ride(290, 4);
    ASSERT_EQ(e.audio->gear(), 6);

    e.rig.bike->currentSpeed = 0;
    std::vector<int> gears{e.audio->gear()};
    std::vector<int> framesAt;
    for (int frame = 0; frame < 120 && gears.back() > 0; ++frame) {
        e.rig.step();
        int g = e.audio->gear();
        if (g != gears.back()) {
            EXPECT_EQ(g, gears.back() - 1) << "skipped a gear";
            gears.push_back(g);
            framesAt.push_back(frame);
        }
    }
    EXPECT_EQ(gears, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
    // Each pass waits 0.01 s and then a further frame before it shifts down.
    for (size_t i = 1; i < framesAt.size(); ++i) EXPECT_GE(framesAt[i] - framesAt[i - 1], 2);
    // At a standstill in gear 0 the revs fall to nothing: the lowest pitch.
    e.rig.step(120);
    EXPECT_NEAR(e.audio->engineSource->pitch, e.audio->PitchMin, 0.01f);
}

// The engine plays the player's engine volume; a player who never set one hears it where it
// sat before it was a setting, 0.3 under the effects volume.
TEST(VehicleAudio, EngineVolumeIsTheEngineSettingElseUnderTheEffectsVolume) {
    struct Case {
        const char* name;
        float stored;         // effects volume; < 0: not stored
        float engineSetting;  // < 0: not stored
        float engine;
    };
    const Case cases[] = {
        {"first-run effects volume 0.7", 0.7f, -1, 0.4f},
        {"full effects", 1.0f, -1, 0.7f},
        {"effects 0.3", 0.3f, -1, 0.0f},
        {"effects 0.1", 0.1f, -1, 0.0f},
        {"never stored", -1.0f, -1, 0.0f},
        {"engine volume set", 0.7f, 0.9f, 0.9f},
        {"engine off under full effects", 1.0f, 0.0f, 0.0f},
        {"engine set, effects never", -1.0f, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig e([&] {
            if (c.stored >= 0) prefs().setFloat("FXVolume", c.stored);
            if (c.engineSetting >= 0) prefs().setFloat("EngineVolume", c.engineSetting);
        });
        AudioSource* engineLoop = e.audio->engineSource.get();
        ASSERT_NE(engineLoop, nullptr);
        EXPECT_NEAR(engineLoop->volume, c.engine, 1e-6f);
        EXPECT_TRUE(engineLoop->loop);
        EXPECT_TRUE(engineLoop->isPlaying());
        EXPECT_FLOAT_EQ(engineLoop->spatialBlend, 0.43f);
    }
}

}  // namespace
}  // namespace ot::test
