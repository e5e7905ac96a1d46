/*
 * Walks the process's own thread list in /proc/self/task, pinning each software raster thread to
 * one core and lowering its priority. A thread's name yields its pool index, and the index picks
 * the core; the niceness follows from the calling thread's. Nothing is remembered between calls,
 * and threads started after the walk are not touched, so the pool must already exist. Under
 * Emscripten the walk is compiled out.
 */
#include "platform/render/raster_threads.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/log.h"

namespace ot {

int rasterThreadIndex(std::string_view threadName) {
    constexpr std::string_view kPrefix = "llvmpipe-";
    if (threadName.substr(0, kPrefix.size()) != kPrefix) return -1;
    std::string_view digits = threadName.substr(kPrefix.size());
    int index = -1;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Parsing stops at the first non-digit, so the end check rejects "llvmpipe-3x"; "llvmpipe--1"
    // parses but fails the sign check.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || index < 0)
        return -1;
    return index;
}

int rasterThreadCore(int index, const std::vector<int>& allowedCores) {
    // With cores {2, 5}, index 3 gives 3 % 2 = 1, hence core 5.
    return allowedCores[static_cast<size_t>(index) % allowedCores.size()];
}

int rasterThreadNice(int gameNice) {
    return std::min(gameNice + 6, 19);  // the kernel's lowest priority is 19
}

#ifdef __EMSCRIPTEN__
int spreadRasterThreads() {
    return 0;  // a page has no threads of its own to place
}
#else
namespace {

// Empty when the thread ended before its file was opened, which the caller then skips as a
// non-raster name. The trailing newline must go, or the index would not parse.
std::string threadName(const std::string& taskDir) {
    std::string name;
    if (FILE* f = std::fopen((taskDir + "/comm").c_str(), "r")) {
        char buf[64];
        if (std::fgets(buf, sizeof buf, f)) name = buf;
        std::fclose(f);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

}  // namespace

int spreadRasterThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    if (cores.size() < 2) return 0;  // one core: nowhere else to go

    // getpriority answers -1 both for a niceness of -1 and for a failure.
    errno = 0;
    const int gameNice = getpriority(PRIO_PROCESS, 0);
    const bool niceKnown = errno == 0;

    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    int placed = 0;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        const int index =
            rasterThreadIndex(threadName(std::string("/proc/self/task/") + e->d_name));
        if (index < 0) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(rasterThreadCore(index, cores), &one);
        const pid_t tid = static_cast<pid_t>(std::strtol(e->d_name, nullptr, 10));
        if (sched_setaffinity(tid, sizeof one, &one) == 0) {
            ++placed;
        } else {
            logInfo("window: cannot give raster thread " + std::to_string(index) +
                    " a core of its own");
        }
        // Linux applies this to the single thread named by tid. It is tried even if pinning
        // failed, and does not affect the returned count.
        if (niceKnown &&
            setpriority(PRIO_PROCESS, static_cast<id_t>(tid), rasterThreadNice(gameNice)) != 0)
            logInfo("window: cannot set raster thread " + std::to_string(index) +
                    " behind the game's own");
    }
    closedir(tasks);
    return placed;
}
#endif

}  // namespace ot
