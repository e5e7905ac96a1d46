// Cores and priority for the software rasteriser's threads.
//
// Mesa's llvmpipe draws each frame on a pool of threads named "llvmpipe-0", "llvmpipe-1", ...,
// one per core the process may use. On a machine with few cores the kernel often wakes the
// whole pool on the core that last ran it while another core sits idle for milliseconds (a
// thread that has just run counts as cache-hot and is not moved): on two cores that left a
// quarter of the machine idle and cost about a quarter of the frame rate. Giving raster thread
// k the k-th core the game may use keeps the pool spread out; the game's own threads stay
// free to run on any core. With a hardware driver there is no such pool and nothing happens.
#pragma once

#include <string_view>
#include <vector>

namespace ot {

// The pool index in a thread name of the form "llvmpipe-K", or -1 for any other name.
int rasterThreadIndex(std::string_view threadName);

// The core for raster thread `index`: the cores taken in turn, over again when the pool is
// larger than the list (`allowedCores` must not be empty).
int rasterThreadCore(int index, const std::vector<int>& allowedCores);

// The niceness of the raster threads of a game running at `gameNice`: a little behind it.
// The game's thread hands them each frame's triangles and then waits on them, so it goes
// first whenever it is ready; the pool still has every core while it waits. On two cores the
// three threads at one level took turns in slices of several milliseconds, and the game's
// thread lost one in every few dozen frames (p99 up by 5 ms).
int rasterThreadNice(int gameNice);

// Gives each raster thread of this process its core, out of the cores the calling thread
// may use, and its niceness. Returns how many threads were placed; 0 without a pool or where the
// system does not allow it (a failure changes nothing and is only logged).
int spreadRasterThreads();

}  // namespace ot
