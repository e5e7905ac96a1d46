// The autopilot in a small scene of its own: boxed in on the outer lane of a three-lane road,
// behind a lorry slower than the bike can brake to, with a bus stopped across two lanes beside
// it, it gets past the lorry on the shoulder, clear of the road's edge, and rides on.
#include <gtest/gtest.h>

#include "../ride/ride_world.h"
#include "automation/autopilot.h"
#include "bike/input_system.h"
#include "world/vehicle_spawner.h"

namespace ot::test {
namespace {

TEST(Autopilot, BoxedInOnTheOuterLaneGetsByOnTheShoulder) {
    RideWorld w;
    writePref(PrefKey::UseKeyboard, 1);
    writePref(PrefKey::SelectedDriveType, 1);
    GameManager& manager = w.addManager();
    w.engine.createObject("RiderControls").addComponent<InputSystem>().steerMode =
        SteerMode::Buttons;
    SceneObject& lanes = w.engine.createObject("VehicleSpawner");
    auto& spawner = lanes.addComponent<VehicleSpawner>();  // no cars of its own to send
    for (float x : {-4.5f, 0.0f, 4.5f}) {
        SceneObject& point = w.engine.createObject("Lane", &lanes.transform());
        point.transform().setLocalPosition({x, 0, 0});
        spawner.Lines.emplace_back(&point);
    }
    for (float side : {-1.0f, 1.0f})
        w.addWall("Road", {side * 8.5f, 0.6f, 900}, {0.5f, 1.2f, 2000});
    BikeController& bike = w.addBike(0, {-4.5f, content::kBikeRideHeight, 0});
    Rigidbody& lorry =
        w.addBody("Lorry", "Traffic Car", {-4.5f, 1.9f, 20}, {2.5f, 3.5f, 9.4f}, 7000);
    Rigidbody& bus = w.addBody("Bus", "Traffic Car", {-2.42f, 1.7f, 2}, {2.55f, 3.1f, 11.5f}, 9000);
    EventLog log;
    log.listen(Event::OnShowGameHealthImage);
    w.frame(0.02f);
    bike.getComponent<Rigidbody>()->setVelocity({0, 0, 45});
    float widest = 0;
    for (int i = 0; i < 60 * 8; ++i) {
        for (Rigidbody* car : {&lorry, &bus}) car->setVelocity({0, 0, 32.5f});
        Autopilot::drive(w.engine);
        w.frame();
        widest = std::max(widest, std::fabs(bike.transform().position().x));
    }
    EXPECT_EQ(log.count(Event::OnShowGameHealthImage), 0u) << "crashed";
    EXPECT_TRUE(manager.IsGameRunning());
    EXPECT_GT(bike.transform().position().z, lorry.transform().position().z + 10) << "past it";
    EXPECT_LT(widest, 8.25f - 0.4f - 0.5f) << "kept clear of the edge";
}

}  // namespace
}  // namespace ot::test
