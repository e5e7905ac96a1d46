// An audio clip: mono 16-bit samples at a sample rate, shared by every source that
// plays it. Clips are built by content code (procedural sounds) and never change after.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ot {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;        // samples per second, usually 44100
    std::vector<int16_t> samples;  // mono PCM; none in a clip made for a run with no sound
    size_t silentLength = 0;       // such a clip's length in samples
    // Length in seconds.
    float length() const {
        const size_t n = samples.empty() ? silentLength : samples.size();
        return sampleRate > 0 ? static_cast<float>(n) / sampleRate : 0.0f;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace ot
