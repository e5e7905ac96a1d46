/*
 * Suspends for the delay, then calls the action unless it is empty.
 */
#include "core/delay_invoke.h"

namespace ot {

// Both parameters are taken by value, so the coroutine frame keeps them across the wait.
Routine DelayInvoke::DelayDo(std::function<void()> action, float dealyTime) {
    co_await waitSeconds(dealyTime);
    if (action) action();
}

}  // namespace ot
