/*
 * Turns the ride's distance and wheelie time into coins and prints the ride's figures. Show()
 * works out each award from the running total, takes off what earlier showings paid, and gives the
 * rest to both the round score and AddScore. The texts are filled after both awards, so the coin
 * figure includes them.
 */
#include "ui/race/game_result.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "ride/game_manager.h"
#include "services/ads_mgr.h"
#include "ui/race/number_text.h"

namespace ot {

namespace {
// The ride's coins plus an award, held at the largest int rather than wrapping negative.
int plusAward(int score, int award) {
    // The sum is made in long long because an int overflow is undefined: 2147483640 + 20 becomes
    // 2147483660 and is held at 2147483647.
    return static_cast<int>(std::min<long long>(static_cast<long long>(score) + award,
                                                std::numeric_limits<int>::max()));
}
}  // namespace

// Rounds down before multiplying, so a part kilometre earns nothing: 2999 m gives 2 whole
// kilometres and 40 coins.
int GameResult::DistanceAward(float distanceMetres) {
    return static_cast<int>(std::floor(distanceMetres / 1000.0f)) * 20;
}

// Part seconds are dropped in the same way: 7.9 s pays 7 * 5 = 35 coins.
int GameResult::WheelieAward(float wheelieSeconds) {
    return static_cast<int>(std::floor(wheelieSeconds)) * 5;
}

// For example, a first showing at 2500 m pays 40 coins. If the ride goes on and ends at 3100 m,
// the full award is 60 and the second showing pays the remaining 20.
void GameResult::Show() {
    sceneObject().setActive(true);
    if (GameManager* manager = GameManager::Instance) {
        // Only what has been earned since the last showing; a total that went down (it
        // cannot in a ride) pays nothing rather than taking coins back.
        const int distanceAward =
            std::max(0, DistanceAward(manager->Distance()) - paidDistanceAward);
        paidDistanceAward += distanceAward;
        // CurRoundScore() reads the score and CurRoundScore(value) replaces it, so the new total
        // is passed here, while AddScore takes the award alone.
        manager->CurRoundScore(plusAward(manager->CurRoundScore(), distanceAward));
        manager->AddScore(distanceAward);

        const int wheelieAward =
            std::max(0, WheelieAward(manager->WheelieSec()) - paidWheelieAward);
        paidWheelieAward += wheelieAward;
        manager->CurRoundScore(plusAward(manager->CurRoundScore(), wheelieAward));
        manager->AddScore(wheelieAward);

        if (Text* t = gameScore.get()) t->text.assign(race_text::integer(manager->CurRoundScore()));
        if (Text* t = distanceText.get())
            race_text::write(t->text, race_text::shortest(manager->Distance()), "M");
        if (Text* t = overtakeCarTimesText.get())
            t->text.assign(race_text::shortest(manager->OvertakeCarTimes()));
        if (Text* t = WheelieSecText.get())
            race_text::write(t->text, race_text::fixed1(manager->WheelieSec()), "S");
    }
    // Outside the manager test, so the advert is asked for even when no award could be worked out.
    AdsMgr::GetInstance().ShowInterstitialAd();
}

// The paid amounts are kept on purpose across a resume; clearing them here would pay the same
// distance and wheelie time twice.
void GameResult::OnBtnResume() {
    if (GameManager* manager = GameManager::Instance) manager->Resume();
    sceneObject().setActive(false);
    Time::setTimeScale(1);
}

void GameResult::OnBtnRetry() {
    Time::setTimeScale(1);
    engine().loadScene(engine().activeSceneName());
}

void GameResult::OnBtnExit() {
    Time::setTimeScale(1);
    engine().loadSceneAsync(garageName);
}

void GameResult::dumpFields(nlohmann::json& fields) const {
    fields["garageName"] = garageName;
    fields["paidDistanceAward"] = paidDistanceAward;
    fields["paidWheelieAward"] = paidWheelieAward;
}

}  // namespace ot
