#include "ride/game_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "bike/camera_shake.h"
#include "bike/input_system.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/base/math.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "services/audio_mgr.h"
#include "world/traffic_car.h"
#include "world/vehicle_spawn_data_mgr.h"
#include "world/vehicle_spawner.h"

namespace ot {

GameManager* GameManager::Instance = nullptr;

namespace {

using Event = Constants::EventName;

int selectedDriveType() {
    return readIndexPref(PrefKey::SelectedDriveType, kDriveTypeCount);
}

// Seconds a crashed bike slides before the ride freezes and the revive offer opens.
constexpr float kCrashEndDelay = 3.0f;
// The countdown's warning sound starts below this many seconds.
constexpr float kWarningSeconds = 5.0f;

}  // namespace

// --- properties -----------------------------------------------------------------------------

void GameManager::Distance(float value) {
    dis = value;
    // Saved during the ride, once for every new whole metre beyond the old best.
    if (value > maxDistance_) {
        maxDistance_ = value;
        writePref(PrefKey::MaxDistance, maxDistance_);
    }
}

// --- lifecycle ------------------------------------------------------------------------------

void GameManager::awake() {
    NotificationCenter::GetInstance().On(
        this, [this](const ArgArray& args) { OnGameRevive(args); }, Event::OnGameRevive);
    Instance = this;
    // Loaded here as well as at start, so whatever starts first in the ride's first frame
    // (the heads-up display reads totalScore when it starts) sees the stored coin total.
    loadSavedProgress();
}

void GameManager::start() {
    startRoutine(startRoutineBody());
}

Routine GameManager::startRoutineBody() {
    SceneObject& self = sceneObject();
    auto& warning = self.addComponent<AudioSource>();
    warning.loop = true;
    warning.clip = timeDownSound;
    const float effects = AudioMgr::EffectsVolume();  // the player's effects volume
    warning.volume = 0.7f * effects;
    warning.spatialBlend = 0;
    audioSourceTime = &warning;

    auto& award = self.addComponent<AudioSource>();
    award.loop = false;
    award.clip = windSound;
    award.pitch = 1.7f;
    award.volume = effects;
    award.spatialBlend = 0;
    audioSourceWind = &award;

    auto& death = self.addComponent<AudioSource>();
    death.volume = 0.7f * effects;
    death.spatialBlend = 0;
    deadSource = &death;

    loadSavedProgress();

    co_await endOfFrame();

    Engine& e = engine();
    bikeController = e.findObjectOfType<BikeController>();
    camShake = e.findObjectOfType<CameraShake>();
    inputSystem = e.findObjectOfType<InputSystem>();
    vehicleSpawner = e.findObjectOfType<VehicleSpawner>();

    UseKeyboard(readPref(PrefKey::UseKeyboard) == 1);

    const int driveType = selectedDriveType();
    if (driveType != 1 && driveType != 3) curCheckpointTime = static_cast<float>(checkpointTime);
}

void GameManager::loadSavedProgress() {
    totalScore = readPref(PrefKey::Coins);
    maxDistance_ = readPref(PrefKey::MaxDistance, 0.0f);
}

// The countdown of the timed drive types; it halts while the game is paused (scaled time).
void GameManager::update() {
    const int driveType = selectedDriveType();
    if ((driveType != 0 && driveType != 2) || !bGameRunning) return;
    if (!(curCheckpointTime > 0) || timeRanOut_) return;

    curCheckpointTime = std::max(curCheckpointTime - Time::deltaTime(), 0.0f);
    NotificationCenter::GetInstance().Emit(Event::OnUpdateGameCheckTime, {curCheckpointTime});

    if (curCheckpointTime < kWarningSeconds && audioSourceTime && !audioSourceTime->isPlaying())
        audioSourceTime->play();

    if (curCheckpointTime <= 0) {
        // Only once per expiry: from the next frame on the test above stops the countdown.
        timeRanOut_ = true;
        if (bikeController) bikeController->DiedByTimeNotEnough(true);
        NotificationCenter::GetInstance().Emit(Event::OnEndGame, {true});
    }
}

void GameManager::onDestroy() {
    NotificationCenter::GetInstance().UnRegisterAllObserver(this);
    if (Instance == this) Instance = nullptr;
}

// --- awards ---------------------------------------------------------------------------------

void GameManager::OnStartGame() {
    bGameRunning = true;
    VehicleSpawnDataMgr::getInstance().ReStartGame();
}

void GameManager::AddScore(int Score) {
    totalScore = addSaturated(totalScore, Score);
    // Saved at once, so the coins stay even when the ride is left through the pause menu.
    writePref(PrefKey::Coins, totalScore);
    NotificationCenter::GetInstance().Emit(Event::OnUpdateGameScore, {totalScore});
}

void GameManager::OnAddScore(int Score) {
    // The coin chime follows the "Coin sound" switch, on for a player who never touched it.
    if (audioSourceWind && readFlag(PrefKey::CoinAudio, flagYesValue(PrefKey::CoinAudio.name)))
        audioSourceWind->playOneShot(windSound);
    curRoundScore_ = addSaturated(curRoundScore_, Score);
    AddScore(Score);
    NotificationCenter::GetInstance().Emit(Event::OnAddScore, {Score});
}

void GameManager::AddTime(float timeAdd) {
    if (audioSourceWind) audioSourceWind->playOneShot(windSound);
    CheckpointTime(timeAdd);
}

void GameManager::CheckpointTime(float timeAdd) {
    curCheckpointTime += timeAdd;
    NotificationCenter::GetInstance().Emit(Event::OnAddTime, {timeAdd});
    // Still below 5 s, the next countdown frame starts the warning again.
    stopWarningSound();
}

// --- pause and settings ---------------------------------------------------------------------

void GameManager::Pause() {
    if (camShake) camShake->isActive = false;
    if (bikeController) bikeController->Pause();
}

void GameManager::Resume() {
    if (camShake) camShake->isActive = readPref(PrefKey::Vibrate) == 3;
    if (bikeController) bikeController->Resume();
}

void GameManager::UseKeyboard(bool useKeyboard) {
    if (!inputSystem) return;
    inputSystem->useKeyboard = useKeyboard;
    inputSystem->UpdateSettings();
}

void GameManager::UpdateSteerSpeed(float steerSpeed) {
    // The settings overlay may call this before the start routine has found the bike.
    if (!bikeController) bikeController = engine().findObjectOfType<BikeController>();
    if (bikeController) bikeController->steerSpeed = steerSpeed;
}

void GameManager::UpdateGameControlSettings() {
    if (inputSystem) inputSystem->UpdateSettings();
}

void GameManager::OnShowGameHealthImage(bool bActive) {
    NotificationCenter::GetInstance().Emit(Event::OnShowGameHealthImage, {bActive});
}

// --- deaths ---------------------------------------------------------------------------------

void GameManager::OnTimeOutDead() {
    stopWarningSound();
    bGameRunning = false;
    PauseAllTrafficCar();
    hideControls();
    Time::setTimeScale(0);
}

void GameManager::OnDead() {
    bGameRunning = false;
    OnShowGameHealthImage(true);
    if (bikeController) bikeController->OnDead();
    if (deadSource) deadSource->playOneShot(deadSound);
    // The warning would otherwise loop on through the revive offer and the result.
    stopWarningSound();
    PauseAllTrafficCar();
    hideControls();
    EndGame();
}

void GameManager::EndGame() {
    // One end routine per death: a second crash while it waits (a slide into the edge, a
    // wheelie death and a collision in one step) must not freeze the ride a second time.
    if (endRoutineWaiting) return;
    endRoutineWaiting = true;
    endRoutine = startRoutine(endRoutineBody());
    if (!endRoutine) endRoutineWaiting = false;  // the object is inactive: no routine runs
}

Routine GameManager::endRoutineBody() {
    co_await waitSeconds(kCrashEndDelay);
    endRoutineWaiting = false;
    endRoutine = {};
    Time::setTimeScale(0);
    NotificationCenter::GetInstance().Emit(Event::OnEndGame, {});
}

void GameManager::PauseAllTrafficCar() {
    Engine& e = engine();
    auto collect = [&] {
        trafficVehicles.clear();
        for (SceneObject* car : e.findObjectsWithTag("Traffic Car")) trafficVehicles.push_back(car);
    };
    collect();

    // Cars far enough behind are cleared, the rest stop where they are. The distance in
    // metres is multiplied by 1000 as the rule has always done: after 2 m every car below
    // z = 1500 goes.
    const float d = dis;
    bool destroyed = false;
    for (const Ref<SceneObject>& ref : trafficVehicles) {
        SceneObject* car = ref.get();
        if (!car || car->destroyRequested()) continue;
        const float z = car->transform().position().z;
        if (z + 1000.0f - d * 1000.0f < 500.0f) {
            e.destroy(car);
            destroyed = true;
            continue;
        }
        // A tagged collider object without its own car or body has nothing to stop.
        if (auto* traffic = car->getComponent<TrafficCar>()) traffic->isActive = false;
        if (auto* body = car->getComponent<Rigidbody>()) {
            const Vec3 v = body->velocity();
            body->setVelocity({v.x, v.y, 0});
        }
    }
    // Destroyed cars stay tagged until the end of the frame; the revive skips them.
    if (destroyed) collect();

    if (vehicleSpawner) vehicleSpawner->isActive = false;
}

// --- revive ---------------------------------------------------------------------------------

void GameManager::OnGameRevive(const ArgArray&) {
    Time::setTimeScale(1);
    Reivie();
}

void GameManager::Reivie() {
    Time::setTimeScale(1);
    // A crash end routine still waiting would freeze the revived ride.
    if (endRoutineWaiting) {
        stopRoutine(endRoutine);
        endRoutine = {};
        endRoutineWaiting = false;
    }
    if (curCheckpointTime <= 0 || timeRanOut_) {
        timeRanOut_ = false;
        curCheckpointTime = static_cast<float>(checkpointTime);
        NotificationCenter::GetInstance().Emit(Event::OnUpdateGameCheckTime, {curCheckpointTime});
    }
    bGameRunning = true;
    if (inputSystem) inputSystem->UpdateSettings();
    if (bikeController) bikeController->OnReivie();
    OnShowGameHealthImage(false);
    for (const Ref<SceneObject>& ref : trafficVehicles) {
        SceneObject* car = ref.get();
        if (!car || car->destroyRequested()) continue;
        if (auto* traffic = car->getComponent<TrafficCar>()) traffic->isActive = true;
    }
    if (vehicleSpawner) vehicleSpawner->isActive = true;
}

// --- helpers --------------------------------------------------------------------------------

void GameManager::hideControls() {
    if (!inputSystem) return;
    if (SceneObject* controls = inputSystem->controlsParent.get()) controls->setActive(false);
}

void GameManager::stopWarningSound() {
    if (audioSourceTime && audioSourceTime->isPlaying()) audioSourceTime->stop();
}

void GameManager::dumpFields(nlohmann::json& f) const {
    auto path = [this](const Object* o) -> nlohmann::json {
        if (!o) return nullptr;
        if (auto* c = dynamic_cast<const Component*>(o)) return engine().pathOf(c->sceneObject());
        return nullptr;
    };
    f["totalScore"] = totalScore;
    f["CurRoundScore"] = curRoundScore_;
    f["checkpointTime"] = checkpointTime;
    f["curCheckpointTime"] = curCheckpointTime;
    f["timeRanOut"] = timeRanOut_;
    f["CurrentSpeed"] = currentSpeed_;
    f["Distance"] = dis;
    f["MaxDistance"] = maxDistance_;
    f["WheelieSec"] = wheelieSec_;
    f["OvertakeCarTimes"] = overtakeCarTimes_;
    f["bikeController"] = path(bikeController.get());
    f["camShake"] = path(camShake.get());
    f["inputSystem"] = path(inputSystem.get());
    f["vehicleSpawner"] = path(vehicleSpawner.get());
    f["bGameRunning"] = bGameRunning;
    f["IsGameRunning"] = bGameRunning;
    int cars = 0;
    for (const Ref<SceneObject>& ref : trafficVehicles)
        if (ref) ++cars;
    f["trafficVehicles"] = cars;
}

}  // namespace ot
