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
    int sampleRate = 44100;          // samples per second, usually 44100
    std::vector<int16_t> samples;    // mono PCM
    // Length in seconds.
    float length() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace ot
