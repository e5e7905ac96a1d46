// A race scene for the screen tests: a game manager and the race interface template, a wall
// clock the test moves, and an advert implementation the test answers itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/test_support.h"
#include "content/race_interface.h"
#include "core/notification_center.h"
#include "platform/base/clock.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_script.h"
#include "ride/game_manager.h"
#include "services/ads_mgr.h"

namespace ot::test {

// Adverts answered by the test: requests wait until answer() is called.
class ScriptedAds : public ProtocolAds {
  public:
    void ShowRewardedAd(RewardedAdCallBack cb) override {
        ++rewardedRequests;
        ProtocolAds::ShowRewardedAd(std::move(cb));
    }
    void ShowInterstitialAd() override { ++interstitialRequests; }
    void answer(bool success) {
        RewardedAdCallBack cb = std::move(pRewardedAdCallBack);
        pRewardedAdCallBack = nullptr;
        if (cb) cb(success);
    }
    int rewardedRequests = 0;
    int interstitialRequests = 0;
};

class RaceUi : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPrefsInMemory();
        setWallClock([this] { return nowMs; });
        engine.addSystem(&input);
        auto fake = std::make_unique<ScriptedAds>();
        ads = fake.get();
        AdsMgr::GetInstance().SetProtocol(std::move(fake));
        content::registerRaceInterface(engine);
        engine.registerScene("Level1", [this](Engine& e) {
            SceneObject& m = e.createObject("GameManager");
            manager = &m.addComponent<GameManager>();
            e.instantiate(content::kRaceInterfaceTemplate, {0, 0, 0}, {1, 0, 0, 0});
        });
        engine.loadSceneNow("Level1");
        frames(2);  // everything has started
        manager->OnStartGame();
    }
    void TearDown() override {
        AdsMgr::GetInstance().SetProtocol(nullptr);
        setWallClock(nullptr);
        resetPrefsInMemory();
    }

    // One frame of DT seconds; the wall clock moves with it.
    void frame(float dt = 1 / 60.0f) {
        nowMs += dt * 1000.0;
        engine.step(dt);
    }
    void frames(int n, float dt = 1 / 60.0f) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    void emit(std::string_view event, const ArgArray& args = {}) {
        NotificationCenter::GetInstance().Emit(event, args);
    }

    SceneObject& at(const std::string& path) {
        SceneObject* o = engine.findByPath("RaceInterface/" + path);
        if (!o) throw std::runtime_error("no object RaceInterface/" + path);
        return *o;
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    std::string text(const std::string& path) { return at(path).getComponent<Text>()->text; }
    // Clicks as a player would: refused (and failed) when the control cannot be pressed.
    void click(const std::string& path) { EXPECT_EQ(uiClick(at(path)), "") << path; }

    LogCapture log;
    double nowMs = 1.7e12;
    Engine engine;
    Input input{engine};
    GameManager* manager = nullptr;
    ScriptedAds* ads = nullptr;
};

}  // namespace ot::test
