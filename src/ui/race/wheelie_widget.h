// The wheelie counter: the seconds of the current wheelie, the coins it will be worth at the
// end of the ride, and the award band's fill as a bar. It hears "OnUpdateWheelieView"
// whether its panel is shown or not (the heads-up display shows and hides the panel).
#pragma once

#include "platform/scene/component.h"

namespace ot {

class ArgArray;
class Scrollbar;
class Text;

class WheelieWidget : public Component {
  public:
    OT_COMPONENT(WheelieWidget)

    Ref<Text> timeLab;           // wheelie seconds, "2.4S"
    Ref<Text> scoreLab;          // coins of this wheelie
    Ref<Scrollbar> rotationBar;  // its handle size shows the band fill

    void OnUpdateWheelieView(const ArgArray& args);

    void awake() override;
    void onDestroy() override;
};

}  // namespace ot
