// An audio clip: mono 16-bit samples at a sample rate, shared by every source that
// plays it; long ones hold them packed, or have them made a part at a time as they play
// (a feed). Clips are built by content code (procedural sounds) and never change after.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/packed_pcm.h"

namespace ot {

// Where a clip's samples come from when the clip does not hold them all: a long piece of
// music made a part at a time, just ahead of where it plays, so only a few parts exist at once.
class ClipFeed {
  public:
    virtual ~ClipFeed() = default;
    // Writes samples [first, first + count) to out. With `wait` false (the sound output, on
    // the game's thread) it never blocks: a part not made yet comes out silent and is made
    // next. With `wait` true (tools, tests) it waits for every part it needs. Safe from any
    // thread.
    virtual void read(size_t first, size_t count, int16_t* out, bool wait) const = 0;
    // Bytes of samples held now.
    virtual size_t bytesHeld() const = 0;
};

struct AudioClip {
    // Clips longer than this are streamed to the sound output, and held packed.
    static constexpr float kStreamSeconds = 8.0f;
    static bool isLong(size_t frames, int sampleRate) {
        return frames > static_cast<size_t>(kStreamSeconds * static_cast<float>(sampleRate));
    }

    std::string name;
    int sampleRate = 44100;                // samples per second, usually 44100
    std::vector<int16_t> samples;          // mono PCM; none in a clip made for a run with no sound
    PackedPcm packed;                      // or the same samples packed (long clips); see read()
    std::shared_ptr<const ClipFeed> feed;  // or made as they play (silentLength long)
    size_t silentLength = 0;               // a clip without held samples: its length in samples

    // Length in samples and in seconds, whichever form the clip holds.
    size_t frames() const {
        return !samples.empty() ? samples.size() : !packed.empty() ? packed.size() : silentLength;
    }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f;
    }
    // Whether it has samples to play (a clip made for a run with no sound has none).
    bool audible() const { return !samples.empty() || !packed.empty() || feed; }
    // Samples [first, first + count), within frames(), whichever form the clip holds; a fed
    // clip's are waited for.
    void read(size_t first, size_t count, int16_t* out) const { read(first, count, out, true); }
    // The same for the sound output: a fed clip's part not made yet is silence, not a wait.
    void stream(size_t first, size_t count, int16_t* out) const { read(first, count, out, false); }
    std::vector<int16_t> pcm() const {  // every sample, unpacked
        std::vector<int16_t> out(audible() ? frames() : 0);
        read(0, out.size(), out.data());
        return out;
    }

  private:
    void read(size_t first, size_t count, int16_t* out, bool wait) const {
        if (!samples.empty())
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(first), count, out);
        else if (!packed.empty())
            packed.read(first, count, out);
        else if (feed)
            feed->read(first, count, out, wait);
        else
            std::fill_n(out, count, int16_t{0});
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace ot
