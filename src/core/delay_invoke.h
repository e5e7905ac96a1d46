// DelayInvoke: runs an action once after a delay of game time, as a timed routine that the
// caller starts on one of its own components (so it dies with that component's object).
#pragma once

#include <functional>

#include "platform/scene/routine.h"

namespace ot {

class DelayInvoke {
public:
    // Waits `dealyTime` seconds of game time (frozen while the time scale is 0; at least one
    // frame even for 0), then calls `action` once.
    static Routine DelayDo(std::function<void()> action, float dealyTime);
};

}  // namespace ot
