// Toasts: logged, drawn bottom centre on their surviving object for 3.5 s of wall clock
// (frozen game or not), one after the other.
#include "platform/toast/toast.h"

#include <gtest/gtest.h>

#include "../../support/test_support.h"
#include "platform/base/clock.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"

namespace ot {
namespace {

class ToastTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setWallClock([this] { return nowMs; });
        engine.registerScene("Level", [](Engine&) {});
        engine.loadSceneNow("Level");
    }
    void TearDown() override { setWallClock(nullptr); }
    void after(double seconds) {
        nowMs += seconds * 1000;
        engine.step(0.0f);
    }
    SceneObject* bubble() { return engine.findByPath("_Toast/Bubble"); }
    std::string text() {
        return engine.findByPath("_Toast/Bubble/Text")->getComponent<Text>()->text;
    }

    test::LogCapture log;
    double nowMs = 5e12;
    Engine engine;
};

TEST_F(ToastTest, IsLoggedShownForThreeAndAHalfSecondsAndQueued) {
    Time::setTimeScale(0);
    showToast("Failed to load Ads");
    showToast("Second");
    EXPECT_NE(log.find({"Toast: Failed to load Ads"}), "");
    ASSERT_NE(bubble(), nullptr);
    EXPECT_TRUE(bubble()->activeInHierarchy());
    EXPECT_EQ(text(), "Failed to load Ads");

    engine.loadSceneNow("Level");  // survives the scene load
    after(3.4);
    EXPECT_EQ(text(), "Failed to load Ads");
    after(0.2);
    EXPECT_EQ(text(), "Second");
    after(3.6);
    EXPECT_FALSE(bubble()->activeInHierarchy());
}

}  // namespace
}  // namespace ot
