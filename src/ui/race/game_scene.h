// The race scene's screen layer: speed, distance, coin total, the countdown clock of the
// timed drive types, the award pop-ups and the crash image, and the five overlays (pause,
// in-race settings, revive offer, time-over, result), which it hides at start and opens when
// the game manager's events say so. It also switches the music to the race track.
//
// Design decisions:
// - The labels refreshed every frame are written into their existing text, so riding
//   allocates nothing here.
// - "OnEndGame" ends the ride for the screens: the pause no longer opens (GamePause's
//   isFinished) until a revive, which the game manager announces with
//   "OnShowGameHealthImage" [false]; the pause button hides at a death with the on-screen
//   controls and comes back with them at the revive.
// - "OnEndGame" [] closes a time-over panel that is still up without its hand-over, so a
//   crash during the time-out coast-down opens the revive offer once.
// - It also makes sure the adverts are loading (AdsMgr::Init), which the main menu does too,
//   so that a ride begun straight in a level can offer its first revive.
// - The Escape key works the pause button (its key binding), so it pauses exactly when the
//   button could be pressed.
#pragma once

#include "platform/audio/audio_clip.h"
#include "ui/race/base_ui_component.h"

namespace ot {

class ArgArray;
class GamePause;
class GameResult;
class GameRevive;
class GameTimeOver;
class Text;
class WheelieWidget;

class GameScene : public BaseUIComponent {
  public:
    OT_COMPONENT(GameScene)

    Ref<SceneObject> healthImage;    // crash image, from a crash until the end-of-ride event
    Ref<SceneObject> timeTrialMenu;  // the clock panel; only in the timed drive types
    Ref<Text> totalScoreText;        // coin total
    Ref<Text> currentSpeedText;      // speed, "42.5 KMH"
    Ref<Text> distanceText;          // distance, "1234 M"
    Ref<SceneObject> distancePanel;  // the distance read-out; hidden with "Show distance" off
    Ref<Text> timeSecText;           // clock seconds, two digits
    Ref<Text> timeMillSecText;       // clock hundredths, two digits
    Ref<Text> awardTimeLab;          // time award label; its parent is the pop-up
    Ref<Text> awardCoinLab;          // coin award label; its parent is the pop-up
    Ref<GamePause> gamePause;
    Ref<GameRevive> gameRevive;
    Ref<Component> gamePauseSettings;  // the in-race settings overlay
    Ref<GameResult> gameResult;
    Ref<GameTimeOver> gameTimeOver;
    Ref<WheelieWidget> wheelieWidget;
    AudioClipPtr gameBGClip;       // race music
    Ref<SceneObject> pauseButton;  // hidden over a dead ride

    // The pause button.
    void OnBtnPause();
    // Writes the clock texts for TIME seconds left.
    void UpdateClock(float time);
    bool IsAwardNodeVisiable(const Text* awardLab) const;
    void SetAwardNodeVisiable(Text* awardLab, bool visiable);

    // Hub handlers.
    void OnShowGamePauseSettings(const ArgArray& args);
    void OnUpdateGameScore(const ArgArray& args);
    void OnUpdateGameCheckTime(const ArgArray& args);
    void OnEndGame(const ArgArray& args);
    void OnShowGameHealthImage(const ArgArray& args);
    void GameReviveTimeOut(const ArgArray& args);
    void OnAddScore(const ArgArray& args);
    void OnAddTime(const ArgArray& args);
    void OnUpdateWheelieView(const ArgArray& args);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    float showAwardTimeDeta = 0;  // time pop-up timer, 0 to 1
    float showAwardCoinDeta = 0;  // coin pop-up timer, 0 to 1
};

}  // namespace ot
