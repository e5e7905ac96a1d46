/*
 * Registers the screen's handlers with the notification hub in awake(), puts panels and labels in
 * their first state in start(), and then changes the screen from two sides. Hub events write the
 * coin total, the clock and the award labels and switch panels, while update() polls the game
 * manager for speed and distance and times the award pop-ups. The end of a ride goes through
 * OnEndGame(), which opens the revive offer at once or through the time-over panel's callback;
 * GameReviveTimeOut() then shows the result.
 */
#include "ui/race/game_scene.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "ride/game_manager.h"
#include "services/ads_mgr.h"
#include "services/audio_mgr.h"
#include "ui/race/game_pause.h"
#include "ui/race/game_result.h"
#include "ui/race/game_revive.h"
#include "ui/race/game_time_over.h"
#include "ui/race/number_text.h"
#include "ui/race/wheelie_widget.h"

namespace ot {
namespace {

using Event = Constants::EventName;

bool timedDriveType() {
    return isTimedDriveType(readIndexPref(PrefKey::SelectedDriveType, kDriveTypeCount));
}

// Compares with the object's own flag, not activeInHierarchy, so an object hidden only by its
// parent is not switched again. Null is ignored, which lets callers pass unset references straight
// in.
void setActive(SceneObject* o, bool active) {
    if (o && o->activeSelf() != active) o->setActive(active);
}

// Switches the whole object that carries the component, not the component alone.
template <class T> void setActive(const Ref<T>& c, bool active) {
    if (T* t = c.get()) setActive(&t->sceneObject(), active);
}

std::string pathOrNull(const Engine& engine, const SceneObject* o) {
    return o ? engine.pathOf(*o) : "";
}

}  // namespace

// Every handler is registered under `this`, the key by which onDestroy() removes them together. A
// handler for a new event belongs here under the same key.
void GameScene::awake() {
    NotificationCenter& hub = NotificationCenter::GetInstance();
    hub.On(
        this, [this](const ArgArray& a) { OnShowGamePauseSettings(a); },
        Event::OnShowGamePauseSettings);
    hub.On(
        this, [this](const ArgArray& a) { OnUpdateGameScore(a); }, Event::OnUpdateGameScore);
    hub.On(
        this, [this](const ArgArray& a) { OnUpdateGameCheckTime(a); },
        Event::OnUpdateGameCheckTime);
    hub.On(
        this, [this](const ArgArray& a) { OnEndGame(a); }, Event::OnEndGame);
    hub.On(
        this, [this](const ArgArray& a) { OnShowGameHealthImage(a); },
        Event::OnShowGameHealthImage);
    hub.On(
        this, [this](const ArgArray& a) { GameReviveTimeOut(a); }, Event::GameReviveTimeOut);
    hub.On(
        this, [this](const ArgArray& a) { OnAddScore(a); }, Event::OnAddScore);
    hub.On(
        this, [this](const ArgArray& a) { OnAddTime(a); }, Event::OnAddTime);
    hub.On(
        this, [this](const ArgArray& a) { OnUpdateWheelieView(a); }, Event::OnUpdateWheelieView);

    // The adverts start loading with the ride too, for a ride begun straight in a level.
    AdsMgr::GetInstance().Init();

    AudioMgr& audio = AudioMgr::getInstance();
    audio.ResetMusic(gameBGClip);
    if (AudioSource* music = audio.bgSource()) audio.PlayMusic(*music);
}

void GameScene::start() {
    // 16:9 until the renderer gives the camera the screen's own shape (a headless ride keeps
    // it), so the view fills a screen of any shape rather than being boxed into 16:9.
    if (Camera* camera = Camera::main()) camera->aspect = 1.7777778f;
    if (AudioSource* click = btnClickAudio.get()) click->volume = AudioMgr::EffectsVolume();

    // Without a manager the clock and coin labels keep the text they were built with until an
    // event writes them.
    GameManager* manager = GameManager::Instance;
    if (timedDriveType()) {
        if (manager) UpdateClock(static_cast<float>(manager->checkpointTime));
        setActive(timeTrialMenu.get(), true);
    } else {
        setActive(timeTrialMenu.get(), false);
    }
    if (Text* t = totalScoreText.get(); t && manager)
        t->text.assign(race_text::integer(manager->totalScore));

    // An object under an inactive parent stays inactive in the hierarchy, so the parent is opened
    // here and the result itself closed just below; otherwise switching the result on later would
    // show nothing.
    if (GameResult* result = gameResult.get())
        if (SceneObject* parent = result->sceneObject().parent();
            parent && !parent->activeInHierarchy())
            parent->setActive(true);

    setActive(gameResult, false);
    setActive(gamePause, false);
    setActive(gameRevive, false);
    setActive(gamePauseSettings, false);
    setActive(gameTimeOver, false);
    setActive(wheelieWidget, false);
    // On for a player who never touched the switch, as it was before it was a setting.
    setActive(distancePanel.get(),
              readFlag(PrefKey::ShowDistance, flagYesValue(PrefKey::ShowDistance.name)));

    SetAwardNodeVisiable(awardTimeLab.get(), false);
    SetAwardNodeVisiable(awardCoinLab.get(), false);
}

void GameScene::update() {
    const float dt = Time::deltaTime();
    if (IsAwardNodeVisiable(awardCoinLab.get())) {
        // The timer gains half a unit a second: frames of 0.02 s add 0.01 each, so the pop-up goes
        // after about 100 of them, or 2 seconds. It advances only while the pop-up is visible.
        showAwardCoinDeta += dt * 0.5f;
        if (showAwardCoinDeta >= 1) SetAwardNodeVisiable(awardCoinLab.get(), false);
    }
    if (IsAwardNodeVisiable(awardTimeLab.get())) {
        showAwardTimeDeta += dt * 0.5f;
        if (showAwardTimeDeta >= 1) SetAwardNodeVisiable(awardTimeLab.get(), false);
    }

    // The gamepad's Start pauses, as Escape does, and resumes from the pause menu; over any
    // other open menu it does nothing (that menu's B leaves it).
    if (Input::exists() && Input::current().getButtonDown(GamepadButton::Start)) {
        // With the pause button hidden, as it is after a crash, Start does nothing either. Pausing
        // goes through OnBtnPause(), so it clicks like a press of the button.
        GamePause* pause = gamePause.get();
        UiSystem* ui = UiSystem::of(engine());
        if (pause && pause->sceneObject().activeInHierarchy())
            pause->Resume();
        else if (SceneObject* button = pauseButton.get();
                 button && button->activeInHierarchy() && !(ui && ui->topGroup()))
            OnBtnPause();
    }

    // The award timers and the gamepad above work without a manager; only the two polled labels
    // need one.
    GameManager* manager = GameManager::Instance;
    if (!manager) return;
    if (Text* t = currentSpeedText.get())
        race_text::write(t->text, race_text::fixed1(manager->CurrentSpeed()), " KMH");
    if (Text* t = distanceText.get())
        race_text::write(t->text, race_text::shortest(manager->Distance()), " M");
}

void GameScene::onDestroy() {
    // The registered lambdas hold a raw `this`, so an event sent after the scene has gone would
    // otherwise reach a destroyed object.
    NotificationCenter::GetInstance().UnRegisterAllObserver(this);
}

void GameScene::OnBtnPause() {
    PlayBtnClickAudio();
    if (GamePause* pause = gamePause.get()) pause->Pause();
}

// Negative time shows as zero. Whole minutes are not written, so 75.25 gives "15" and "25". Both
// parts are rounded down, which keeps the hundredths from reaching 100.
void GameScene::UpdateClock(float time) {
    const float t = std::max(time, 0.0f);
    const float whole = std::floor(t);
    const long long seconds = static_cast<long long>(whole) % 60;
    const long long hundredths = static_cast<long long>(std::floor((t - whole) * 100));
    if (Text* s = timeSecText.get()) s->text.assign(race_text::twoDigits(seconds));
    if (Text* h = timeMillSecText.get()) h->text.assign(race_text::twoDigits(hundredths));
}

// Looks at the parent's state in the hierarchy, so a pop-up under a hidden ancestor counts as not
// visible and its timer in update() waits.
bool GameScene::IsAwardNodeVisiable(const Text* awardLab) const {
    if (!awardLab) return false;
    const SceneObject* parent = awardLab->sceneObject().parent();
    return parent && parent->activeInHierarchy();
}

void GameScene::SetAwardNodeVisiable(Text* awardLab, bool visiable) {
    if (awardLab) setActive(awardLab->sceneObject().parent(), visiable);
}

// --- hub handlers ------------------------------------------------------------------------------

void GameScene::OnShowGamePauseSettings(const ArgArray& args) {
    if (args.empty()) return;
    const bool showSettings = args.getBool(0);
    setActive(gamePause, !showSettings);
    setActive(gamePauseSettings, showSettings);
}

void GameScene::OnUpdateGameScore(const ArgArray& args) {
    if (args.empty()) return;
    if (Text* t = totalScoreText.get()) t->text.assign(race_text::integer(args.getInt(0)));
}

void GameScene::OnUpdateGameCheckTime(const ArgArray& args) {
    if (args.empty()) return;
    UpdateClock(args.getFloat(0));
}

// The number of arguments alone picks the route: none opens the revive offer now, any at all sends
// the ride through the time-over panel first.
void GameScene::OnEndGame(const ArgArray& args) {
    setActive(healthImage.get(), false);
    setActive(wheelieWidget, false);
    setActive(pauseButton.get(), false);
    if (GamePause* pause = gamePause.get()) pause->isFinished = true;
    if (args.empty()) {
        // A crash during the time-out coast-down: the offer opens now, and only once.
        if (GameTimeOver* timeOver = gameTimeOver.get()) timeOver->Cancel();
        if (GameRevive* revive = gameRevive.get()) revive->Show();
        return;
    }
    // The callback keeps its own copy of the reference instead of `this` and resolves it only when
    // the panel closes, seconds later, so it does not depend on this component still being there.
    if (GameTimeOver* timeOver = gameTimeOver.get())
        timeOver->Show([revive = gameRevive] {
            if (GameRevive* r = revive.get()) r->Show();
        });
}

// Crash image and pause button take opposite states here, whereas OnEndGame() hides both.
void GameScene::OnShowGameHealthImage(const ArgArray& args) {
    if (args.empty()) return;
    const bool crashed = args.getBool(0);
    setActive(healthImage.get(), crashed);
    // The pause button goes and comes with the on-screen controls; a revive reopens the pause.
    setActive(pauseButton.get(), !crashed);
    if (!crashed)
        if (GamePause* pause = gamePause.get()) pause->isFinished = false;
}

void GameScene::GameReviveTimeOut(const ArgArray&) {
    if (GameResult* result = gameResult.get()) result->Show();
}

// The timer restarts with each award, so one that arrives while the pop-up is still up gets the
// full time, and its amount replaces the earlier one rather than adding to it.
void GameScene::OnAddScore(const ArgArray& args) {
    if (args.empty()) return;
    Text* label = awardCoinLab.get();
    if (label) race_text::write(label->text, "+", race_text::integer(args.getInt(0)));
    showAwardCoinDeta = 0;
    SetAwardNodeVisiable(label, true);
}

void GameScene::OnAddTime(const ArgArray& args) {
    if (!timedDriveType() || args.empty()) return;
    Text* label = awardTimeLab.get();
    if (label) {
        // Off and on again, so the label's own animation starts over.
        label->sceneObject().setActive(false);
        // An award of 5 reads "TIME +5S", one of 2.5 reads "TIME +2.5S".
        race_text::write(label->text, "TIME +", race_text::shortest(args.getFloat(0)), "S");
        label->sceneObject().setActive(true);
    }
    showAwardTimeDeta = 0;
    SetAwardNodeVisiable(label, true);
}

// Only the presence of arguments matters here; their values are left to WheelieWidget, which hears
// the same event.
void GameScene::OnUpdateWheelieView(const ArgArray& args) {
    setActive(wheelieWidget, !args.empty());
}

void GameScene::dumpFields(nlohmann::json& fields) const {
    BaseUIComponent::dumpFields(fields);
    fields["showAwardTimeDeta"] = showAwardTimeDeta;
    fields["showAwardCoinDeta"] = showAwardCoinDeta;
    fields["pauseButton"] = pathOrNull(engine(), pauseButton.get());
}

}  // namespace ot
