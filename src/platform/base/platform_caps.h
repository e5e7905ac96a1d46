// What the machine the game runs on can do, where the browser build differs from the
// desktop one. Game code asks here instead of testing for the browser itself.
#pragma once

namespace ot {

#ifdef __EMSCRIPTEN__
// A page runs the game on one thread (threads would need a cross-origin isolated page).
inline constexpr bool kHasWorkerThreads = false;
// A page cannot close itself: there is no quitting, only leaving the page.
inline constexpr bool kCanQuit = false;
// Nor start a second game to watch a kept ride in.
inline constexpr bool kCanWatchReplays = false;
#else
inline constexpr bool kHasWorkerThreads = true;
inline constexpr bool kCanQuit = true;
inline constexpr bool kCanWatchReplays = true;
#endif

}  // namespace ot
