// The end-of-ride screen: pays the distance award (20 coins a whole kilometre) and the
// wheelie award (5 coins a whole wheelie second), shows the ride's figures, and asks for an
// interstitial advert.
//
// The screen can come up more than once in a ride (after its resume button a later crash
// ends the ride again), so it keeps what it has paid: each showing pays only what has been
// earned since the last one.
#pragma once

#include <string>

#include "platform/scene/component.h"

namespace ot {

class Text;

class GameResult : public Component {
  public:
    OT_COMPONENT(GameResult)

    std::string garageName = "Garage";  // scene loaded by the exit button
    Ref<Text> gameScore;                // coins won in this ride
    Ref<Text> distanceText;             // distance, "1234M"
    Ref<Text> overtakeCarTimesText;     // rewarded overtakes
    Ref<Text> WheelieSecText;           // wheelie seconds, "7.9S"

    // The end awards for a ride (coins).
    static int DistanceAward(float distanceMetres);
    static int WheelieAward(float wheelieSeconds);

    void Show();
    void OnBtnResume();
    void OnBtnRetry();
    void OnBtnExit();

    void dumpFields(nlohmann::json& fields) const override;

  private:
    int paidDistanceAward = 0;  // coins of the distance award paid so far this ride
    int paidWheelieAward = 0;   // coins of the wheelie award paid so far this ride
};

}  // namespace ot
