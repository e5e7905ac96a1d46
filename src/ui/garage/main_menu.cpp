/*
 * Prepares the garage when its scene opens and answers the menu's buttons and coin events. awake
 * sets up adverts, music and the event subscriptions; start then settles the stored values before
 * it draws the labels from them. The coin balance lives in the preferences, not in this class, so
 * code that changes it stores the new value first and then calls ShowCoins or emits OnUpdateCoin.
 * onDestroy ends the subscriptions made in awake.
 */
#include "ui/garage/main_menu.h"

#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/app/app.h"
#include "platform/app/open_uri.h"
#include "platform/app/screen.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "services/ads_mgr.h"
#include "services/audio_mgr.h"
#include "services/sys_func.h"
#include "ui/garage/garage_settings.h"
#include "ui/garage/garage_util.h"

namespace ot {
namespace {

constexpr int kMenuWidth = 1280, kMenuHeight = 720;
constexpr int kAdvertCoins = 1000;
constexpr int kDeveloperCoins = 10000;

// The store's address of a page: the store app's own scheme on a phone, its web site
// elsewhere. The identifier is encoded, so no text from the scene can change the address.
std::string storeUri(const char* androidPrefix, const char* webPath, const std::string& id) {
#if defined(__ANDROID__)
    (void)webPath;
    return androidPrefix + percentEncode(id);
#else
    (void)androidPrefix;
    return "https://" + GarageSettings::instance().storeWebHost + webPath + percentEncode(id);
#endif
}

}  // namespace

void MainMenu::awake() {
    AdsMgr::GetInstance().Init();
    AudioMgr& audio = AudioMgr::getInstance();
    if (AudioSource* music = bgAudioSource.get()) music->pause();
    audio.ResetMusic(nullptr);
    if (AudioSource* music = bgAudioSource.get()) audio.PlayMusic(*music);
    NotificationCenter& hub = NotificationCenter::GetInstance();
    // Both handlers capture this object and are registered under it, which lets onDestroy remove
    // them with a single call.
    hub.On(
        this, [this](const ArgArray& a) { OnUpdateCoin(a); }, Constants::EventName::OnUpdateCoin);
    hub.On(
        this, [this](const ArgArray& a) { OnShowCoinNotEnough(a); },
        Constants::EventName::OnShowCoinNotEnough);
}

void MainMenu::start() {
    if (SceneObject* levelMusic = engine().find("LevelMusic(Clone)")) engine().destroy(levelMusic);
    // The size is recorded only while either key is still zero. It has to be read before
    // setResolution below, after which the screen may report the menu's 1280 by 720 instead.
    if (readPref(PrefKey::NativeWidth) == 0.0f || readPref(PrefKey::NativeHeight) == 0.0f) {
        writePref(PrefKey::NativeWidth, static_cast<float>(Screen::width()));
        writePref(PrefKey::NativeHeight, static_cast<float>(Screen::height()));
    }
    Screen::setResolution(kMenuWidth, kMenuHeight, true);
    // Runs ahead of ShowCoins so that the first display already includes the starting coins.
    if (readPref(PrefKey::FirstRun) != 3) writeFirstRunDefaults();
    ShowCoins();
    if (Text* t = maxDistanceText.get())
        t->text = garage::floatText(readPref(PrefKey::MaxDistance, 0.0f)) + "M";
}

// Marks the first run as done with the value 3 that start tests for, then gives the player one
// level, one drive type and one bike, each at index 0, so that there is something to ride before
// any purchase.
void MainMenu::writeFirstRunDefaults() {
    writePref(PrefKey::FirstRun, 3);
    writePref(PrefKey::Aspect, 0);
    writeFlag(PrefKey::sm_mu, true);
    writePref(PrefKey::SteerMode, 1);  // Buttons
    writeFlag(LevelKey(0), true);
    writeFlag(DriveTypeKey(0), true);
    writePref(PrefKey::ThrottleMode, 0);  // Auto
    writeFlag(PrefKey::Vibrate, true);
    writePref(PrefKey::MusicVolume, 0.7f);
    writePref(PrefKey::FXVolume, 0.7f);
    writePref(PrefKey::SteerSpeed, 14.0f);
    writeFlag(BikeKey(0), true);
    garage::addCoins(startingScore);
}

void MainMenu::update() {
    // One keystroke erases a player's progress: only on a developer's build.
    if (!GarageSettings::instance().developerEnabled || !Input::exists()) return;
    const Input& input = Input::current();
    if (input.getKeyDown(Key::H)) {
        // The first-run mark goes with the other keys, so the next MainMenu to start writes the
        // defaults and grants startingScore again.
        prefs().deleteAll();
        logInfo("all preferences deleted");
    }
    if (input.getKeyDown(Key::E)) {
        garage::addCoins(kDeveloperCoins);
        logInfo("10.000 coins added ");
    }
}

void MainMenu::onDestroy() {
    // Without this, a coin event emitted after the menu is gone would call into a destroyed
    // object.
    NotificationCenter::GetInstance().UnRegisterAllObserver(this);
}

void MainMenu::SetTrue(SceneObject* target) {
    if (target) target->setActive(true);
}

void MainMenu::SetFalse(SceneObject* target) {
    if (target) target->setActive(false);
}

void MainMenu::ToggleObject(SceneObject* target) {
    // Flips the target's own active flag; a null target is ignored, as in SetTrue and SetFalse.
    if (target) target->setActive(!target->activeSelf());
}

void MainMenu::Exit() {
    requestQuit();
}

void MainMenu::LoadLevel(const std::string& name) {
    // Puts the clock back to normal speed first, so that a paused or slowed time scale does not
    // carry over into the new scene.
    Time::setTimeScale(1);
    engine().loadScene(name);
}

std::string MainMenu::AppPageUri(const std::string& packageName) {
    return storeUri("market://details?id=", "/store/apps/details?id=", packageName);
}

std::string MainMenu::DeveloperPageUri(const std::string& packageName) {
    return storeUri("market://developer?id=", "/store/apps/developer?id=", packageName);
}

void MainMenu::OpenAPP(const std::string& packageName) {
    openUri(AppPageUri(packageName));
}

void MainMenu::OpenDeveloper(const std::string& packageName) {
    openUri(DeveloperPageUri(packageName));
}

void MainMenu::ShowCoins() {
    // Reads the balance afresh on each call, so callers must store the new amount before calling.
    if (Text* t = totalCoins.get()) t->text = garage::plainInt(readPref(PrefKey::Coins));
}

void MainMenu::OnUpdateCoin(const ArgArray&) {
    ShowCoins();
}

void MainMenu::OnShowCoinNotEnough(const ArgArray&) {
    garage::setActive(shopWindow, true);
}

void MainMenu::WatchAdsForMoney(SceneObject* target) {
    // One request at a time: a second tap while the advert is on its way asks nothing more.
    if (AdsMgr::GetInstance().IsRewardedAdPending()) return;
    // Sound stops before the advert is requested. The callback resumes it as its first step,
    // whether the advert paid or failed.
    AudioMgr::getInstance().OnPause();
    // The callback may run long after this call returns. It holds the target through a Ref and
    // does not capture the menu, so it does not need the menu to be still there; the coin label is
    // reached through the event instead.
    Ref<SceneObject> hide = target;
    AdsMgr::GetInstance().ShowRewardedAd([hide](bool success) {
        AudioMgr::getInstance().OnResume();
        if (success) {
            garage::setActive(hide, false);
            garage::addCoins(kAdvertCoins);
            // Emitted after the coins are added, because the handler shows whatever balance is
            // stored at that moment.
            NotificationCenter::GetInstance().Emit(Constants::EventName::OnUpdateCoin);
        } else {
            SysFunc::GetInstance().ShowToast(Constants::WatchAdsFailed);
        }
    });
}

void MainMenu::dumpFields(nlohmann::json& f) const {
    f["totalCoins"] = garage::refPath(totalCoins);
    f["maxDistanceText"] = garage::refPath(maxDistanceText);
    f["startingScore"] = startingScore;
    f["shopWindow"] = garage::refPath(shopWindow);
    f["bgAudioSource"] = garage::refPath(bgAudioSource);
}

}  // namespace ot
