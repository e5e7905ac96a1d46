/*
 * Runs a second copy of the game on a recorded ride and keeps track of it through one process id.
 * startReplayViewer stores the id, and replayViewerRunning polls it, reaps the child once it has
 * ended and clears the id, which lets the next viewer start.
 */
#include "platform/app/replay_viewer.h"

#include <vector>

#include "platform/app/app.h"
#include "platform/base/log.h"
#include "platform/prefs/pref_store.h"

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace ot {
#ifndef __EMSCRIPTEN__
namespace {

// 0 means no viewer is being tracked.
pid_t g_viewer = 0;

}  // namespace
#endif

std::string keptRidePath(bool best) {
    const std::string dataDir =
        appOptions().dataDir.empty() ? defaultDataDir() : appOptions().dataDir;
    return dataDir + (best ? "/replays/best-ride.replay" : "/replays/last-ride.replay");
}

bool startReplayViewer(const std::string& file) {
#ifdef __EMSCRIPTEN__
    logInfo("replay: a page cannot start a viewer for " + file);
    return false;
#else
    // This call also collects a viewer that has ended, so a finished one does not block the next.
    if (replayViewerRunning()) return false;
    // A replay plays what was pressed in it; it starts no viewer of its own.
    if (appOptions().headless || !appOptions().replayFile.empty()) {
        logInfo("replay: would watch " + file);
        return false;
    }
    if (::access(file.c_str(), R_OK) != 0) {
        logInfo("replay: no ride kept at " + file + " yet");
        return false;
    }
    std::vector<std::string> args = {"/proc/self/exe", "--replay", file};
    if (appOptions().windowed) args.push_back("--windowed");
    if (appOptions().quiet) args.push_back("--quiet");
    std::vector<char*> argv;
    // Take the pointers only after the last push_back on args: a growing vector moves its strings
    // and would leave them dangling.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        logWarning("replay: cannot start the viewer for " + file);
        return false;
    }
    g_viewer = pid;
    logInfo("replay: watching " + file);
    return true;
#endif
}

bool replayViewerRunning() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    if (g_viewer <= 0) return false;
    int status = 0;
    // With WNOHANG, 0 means the child is still running. Its id or an error both end the tracking.
    if (waitpid(g_viewer, &status, WNOHANG) == 0) return true;
    g_viewer = 0;
    return false;
#endif
}

}  // namespace ot
