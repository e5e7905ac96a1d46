#include "ui/race/game_result.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/math.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "ride/game_manager.h"
#include "services/ads_mgr.h"
#include "ui/race/number_text.h"

namespace ot {

namespace {

// COINS for each whole unit of AMOUNT, held at the int range's ends.
int awardFor(double amount, int coins) {
    const double award = std::floor(amount) * coins;
    if (std::isnan(award)) return 0;
    return static_cast<int>(std::clamp<double>(award, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

}  // namespace

int GameResult::DistanceAward(float distanceMetres) {
    return awardFor(distanceMetres / 1000.0f, 20);
}

int GameResult::WheelieAward(float wheelieSeconds) {
    return awardFor(wheelieSeconds, 5);
}

void GameResult::Show() {
    sceneObject().setActive(true);
    if (GameManager* manager = GameManager::Instance) {
        // Only what has been earned since the last showing; a total that went down (it
        // cannot in a ride) pays nothing rather than taking coins back.
        const int distanceAward =
            std::max(0, DistanceAward(manager->Distance()) - paidDistanceAward);
        paidDistanceAward += distanceAward;
        manager->CurRoundScore(addSaturated(manager->CurRoundScore(), distanceAward));
        manager->AddScore(distanceAward);

        const int wheelieAward =
            std::max(0, WheelieAward(manager->WheelieSec()) - paidWheelieAward);
        paidWheelieAward += wheelieAward;
        manager->CurRoundScore(addSaturated(manager->CurRoundScore(), wheelieAward));
        manager->AddScore(wheelieAward);

        if (Text* t = gameScore.get()) t->text.assign(race_text::integer(manager->CurRoundScore()));
        if (Text* t = distanceText.get())
            race_text::write(t->text, race_text::shortest(manager->Distance()), "M");
        if (Text* t = overtakeCarTimesText.get())
            t->text.assign(race_text::shortest(manager->OvertakeCarTimes()));
        if (Text* t = WheelieSecText.get())
            race_text::write(t->text, race_text::fixed1(manager->WheelieSec()), "S");
    }
    AdsMgr::GetInstance().ShowInterstitialAd();
}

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
