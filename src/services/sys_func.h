// Short messages to the player: a toast drawn over the game near the bottom of the screen
// for a few seconds (and written to the log). The game uses it for one message, the failure
// of a rewarded advert.
#pragma once

#include <string_view>

namespace ot {

class SysFunc {
  public:
    static SysFunc& GetInstance();

    // Shows STR as a long toast; returns at once. The text is shown as it stands.
    void ShowToast(std::string_view str);

  private:
    SysFunc() = default;
};

}  // namespace ot
