// The revive offer: for `delayTime` wall-clock seconds (the game is frozen meanwhile) the
// player may watch a rewarded advert to ride on; a press anywhere on the panel shortens the
// offer by 30 fixed steps (0.6 s), and a ride allows `maxReviveTimes` revives.
//
// Design decisions:
// - One advert request at a time: while one waits for its answer the revive button does
//   nothing and Show() does nothing, as it does while the offer is already open (a crash
//   during the time-out panel asks for the offer twice).
// - The answer may come after the scene has gone (a request waiting for its advert to load);
//   it then only gives the sound back.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Text;

class GameRevive : public Component {
  public:
    OT_COMPONENT(GameRevive)

    Ref<Text> timeoutLab;    // whole seconds left on the offer
    int delayTime = 0;       // length of the offer, seconds (set by the scene)
    int maxReviveTimes = 3;  // revives allowed per ride
    bool isPause = false;    // an advert is being asked for: the countdown is held

    // Opens the offer, or ends the ride when no revive is left.
    void Show();
    // The revive button: asks for a rewarded advert.
    void OnBtnRevive();
    // Hides the offer and ends the ride ("GameReviveTimeOut").
    void GameOver();

    int CurReviveTimes() const { return curReviveTimes; }
    bool IsWaitingForAd() const { return waitingForAd; }

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    void OnRewardedAdAnswer(bool success);
    double remainingSeconds(double nowMs) const;

    bool bSpeedUp = false;            // a press on the panel, taken by the next frame
    int curReviveTimes = 0;           // revives used in this ride
    double startShowUITimestamp = 0;  // wall-clock start of the offer, ms since the epoch
    double passedWhenAsked = 0;       // ms of the offer gone when the advert was asked for
    bool waitingForAd = false;        // a rewarded request has not been answered yet
};

}  // namespace ot
