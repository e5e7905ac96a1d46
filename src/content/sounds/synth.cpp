#include "content/sounds/synth.h"

#include <algorithm>
#include <array>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ot::content::synth {

namespace {

Biquad fromCoefficients(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad f;
    f.b0 = static_cast<float>(b0 / a0);
    f.b1 = static_cast<float>(b1 / a0);
    f.b2 = static_cast<float>(b2 / a0);
    f.a1 = static_cast<float>(a1 / a0);
    f.a2 = static_cast<float>(a2 / a0);
    return f;
}

}  // namespace

const float* sineTable() {
    static const auto table = [] {
        std::array<float, kSineTableSize + 1> t{};
        for (int i = 0; i <= kSineTableSize; ++i)
            t[static_cast<size_t>(i)] =
                static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSineTableSize));
        return t;
    }();
    return table.data();
}

float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float square(float phase, float inc, float width) {
    float shifted = phase + (1.0f - width);
    shifted -= std::floor(shifted);
    const float naive = phase < width ? 1.0f : -1.0f;
    return naive + polyBlep(phase, inc) - polyBlep(shifted, inc);
}

Biquad Biquad::lowpass(float sampleRate, float hz, float q) {
    const double w = 2.0 * 3.14159265358979 * hz / sampleRate, c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    return fromCoefficients((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(float sampleRate, float hz, float q) {
    const double w = 2.0 * 3.14159265358979 * hz / sampleRate, c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    return fromCoefficients((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(float sampleRate, float hz, float q) {
    const double w = 2.0 * 3.14159265358979 * hz / sampleRate, c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    return fromCoefficients(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void releaseFreedMemory() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
}

AudioClipPtr lengthOnly(std::string name, int sampleRate, size_t samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->silentLength = samples;
    return clip;
}

AudioClipPtr finish(std::string name, int sampleRate, std::vector<float>& signal, Ending ending) {
    for (float& x : signal)
        if (!std::isfinite(x)) x = 0.0f;
    if (ending == Ending::Loop) {
        double sum = 0;
        for (float x : signal) sum += x;
        const float mean = signal.empty() ? 0.0f : static_cast<float>(sum / signal.size());
        for (float& x : signal) x -= mean;
    } else {
        Biquad dc = Biquad::highpass(static_cast<float>(sampleRate), 20.0f);
        for (float& x : signal) x = dc.process(x);
        // Raised-cosine fades: 1 ms in (keeps the attack), 5 ms out.
        const size_t in = std::min(signal.size(), static_cast<size_t>(sampleRate / 1000));
        const size_t out = std::min(signal.size(), static_cast<size_t>(sampleRate / 200));
        for (size_t i = 0; i < in; ++i)
            signal[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / in);
        for (size_t i = 0; i < out; ++i)
            signal[signal.size() - 1 - i] *=
                0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / out);
        // A clip shorter than the high-pass's reach keeps some offset; take it out with a
        // hump spanning the whole clip, which leaves both ends at silence.
        if (signal.size() > 2 && signal.size() < static_cast<size_t>(2 * sampleRate)) {
            // The hump 0.5 - 0.5 cos(2 pi i / span), its cosine stepped by a rotating phasor.
            const double w = 2.0 * 3.14159265358979323846 / static_cast<double>(signal.size() - 1);
            const double cw = std::cos(w), sw = std::sin(w);
            auto hump = [&](auto&& use) {
                double c = 1.0, s = 0.0;
                for (size_t i = 0; i < signal.size(); ++i) {
                    use(i, 0.5 - 0.5 * c);
                    const double next = c * cw - s * sw;
                    s = s * cw + c * sw;
                    c = next;
                }
            };
            double sum = 0, weight = 0;
            hump([&](size_t i, double h) {
                sum += signal[i];
                weight += h;
            });
            const double k = sum / weight;
            hump([&](size_t i, double h) { signal[i] -= static_cast<float>(k * h); });
        }
    }
    float peak = 0.0f;
    for (float x : signal) peak = std::max(peak, std::fabs(x));
    // -1 dBFS leaves room for the resampler's overshoot when the game bends the pitch.
    const float scale = peak > 0.0f ? 0.8913f * 32767.0f / peak : 0.0f;

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    auto quantise = [&](size_t first, size_t n, int16_t* out) {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<int16_t>(std::lrint(signal[first + i] * scale));
    };
    // A long clip (the music) is held packed for the session: about two thirds of its size,
    // the same samples, unpacked a chunk at a time as it streams. It is packed as it is
    // quantised, so its plain samples never exist whole.
    if (AudioClip::isLong(signal.size(), sampleRate)) {
        clip->packed = PackedPcm::pack(signal.size(), quantise);
    } else {
        clip->samples.resize(signal.size());
        quantise(0, signal.size(), clip->samples.data());
    }
    return clip;
}

}  // namespace ot::content::synth
