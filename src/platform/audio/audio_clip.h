// An audio clip: mono 16-bit samples at a sample rate, shared by every source that
// plays it; long ones hold them packed. Clips are built by content code (procedural
// sounds) and never change after.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/packed_pcm.h"

namespace ot {

struct AudioClip {
    // Clips longer than this are streamed to the sound output, and held packed.
    static constexpr float kStreamSeconds = 8.0f;
    static bool isLong(size_t frames, int sampleRate) {
        return frames > static_cast<size_t>(kStreamSeconds * static_cast<float>(sampleRate));
    }

    std::string name;
    int sampleRate = 44100;        // samples per second, usually 44100
    std::vector<int16_t> samples;  // mono PCM; none in a clip made for a run with no sound
    PackedPcm packed;              // or the same samples packed (long clips); see read()
    size_t silentLength = 0;       // a clip without samples: its length in samples

    // Length in samples and in seconds, whichever form the clip holds.
    size_t frames() const {
        return !samples.empty() ? samples.size() : !packed.empty() ? packed.size() : silentLength;
    }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f;
    }
    // Whether it has samples to play (a clip made for a run with no sound has none).
    bool audible() const { return !samples.empty() || !packed.empty(); }
    // Samples [first, first + count), within frames(), whichever form the clip holds.
    void read(size_t first, size_t count, int16_t* out) const {
        if (!samples.empty())
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(first), count, out);
        else
            packed.read(first, count, out);
    }
    std::vector<int16_t> pcm() const {  // every sample, unpacked
        std::vector<int16_t> out(audible() ? frames() : 0);
        read(0, out.size(), out.data());
        return out;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace ot
