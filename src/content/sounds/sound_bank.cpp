#include "content/sounds/sound_bank.h"

#include <array>
#include <mutex>

#include "content/sounds/effects.h"
#include "content/sounds/music.h"
#include "content/sounds/synth.h"
#include "platform/base/platform_caps.h"

namespace ot::content {

namespace {

struct Recipe {
    std::string_view name;
    AudioClipPtr (*build)(ClipMake);
};

constexpr std::array<Recipe, 10> kRecipes{{
    {"engine", buildEngineSound},
    {"gear_shift", buildGearShiftSound},
    {"horn", buildHornSound},
    {"crash", buildCrashSound},
    {"collision", buildCollisionSound},
    {"countdown_warning", buildCountdownWarningSound},
    {"award", buildAwardSound},
    {"click", buildClickSound},
    {"music_menu", buildMenuMusic},
    {"music_race", buildRaceMusic},
}};

constexpr std::array<std::string_view, kRecipes.size()> kNames = [] {
    std::array<std::string_view, kRecipes.size()> names{};
    for (size_t i = 0; i < kRecipes.size(); ++i) names[i] = kRecipes[i].name;
    return names;
}();

int indexOf(std::string_view name) {
    for (size_t i = 0; i < kRecipes.size(); ++i)
        if (kRecipes[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

struct SoundBank::Entry {
    std::once_flag once;
    AudioClipPtr clip;
};

SoundBank& SoundBank::instance() {
    static SoundBank bank;
    return bank;
}

SoundBank::SoundBank() : entries_(new Entry[kRecipes.size()]) {}

SoundBank::~SoundBank() {
    finishBackground();
    delete[] entries_;
}

void SoundBank::finishBackground() {
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
}

AudioClipPtr SoundBank::get(std::string_view name) {
    const int i = indexOf(name);
    if (i < 0) return nullptr;
    Entry& entry = entries_[i];
    std::call_once(entry.once, [&] {
        entry.clip = kRecipes[static_cast<size_t>(i)].build(lengthOnly_ ? ClipMake::LengthOnly
                                                                        : ClipMake::Sound);
    });
    return entry.clip;
}

void SoundBank::makeLengthOnly() {
    lengthOnly_ = true;
}

void SoundBank::prepareInBackground() {
    // Without threads each clip is made when it is first asked for.
    if (workerStarted_ || !kHasWorkerThreads) return;
    workerStarted_ = true;
    // Music first: it is what a frame would otherwise wait for. The two pieces are made one
    // after the other, as each needs tens of megabytes while it is made: side by side they
    // set the game's peak memory (and crowd a two-core machine at start).
    workers_[0] = std::thread([this] {
        get("music_menu");
        get("music_race");
        synth::releaseFreedMemory();
    });
    workers_[1] = std::thread([this] {
        for (const Recipe& recipe : kRecipes)
            if (!recipe.name.starts_with("music")) get(recipe.name);
        synth::releaseFreedMemory();
    });
}

std::span<const std::string_view> SoundBank::names() {
    return kNames;
}

AudioClipPtr SoundBank::build(std::string_view name) {
    const int i = indexOf(name);
    return i < 0 ? nullptr : kRecipes[static_cast<size_t>(i)].build(ClipMake::Sound);
}

}  // namespace ot::content
