// Preference store costs on the frame path: a read, a write of an existing key, and the
// end-of-frame commit of a frame that changed a few keys (and of one that changed none).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "platform/base/log.h"
#include "platform/prefs/pref_store.h"

namespace {

// A store filled like a player's after some play: settings, owned items, progress.
void fill(ot::PrefStore& store) {
    for (int i = 0; i < 100; ++i) store.setInt("Level" + std::to_string(i), 3);
    for (int i = 0; i < 8; ++i) store.setInt("Bike" + std::to_string(i), 3);
    store.setInt("Coins", 12000);
    store.setInt("SelectedDriveType", 1);
    store.setFloat("MaxDistance", 5400.f);
    store.setFloat("MusicVolume", 0.7f);
    store.commit();
}

class TempStore {
  public:
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ot-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern : "ot-bench";
        store.open(dir_);
        fill(store);
    }
    ~TempStore() {
        store.close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ot::PrefStore store;

  private:
    std::string dir_;
};

void BM_PrefsRead(benchmark::State& state) {
    ot::PrefStore store;
    fill(store);
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("SelectedDriveType"));
}
BENCHMARK(BM_PrefsRead);

void BM_PrefsReadAbsent(benchmark::State& state) {
    ot::PrefStore store;
    fill(store);
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("Vibrate"));
}
BENCHMARK(BM_PrefsReadAbsent);

void BM_PrefsWriteExisting(benchmark::State& state) {
    ot::PrefStore store;
    fill(store);
    int coins = 0;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) store.setInt("Coins", ++coins);
}
BENCHMARK(BM_PrefsWriteExisting);

// A riding frame that awarded coins and set a new best distance: three keys, one commit.
void BM_PrefsCommitFrame(benchmark::State& state) {
    TempStore temp;
    int frame = 0;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) {
        ++frame;
        temp.store.setInt("Coins", 12000 + frame);
        temp.store.setFloat("MaxDistance", 5400.f + static_cast<float>(frame));
        temp.store.setInt("FirstHelp", frame & 1 ? 3 : 0);
        temp.store.commit();
    }
}
BENCHMARK(BM_PrefsCommitFrame);

// Most riding frames: only the best distance moved.
void BM_PrefsCommitBestDistance(benchmark::State& state) {
    TempStore temp;
    int frame = 0;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) {
        temp.store.setFloat("MaxDistance", 5400.f + static_cast<float>(++frame));
        temp.store.commit();
    }
}
BENCHMARK(BM_PrefsCommitBestDistance);

void BM_PrefsCommitIdleFrame(benchmark::State& state) {
    TempStore temp;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) benchmark::DoNotOptimize(temp.store.commit());
}
BENCHMARK(BM_PrefsCommitIdleFrame);

}  // namespace
