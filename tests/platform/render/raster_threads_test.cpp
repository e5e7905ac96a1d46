/*
 * Checks how a software rasteriser's threads are recognised by name, given a core each and ranked
 * by niceness. The first two tests call the pure helpers with fixed values. The last opens a real
 * window, then finds the pool's threads through /proc and compares the kernel's masks and
 * priorities with what those same helpers return. The caller's mask and niceness must be read
 * before the window exists, as they are the baseline for both the pool and the caller itself.
 */
#include "platform/render/raster_threads.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/render/window.h"

namespace ot {
namespace {

TEST(RasterThreads, NamesOfThePoolAndNothingElse) {
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"llvmpipe-0", 0},   {"llvmpipe-1", 1},
        {"llvmpipe-15", 15}, {"llvmpipe-", -1},
        {"llvmpipe-x", -1},  {"llvmpipe-1a", -1},
        {"llvmpipe--1", -1}, {"llvmpipe", -1},
        {"overtake", -1},    {"", -1},
        {"xllvmpipe-1", -1}, {"llvmpipe-99999999999", -1},  // past an int
    };
    for (const auto& c : cases) EXPECT_EQ(rasterThreadIndex(c.name), c.index) << c.name;
}

TEST(RasterThreads, CoresTakenInTurnThenOverAgain) {
    // Numbers that don't start at 0 tell a core from its position in the list: index 2 wraps to
    // position 0, which is core 8.
    const std::vector<int> cores = {8, 9};
    EXPECT_EQ(rasterThreadCore(0, cores), 8);
    EXPECT_EQ(rasterThreadCore(1, cores), 9);
    EXPECT_EQ(rasterThreadCore(2, cores), 8);  // a pool larger than the cores
    EXPECT_EQ(rasterThreadCore(5, {3}), 3);
}

// The cores a thread of this process may run on, from the kernel's own mask.
cpu_set_t affinityOf(pid_t tid) {
    cpu_set_t set;
    // If the call below fails, the mask stays empty and the single-core check fails too. A tid of
    // 0 means the calling thread.
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(tid, sizeof set, &set), 0);
    return set;
}

TEST(RasterThreads, EachOfTheSoftwareRasterisersThreadsHasItsCore) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const cpu_set_t before = affinityOf(0);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &before)) cores.push_back(c);
    if (cores.size() < 2) GTEST_SKIP() << "one core: the pool has nowhere else to go";

    const int gameNice = getpriority(PRIO_PROCESS, 0);
    WindowOptions o;
    o.vsync = false;
    auto window = Window::create(o);
    if (!window) GTEST_SKIP() << "no GL context in this environment";

    int pool = 0;
    DIR* tasks = opendir("/proc/self/task");
    ASSERT_NE(tasks, nullptr);
    while (dirent* e = readdir(tasks)) {
        // Skips "." and ".."; the other entries are thread ids.
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        const int index = rasterThreadIndex(name);
        if (index < 0) continue;
        ++pool;
        const cpu_set_t set = affinityOf(static_cast<pid_t>(std::atoi(e->d_name)));
        EXPECT_EQ(CPU_COUNT(&set), 1) << name;
        EXPECT_TRUE(CPU_ISSET(rasterThreadCore(index, cores), &set)) << name;
        // Behind the game's own thread, which hands them the frame.
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(std::atoi(e->d_name))),
                  rasterThreadNice(gameNice))
            << name;
    }
    // Closed before the skip below, which returns from the test.
    closedir(tasks);
    if (pool == 0) GTEST_SKIP() << "this GL driver draws without a raster pool";

    // The game's own thread keeps every core it had.
    const cpu_set_t after = affinityOf(0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), gameNice);
}

}  // namespace
}  // namespace ot
