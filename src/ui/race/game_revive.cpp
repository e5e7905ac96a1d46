/*
 * Runs the revive offer as a countdown against the wall clock, kept as a start timestamp instead
 * of a running counter. Show stamps the start, update compares it with the present, and a press
 * moves the stamp back. The offer ends in one of two events: GameReviveTimeOut when it runs out or
 * no revive is left, or OnGameRevive when the advert was watched. isPause holds the countdown
 * while an advert is pending.
 */
#include "ui/race/game_revive.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/constants.h"
#include "core/date_utils.h"
#include "core/notification_center.h"
#include "platform/scene/engine.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/text.h"
#include "services/ads_mgr.h"
#include "services/audio_mgr.h"
#include "services/sys_func.h"
#include "ui/race/number_text.h"

namespace ot {

void GameRevive::start() {
    PointerHandler* panel = getComponent<PointerHandler>();
    if (!panel) panel = &sceneObject().addComponent<PointerHandler>();
    // The listeners hold a Ref and look it up at each call, so they do nothing once the component
    // is gone.
    Ref<GameRevive> self(this);
    panel->onPointerDown.addListener("GameRevive.OnPointerDown", [self] {
        if (GameRevive* r = self.get()) r->bSpeedUp = true;
    });
    panel->onPointerUp.addListener("GameRevive.OnPointerUp", [self] {
        if (GameRevive* r = self.get()) r->bSpeedUp = false;
    });
}

void GameRevive::Show() {
    if (waitingForAd || sceneObject().activeSelf()) return;
    if (curReviveTimes >= maxReviveTimes) {
        GameOver();
        return;
    }
    bSpeedUp = false;
    startShowUITimestamp = DateUtils::getCurSystmeTimeStamp();
    isPause = false;
    sceneObject().setActive(true);
}

// With delayTime 10 and 4000 ms gone this gives 6; it turns negative once the offer has run out.
double GameRevive::remainingSeconds(double nowMs) const {
    return delayTime - (nowMs - startShowUITimestamp) / 1000.0;
}

void GameRevive::update() {
    if (isPause) return;
    if (bSpeedUp) {
        // Taken once, so a press that is held down shortens the offer a single time and not in
        // every frame.
        bSpeedUp = false;
        startShowUITimestamp -= static_cast<double>(Time::fixedDeltaTime()) * 30000.0;
    }
    const float remaining =
        static_cast<float>(remainingSeconds(DateUtils::getCurSystmeTimeStamp()));
    // Strictly below zero: with 0.4 s left the label reads 0 and the offer is still open.
    if (remaining < 0) {
        GameOver();
        return;
    }
    if (Text* t = timeoutLab.get())
        t->text.assign(race_text::integer(static_cast<long long>(std::floor(remaining))));
}

void GameRevive::GameOver() {
    sceneObject().setActive(false);
    NotificationCenter::GetInstance().Emit(Constants::EventName::GameReviveTimeOut, {});
}

void GameRevive::OnBtnRevive() {
    if (waitingForAd || AdsMgr::GetInstance().IsRewardedAdPending()) return;
    isPause = true;
    waitingForAd = true;
    // Must be noted before the request, because the wall clock runs on while the advert plays.
    passedWhenAsked = DateUtils::getCurSystmeTimeStamp() - startShowUITimestamp;
    AudioMgr::getInstance().OnPause();
    Ref<GameRevive> self(this);
    // The sound paused above is given back on both paths, whether or not this component still
    // exists when the answer comes.
    AdsMgr::GetInstance().ShowRewardedAd([self](bool success) {
        if (GameRevive* revive = self.get())
            revive->OnRewardedAdAnswer(success);
        else
            AudioMgr::getInstance().OnResume();
    });
}

void GameRevive::OnRewardedAdAnswer(bool success) {
    waitingForAd = false;
    AudioMgr::getInstance().OnResume();
    if (success) {
        // Counted on success only, so a failed advert does not use up a revive.
        ++curReviveTimes;
        sceneObject().setActive(false);
        NotificationCenter::GetInstance().Emit(Constants::EventName::OnGameRevive, {});
        return;  // isPause stays set until the next Show
    }
    const double now = DateUtils::getCurSystmeTimeStamp();
    // Example: a 10 s offer asked at 3 s and refused at 30 s has run out, so its start is moved to
    // 3 s ago and 7 s are left again. If time remains at the refusal, the start is kept and the
    // wait counts against the offer.
    if (remainingSeconds(now) <= 0) startShowUITimestamp = now - passedWhenAsked;
    isPause = false;
    SysFunc::GetInstance().ShowToast(Constants::WatchAdsFailed);
}

void GameRevive::dumpFields(nlohmann::json& fields) const {
    fields["delayTime"] = delayTime;
    fields["maxReviveTimes"] = maxReviveTimes;
    fields["curReviveTimes"] = curReviveTimes;
    fields["isPause"] = isPause;
    fields["bSpeedUp"] = bSpeedUp;
    fields["startShowUITimestamp"] = startShowUITimestamp;
    fields["waitingForAd"] = waitingForAd;
}

}  // namespace ot
