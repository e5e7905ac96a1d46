// The first-ride help panel: shown in every ride until one ride has kept it on screen for
// 10 seconds of game time; then "FirstHelp" is stored as 3 and it is not shown again.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class StartingHelp : public Component {
  public:
    OT_COMPONENT(StartingHelp)

    static constexpr float kShowSeconds = 10;

    void start() override;

  private:
    Routine hideLater();
};

}  // namespace ot
