// The game's sounds by name, each built once on first use and shared from then on.
//
// Names: "engine", "gear_shift", "horn", "crash", "collision", "countdown_warning",
// "award", "click", "music_menu", "music_race". Clips never change once built, so any
// number of sources may share one. The music takes the longest to make; the app may
// start it early with prepareInBackground() so that the first request does not stall a
// frame. Whichever thread builds a clip, it comes out the same.
#pragma once

#include <atomic>
#include <span>
#include <string_view>
#include <thread>

#include "platform/audio/audio_clip.h"

namespace ot::content {

class SoundBank {
  public:
    static SoundBank& instance();

    // The clip of that name (built now if need be); null for an unknown name. Safe from
    // any thread; waits for a clip the background is already building.
    AudioClipPtr get(std::string_view name);

    // Starts building every clip not yet built on two worker threads (one per music piece,
    // the effects after the shorter one) and returns at once. Further calls do nothing.
    void prepareInBackground();
    // From now on, clips not yet built are made at their length without their samples: for a
    // run that plays no sound (headless), where the samples would be all cost and no use.
    void makeLengthOnly();
    // Waits for the background builders. Call before the program exits: they read data with
    // static lifetime that is gone once static destruction begins.
    void finishBackground();

    // Every name the bank knows, effects first, then music.
    static std::span<const std::string_view> names();

    // A fresh copy, bypassing the cache (benchmarks and tools). Null for an unknown name.
    static AudioClipPtr build(std::string_view name);

    SoundBank();
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

  private:
    struct Entry;
    Entry* entries_;
    std::thread workers_[2];
    bool workerStarted_ = false;
    std::atomic<bool> lengthOnly_ = false;
};

// Shorthand for SoundBank::instance().get(name).
inline AudioClipPtr sound(std::string_view name) {
    return SoundBank::instance().get(name);
}

}  // namespace ot::content
