// Where the rider hears the bike: the ear rides on the bike's main camera, so the engine
// plays beside the listener however far along the road the bike has gone, and a reloaded
// level hears from its own new bike, not from where the old one was left.
#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/glm.hpp>

#include "bike/vehicle_audio.h"
#include "content/bike_template.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"

namespace ot::test {
namespace {

class BikeEar : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPrefsInMemory();
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(device.open());
        audio.attachDevice(&device);
        content::registerBikeTemplates(engine);
        // A bare road scene: only the bike, placed where the test asks.
        engine.registerScene("Ride", [this](Engine& e) {
            e.instantiate(content::bikeTemplateName(0), {0, 0.5f, bikeZ}, {1, 0, 0, 0});
        });
    }
    void TearDown() override { resetPrefsInMemory(); }

    // How far from the ear the device plays the engine, in the device's own coordinates.
    float engineDistance() {
        VehicleAudio* bike = engine.findObjectOfType<VehicleAudio>();
        EXPECT_NE(bike, nullptr);
        AudioSource* loop = bike ? bike->engineSource.get() : nullptr;
        EXPECT_NE(loop, nullptr);
        if (!loop) return -1;
        ChannelInfo info;
        EXPECT_TRUE(device.channel(loop->voiceId(), info)) << "the engine is not playing";
        const glm::vec3 ear = device.listenerPosition();
        return glm::distance(info.alPosition, glm::vec3(ear.x, ear.y, -ear.z));
    }

    Engine engine;
    AudioSystem audio{engine};
    AudioDevice device;
    float bikeZ = 0;
};

TEST_F(BikeEar, TheEngineIsHeardBesideTheRiderFarDownTheRoadAndAfterAReload) {
    for (float z : {3000.0f, 40.0f}) {
        SCOPED_TRACE(z);
        bikeZ = z;
        engine.loadSceneNow("Ride");
        engine.step(1 / 60.0f);
        engine.step(1 / 60.0f);
        // Within the distance at which a source plays at its full level.
        EXPECT_LT(engineDistance(), AudioDevice::kReferenceDistance);
    }
}

}  // namespace
}  // namespace ot::test
