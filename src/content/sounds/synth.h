// Building blocks of the game's procedural sounds: a seeded noise source, oscillators,
// filters and the finishing steps that turn a float signal into an AudioClip.
//
// Everything here is deterministic: a sound seeded the same way comes out bit for bit
// the same on every run, so a clip never changes between builds of the same code.
// Signals are float, nominally within [-1, 1], until finish() scales and quantises them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace ot::content {

// What a clip builder makes: the sound, or only a clip of its length for a run that plays no
// sound (a headless one), where making the samples would be all cost and no use.
enum class ClipMake : uint8_t { Sound, LengthOnly };

}  // namespace ot::content

namespace ot::content::synth {

// A thread's synthesis buffers (megabytes of float samples) are freed into its own allocator
// arena, which keeps them: a thread that has made a sound hands them back with this. Does
// nothing under the address checker, whose own allocator holds the memory (the C library's,
// never set up, would be set up by each trim, and two threads trimming at once set it up twice,
// leaving a count that aborts the process when the second thread exits).
void releaseFreedMemory();

// A clip of `samples` samples' length with none of them (ClipMake::LengthOnly).
AudioClipPtr lengthOnly(std::string name, int sampleRate, size_t samples);

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530718f;

inline float midiToHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

// Small fast generator (xorshift64*); every sound seeds its own so that one sound's
// changes never alter another.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
        if (state_ == 0) state_ = 1;
    }
    uint32_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }  // [0,1)
    float bipolar() { return uniform() * 2.0f - 1.0f; }                                 // [-1,1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int range(int lo, int hiExclusive) {
        return hiExclusive <= lo ? lo : lo + static_cast<int>(next() % (hiExclusive - lo));
    }
    bool chance(float p) { return uniform() < p; }
    // Roughly normal (sum of four uniforms), mean 0, deviation 1.
    float gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0f) * 1.732f; }

  private:
    uint64_t state_;
};

// Sine from a table, phase in cycles (any real; only the fraction counts).
constexpr int kSineTableSize = 4096;
const float* sineTable();  // kSineTableSize + 1 entries, one full cycle
inline float sine(float phase) {
    static const float* const table = sineTable();
    float x = (phase - std::floor(phase)) * kSineTableSize;
    int i = static_cast<int>(x);
    if (i >= kSineTableSize) i = kSineTableSize - 1;
    x -= static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * x;
}

// Band-limited sawtooth and square from a phase in [0,1) and its per-sample increment.
float polyBlep(float t, float dt);
inline float saw(float phase, float inc) {
    return 2.0f * phase - 1.0f - polyBlep(phase, inc);
}
float square(float phase, float inc, float width = 0.5f);

// Two-pole filter (the usual cookbook shapes). Bandpass has 0 dB gain at its centre.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    static Biquad lowpass(float sampleRate, float hz, float q = 0.7071f);
    static Biquad highpass(float sampleRate, float hz, float q = 0.7071f);
    static Biquad bandpass(float sampleRate, float hz, float q);
    float process(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void reset() { z1 = z2 = 0; }
};

// Zero-delay state-variable filter whose cutoff may move every sample (sweeps, plucks).
struct Svf {
    float ic1 = 0, ic2 = 0;
    float lp = 0, bp = 0, hp = 0;
    // g = tan(pi * cutoff / sampleRate); see svfG. resonance 0 (none) .. ~0.95.
    void process(float x, float g, float resonance) {
        const float k = 2.0f - 2.0f * resonance;
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + g * a1 * v3;
        const float v2 = ic2 + g * v1;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};
inline float svfG(float sampleRate, float hz) {
    const float f = std::fmin(hz, sampleRate * 0.45f);
    return std::tan(kPi * f / sampleRate);
}

// One-pole smoother / low-pass.
struct OnePole {
    float a = 0, z = 0;
    static OnePole lowpass(float sampleRate, float hz) {
        OnePole p;
        p.a = 1.0f - std::exp(-kTwoPi * hz / sampleRate);
        return p;
    }
    float process(float x) { return z += a * (x - z); }
};

// Runs a filter over a loop as if it had been playing for ever: the loop is fed once to
// settle the filter, then filtered for real, so the output joins its own start.
template <typename Filter> void filterLoop(std::vector<float>& signal, Filter filter) {
    for (float x : signal) filter.process(x);
    for (float& x : signal) x = filter.process(x);
}

// Exponential decay time constant to a per-sample multiplier.
inline float decayFactor(float sampleRate, float seconds) {
    return std::exp(-1.0f / (seconds * sampleRate));
}

// Finishing. Loops lose their mean (a filter would break the join); one-shots get a
// 20 Hz high-pass and short fades so they start and end at silence. Both are then scaled
// so the peak sits at -1 dBFS and rounded to 16 bits.
enum class Ending { OneShot, Loop };
AudioClipPtr finish(std::string name, int sampleRate, std::vector<float>& signal, Ending ending);

}  // namespace ot::content::synth
