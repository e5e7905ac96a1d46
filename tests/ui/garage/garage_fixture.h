// A small garage for the garage tests: an engine with input, an empty preference store, a
// fresh screen, the developer setting off, and an advert network that answers when told.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/app/screen.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "services/ads_mgr.h"
#include "services/protocol_ads.h"
#include "ui/garage/garage_settings.h"

namespace ot::test {

// A rewarded advert that waits until the test answers it.
class FakeAds : public ProtocolAds {
  public:
    int requests = 0;
    void ShowRewardedAd(RewardedAdCallBack cb) override {
        ++requests;
        ProtocolAds::ShowRewardedAd(std::move(cb));
    }
    void answer(bool success) {
        RewardedAdCallBack cb = std::move(pRewardedAdCallBack);
        pRewardedAdCallBack = nullptr;
        if (cb) cb(success);
    }
};

// Every stored key with its value, to compare whole stores.
using PrefValue = std::variant<int, float>;
inline std::map<std::string, PrefValue> storeContents() {
    std::map<std::string, PrefValue> out;
    for (const PrefEntry& e : prefs().entries())
        out[e.key] = e.type == PrefType::Int ? PrefValue(e.intValue) : PrefValue(e.floatValue);
    return out;
}

class GarageFixture : public ::testing::Test {
  protected:
    GarageFixture() {
        resetPrefsInMemory();
        Screen::reset();
        savedSettings_ = GarageSettings::instance();
        GarageSettings::instance() = GarageSettings{};
        auto fake = std::make_unique<FakeAds>();
        ads = fake.get();
        AdsMgr::GetInstance().SetProtocol(std::move(fake));
        engine.addSystem(&input);
    }
    ~GarageFixture() override {
        AdsMgr::GetInstance().SetProtocol(nullptr);
        GarageSettings::instance() = savedSettings_;
        Screen::reset();
        resetPrefsInMemory();
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.step(1.0f / 60.0f);
    }
    Text& label(const std::string& name) { return engine.createObject(name).addComponent<Text>(); }
    SceneObject& object(const std::string& name, bool active = true) {
        SceneObject& o = engine.createObject(name);
        o.setActive(active);
        return o;
    }
    // Turns the developer keys and codes on, with the shipped code texts.
    void developerOn() {
        GarageSettings::reload();
        GarageSettings::instance().developerEnabled = true;
    }

    Engine engine;
    Input input{engine};
    FakeAds* ads = nullptr;

  private:
    GarageSettings savedSettings_;
};

}  // namespace ot::test
