// The bike shop, the stand and the garage camera: buying, the current-bike rule, the labels
// from the bike table, a stored index out of range, one model on the stand, and the orbit.
#include <gtest/gtest.h>

#include "../../support/test_support.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "garage_fixture.h"
#include "platform/ui/image.h"
#include "ui/garage/bike_select.h"
#include "ui/garage/garage_bike_sysc.h"
#include "ui/garage/mouse_orbit.h"

namespace ot::test {
namespace {

// Counts the shop's two events.
struct EventCounter {
    // The ids in shown are kept in the order they arrive, so a test can compare the whole sequence
    // and not just a total.
    int updateCoin = 0, coinNotEnough = 0;
    std::vector<int> shown;
    EventCounter() {
        auto& hub = NotificationCenter::GetInstance();
        // Each handler is registered under this and captures it, so the counter must stay at one
        // address while it is registered. Only events sent after its construction are counted,
        // which is why the tests create it once the panel is up.
        hub.On(
            this, [this](const ArgArray&) { ++updateCoin; }, Constants::EventName::OnUpdateCoin);
        hub.On(
            this, [this](const ArgArray&) { ++coinNotEnough; },
            Constants::EventName::OnShowCoinNotEnough);
        hub.On(
            this, [this](const ArgArray& a) { shown.push_back(a.getInt(0)); },
            Constants::EventName::UpdateGarageBikeShow);
    }
    // The hub is a singleton that outlives the counter; without this, its handlers would keep a
    // dangling pointer and later tests would call into it.
    ~EventCounter() { NotificationCenter::GetInstance().UnRegisterAllObserver(this); }
};

// Tests for the shop panel. Preferences that should affect how the panel starts must be written
// before shop() is called, because shop() already steps one frame.
class BikeShop : public GarageFixture {
  protected:
    // The shop panel with eight bikes; bike 0 owned as after the first run.
    BikeSelect& shop() {
        writeFlag(BikeKey(0), true);
        SceneObject& panel = engine.createObject("BikePanel");
        BikeSelect* s = nullptr;
        // The panel's references are all filled inside the batch, before frames() steps the
        // engine. The component pointer is captured by reference so that it can be returned
        // afterwards.
        engine.buildBatch([&] {
            s = &panel.addComponent<BikeSelect>();
            for (int i = 0; i < 8; ++i) {
                s->locks.push_back(&object("Lock" + std::to_string(i)));
                s->selectionIcons.push_back(&object("Ring" + std::to_string(i)));
            }
            s->buyButton = &object("Buy");
            s->currentBikePrice = &label("Price");
            s->currentBikeNameLab = &label("Name");
            s->currentBikeDecLab = &label("Desc");
            s->currentBikeAccLab = &label("Acc");
            s->currentBikeMaxSpeedLab = &label("MaxSpeed");
            s->currentBikeSideAccLab = &label("SideAcc");
            s->currentBikeAccBar = &engine.createObject("AccBar").addComponent<Image>();
        });
        frames();
        return *s;
    }
    bool shown(const Ref<SceneObject>& o) { return o->activeSelf(); }
};

TEST_F(BikeShop, ShowsTheSelectedBikeFromTheTable) {
    BikeSelect& s = shop();
    s.OnBtnSelectBike(1);  // row id 2 of the shipped table
    EXPECT_EQ(s.currentBikeNameLab->text, "Roadwren 250");
    EXPECT_EQ(s.currentBikePrice->text, "1500 COINS");
    EXPECT_EQ(s.currentBikeAccLab->text, "22");
    EXPECT_EQ(s.currentBikeMaxSpeedLab->text, "120");
    EXPECT_EQ(s.currentBikeSideAccLab->text, "410");
    EXPECT_FALSE(s.currentBikeDecLab->text.empty());
    EXPECT_NEAR(s.currentBikeAccBar->fillAmount, 22.0f / 36.0f, 1e-5f);  // of the best, 36
    EXPECT_TRUE(shown(s.selectionIcons[1]));
    EXPECT_FALSE(shown(s.selectionIcons[0]));
    EXPECT_TRUE(shown(s.buyButton));
    // Locks follow ownership, not selection: bike 1 is selected here, yet its lock stays visible
    // like those of bikes 2 to 7.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(shown(s.locks[i]), i != 0) << i;
}

TEST_F(BikeShop, TooFewCoinsOpensTheCoinWindowAndStoresNothing) {
    BikeSelect& s = shop();
    // One coin below the price of 1500, the closest balance that must still be refused.
    writePref(PrefKey::Coins, 1499);
    EventCounter events;
    s.OnBtnSelectBike(1);
    // Taken after the selection, so the comparison covers only what the buy attempt does to the
    // store.
    const auto before = storeContents();
    s.OnBtnBuyBike();
    EXPECT_EQ(events.coinNotEnough, 1);
    EXPECT_EQ(events.updateCoin, 0);
    EXPECT_EQ(storeContents(), before);
    EXPECT_TRUE(shown(s.locks[1]));
    EXPECT_TRUE(shown(s.buyButton));
}

TEST_F(BikeShop, ExactlyThePriceBuysTheBikeAndLeavesNothing) {
    BikeSelect& s = shop();
    writePref(PrefKey::Coins, 1500);
    EventCounter events;
    s.OnBtnSelectBike(1);
    s.OnBtnBuyBike();
    // 1500 - 1500 = 0: a balance equal to the price is enough. The purchase also makes bike 1 the
    // current one, with no further selection.
    EXPECT_EQ(readPref(PrefKey::Coins), 0);
    EXPECT_TRUE(readFlag(BikeKey(1)));
    EXPECT_EQ(readPref(PrefKey::CurrentBike), 1);
    EXPECT_FALSE(shown(s.locks[1]));
    EXPECT_FALSE(shown(s.buyButton));
    EXPECT_EQ(events.updateCoin, 1);
    EXPECT_EQ(events.coinNotEnough, 0);
}

TEST_F(BikeShop, BuyOnAnOwnedBikeDoesNothing) {
    BikeSelect& s = shop();
    // Plenty of coins, so a lack of money cannot be the reason nothing happens.
    writePref(PrefKey::Coins, 99999);
    EventCounter events;
    s.OnBtnSelectBike(0);
    const auto before = storeContents();
    s.OnBtnBuyBike();
    // Neither count can be negative, so a sum of zero means that neither event was sent.
    EXPECT_EQ(events.updateCoin + events.coinNotEnough, 0);
    EXPECT_EQ(storeContents(), before);
}

TEST_F(BikeShop, TheStoredBikeStaysTheLastOwnedOneSelected) {
    writeFlag(BikeKey(3), true);
    BikeSelect& s = shop();
    EventCounter events;
    s.OnBtnSelectBike(3);
    s.OnBtnSelectBike(5);  // not owned: shown, offered, never stored
    s.OnBtnSelectBike(6);
    EXPECT_EQ(readPref(PrefKey::CurrentBike), 3);
    // The labels follow the last selection, bike 6, while the stored bike is still 3.
    EXPECT_EQ(s.currentBikeNameLab->text, "Glasswing 900");
    EXPECT_EQ(events.shown, (std::vector<int>{3, 5, 6}));
}

TEST_F(BikeShop, AStoredBikeOutOfRangeFallsBackToTheNearestOwnedOne) {
    struct Case {
        int stored;
        int selected;
    };
    // Bikes 0 and 3 are owned. 99 is past the last bike and falls back to 3, -4 falls back to 0. 5
    // lies within the eight bikes, so it is kept although it is not owned.
    for (Case c : {Case{99, 3}, Case{-4, 0}, Case{5, 5}}) {
        resetPrefsInMemory();
        writeFlag(BikeKey(0), true);
        writeFlag(BikeKey(3), true);
        writePref(PrefKey::CurrentBike, c.stored);
        // The capture must exist before shop(), since the message about a bad index is expected
        // while the panel starts.
        LogCapture log;
        BikeSelect& s = shop();
        EXPECT_EQ(s.currentIdForTests(), c.selected) << c.stored;
        EXPECT_TRUE(shown(s.selectionIcons[c.selected]));
        // A log line naming the key and the bad value is expected exactly when the index was
        // replaced: for 99 and -4, but not for 5.
        EXPECT_EQ(log.find({"CurrentBike", std::to_string(c.stored)}) != "",
                  c.stored != c.selected);
    }
}

// Tests for the bike stand. The three templates create objects tagged "Player" and named after
// their index, so models() can tell how many models exist and which ones.
class Stand : public GarageFixture {
  protected:
    Stand() {
        for (int i = 0; i < 3; ++i)
            engine.registerTemplate("Show" + std::to_string(i), [i](Engine& e) -> SceneObject& {
                SceneObject& o = e.createObject("Show" + std::to_string(i));
                o.setTag("Player");
                return o;
            });
    }
    GarageBikeSysc& stand() {
        SceneObject& point = engine.createObject("SpawnPoint");
        // Away from the origin, so a model left at a default position would fail the position
        // check.
        point.transform().setPosition({1, 2, 3});
        GarageBikeSysc* s = nullptr;
        engine.buildBatch([&] {
            s = &engine.createObject("BikeStand").addComponent<GarageBikeSysc>();
            s->spawnPoint = &point;
            s->garageBikes = {"Show0", "Show1", "Show2"};
        });
        frames();
        return *s;
    }
    std::vector<std::string> models() {
        std::vector<std::string> names;
        for (SceneObject* o : engine.findObjectsWithTag("Player")) names.push_back(o->name());
        return names;
    }
};

TEST_F(Stand, ShowsTheStoredBikeAndExactlyOneModelAfterEverySwitch) {
    writePref(PrefKey::CurrentBike, 1);
    stand();
    EXPECT_EQ(models(), (std::vector<std::string>{"Show1"}));
    EXPECT_EQ(engine.findWithTag("Player")->transform().position(), Vec3(1, 2, 3));
    auto& hub = NotificationCenter::GetInstance();
    // Two selections inside one frame still leave one model, the last one chosen.
    hub.Emit(Constants::EventName::UpdateGarageBikeShow, {2});
    hub.Emit(Constants::EventName::UpdateGarageBikeShow, {0});
    // No frame runs between the two events and this check, so replaced models must already be gone
    // from the tag lookup.
    EXPECT_EQ(models(), (std::vector<std::string>{"Show0"}));
    hub.Emit(Constants::EventName::UpdateGarageBikeShow, ArgArray{});  // nothing
    hub.Emit(Constants::EventName::UpdateGarageBikeShow, {42});        // no such model: nothing
    frames();
    EXPECT_EQ(models(), (std::vector<std::string>{"Show0"}));
}

TEST(MouseOrbitClamp, WrapsOneTurnThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    // One full turn is added or removed before the limits apply: 370 - 360 = 10. The last case
    // shows that it happens only once: -725 + 360 = -365, which the wide limits let through, where
    // a second turn would give -5.
    const Case cases[] = {
        {370, -20, 80, 10}, {-370, -20, 80, -10}, {-30, -20, 80, -20},
        {45, -20, 80, 45},  {90, -20, 80, 80},    {-725, -400, 400, -365},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MouseOrbit::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

TEST_F(GarageFixture, OrbitTurnsFiveDegreesAFrameAroundTheTargetAtItsDistance) {
    SceneObject& target = engine.createObject("Target");
    target.transform().setPosition({0, 1, 0});
    SceneObject& cam = engine.createObject("Camera");
    cam.transform().setEulerAngles({-10, 30, 0});  // a camera looking up a little
    MouseOrbit& orbit = cam.addComponent<MouseOrbit>();
    orbit.target = &target;
    frames();
    // The starting pitch must be taken over as -10, not as the equivalent 350.
    EXPECT_FLOAT_EQ(orbit.pitch(), -10);
    const float yaw0 = orbit.yaw();
    EXPECT_NEAR(yaw0, 35, 1e-3f);  // 30 read at start, then one step
    frames(10);
    // Ten frames of 5 degrees each take the yaw from 35 to 85.
    EXPECT_NEAR(orbit.yaw(), yaw0 + 50, 1e-3f);
    EXPECT_NEAR(glm::length(cam.transform().position() - Vec3(0, 1, 0)), 10, 1e-3f);
    // The camera looks at the target.
    const Vec3 toTarget = glm::normalize(Vec3(0, 1, 0) - cam.transform().position());
    // Both vectors have unit length, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(glm::dot(cam.transform().forward(), toTarget), 1, 1e-4f);
    // Pitch is held inside the limits.
    orbit.yMinLimit = 5;
    // The new limit takes effect on the next step, which lifts the pitch from -10 to 5.
    frames();
    EXPECT_FLOAT_EQ(orbit.pitch(), 5);
}

}  // namespace
}  // namespace ot::test
