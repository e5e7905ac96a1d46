#include "content/sounds/effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/sounds/synth.h"

namespace ot::content {

using namespace synth;

namespace {

constexpr float kRate = static_cast<float>(kEffectsSampleRate);

std::vector<float> silence(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f);
}

float timeAt(size_t i) {
    return static_cast<float>(i) / kRate;
}

// A struck, ringing body: a few inharmonic partials that die away, added at `start`.
struct Partial {
    float ratio, amplitude, decay;
};
void addStrike(std::vector<float>& out, float start, float baseHz, const Partial* partials,
               int count, float gain, float decayScale = 1.0f) {
    const size_t first = static_cast<size_t>(start * kRate);
    for (int p = 0; p < count; ++p) {
        const float hz = baseHz * partials[p].ratio;
        if (hz >= kRate * 0.45f) continue;
        const float tau = partials[p].decay * decayScale;
        const size_t length = static_cast<size_t>(tau * 6.0f * kRate);
        const float inc = hz / kRate, fall = decayFactor(kRate, tau);
        float env = gain * partials[p].amplitude, phase = 0.0f;
        for (size_t j = 0; j < length && first + j < out.size(); ++j) {
            // A 1.5 ms rise keeps the strike from clicking.
            const float rise = std::min(1.0f, static_cast<float>(j) / (0.0015f * kRate));
            out[first + j] += env * rise * sine(phase);
            phase += inc;
            if (phase >= 1.0f) phase -= 1.0f;
            env *= fall;
        }
    }
}

// A body hit: falling low tone, a burst of dull noise and a crunch, scaled by `size`.
void addImpact(std::vector<float>& out, Rng& rng, float start, float size) {
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t length = static_cast<size_t>(0.6f * kRate);
    Biquad dull = Biquad::lowpass(kRate, 3200.0f);
    Biquad crunch = Biquad::bandpass(kRate, 1150.0f, 1.4f);
    float phase = 0.0f;
    for (size_t j = 0; j < length && first + j < out.size(); ++j) {
        const float t = timeAt(j);
        const float hz = 34.0f + 80.0f * size * std::exp(-t / 0.04f);
        phase += hz / kRate;
        const float boom = sine(phase) * std::exp(-t / (0.05f + 0.12f * size));
        const float n = rng.bipolar();
        const float burst = dull.process(n) * std::exp(-t / 0.05f);
        const float grit = crunch.process(n) * std::exp(-t / 0.09f);
        out[first + j] += size * (1.1f * boom + 0.9f * burst + 0.7f * grit);
    }
}

}  // namespace

AudioClipPtr buildEngineSound(ClipMake make) {
    // The loop holds a whole number of engine cycles (two crank turns, one firing of each
    // cylinder) and every filter runs round the loop, so it repeats without a seam.
    constexpr float kLoopSeconds = 1.5f;
    constexpr int kCycles = 45;  // 30 cycles a second: 3600 rpm
    constexpr int kFirings = 4 * kCycles;
    const size_t n = static_cast<size_t>(kLoopSeconds * kRate);
    if (make == ClipMake::LengthOnly) return lengthOnly("engine", kEffectsSampleRate, n);
    const float interval = static_cast<float>(n) / kFirings;  // samples between firings

    Rng rng(0xE41E);
    std::vector<float> pulses(n, 0.0f), roughness(n, 0.0f);
    // No two cylinders are quite alike, nor fire at quite even spacing: that unevenness
    // gives the half- and quarter-order rumble under the firing note.
    const float cylinderGain[4] = {1.0f, 0.72f, 0.9f, 0.8f};
    const float cylinderShift[4] = {0.0f, 0.05f, -0.035f, 0.02f};
    const size_t pulseLength = static_cast<size_t>(0.009f * kRate);
    for (int k = 0; k < kFirings; ++k) {
        const int c = k % 4;
        const float at = (k + cylinderShift[c] + 0.02f * rng.gauss()) * interval;
        const float amplitude = cylinderGain[c] * (1.0f + 0.18f * rng.gauss());
        const float rough = 0.6f + 0.4f * rng.uniform();
        const long first = static_cast<long>(std::floor(at));
        for (size_t j = 0; j < pulseLength; ++j) {
            const float t = (static_cast<float>(first + static_cast<long>(j)) - at) / kRate;
            if (t < 0.0f) continue;
            const size_t i = static_cast<size_t>(
                (first + static_cast<long>(j) + static_cast<long>(n)) % static_cast<long>(n));
            // Exhaust pressure pulse: a fast rise and a short fall, with combustion hiss.
            pulses[i] += amplitude * (1.0f - std::exp(-t / 0.0002f)) * std::exp(-t / 0.0008f);
            roughness[i] += amplitude * rough * std::exp(-t / 0.003f) * rng.bipolar();
        }
    }
    // Induction and valve-train hiss, louder just after each firing.
    std::vector<float> hiss(n);
    for (size_t i = 0; i < n; ++i) {
        const float inFiring = std::fmod(static_cast<float>(i), interval) / interval;
        hiss[i] = rng.bipolar() * (0.35f + 0.65f * std::exp(-inFiring * 4.0f));
    }

    std::vector<float> out(n, 0.0f);
    auto addFiltered = [&](const std::vector<float>& source, Biquad filter, float gain) {
        std::vector<float> part = source;
        filterLoop(part, filter);
        for (size_t i = 0; i < n; ++i) out[i] += gain * part[i];
    };
    std::vector<float> excitation(n);
    for (size_t i = 0; i < n; ++i) excitation[i] = pulses[i] + 0.3f * roughness[i];
    // Chest-deep body and the firing note, then the exhaust's resonances.
    addFiltered(pulses, Biquad::lowpass(kRate, 190.0f, 0.9f), 0.8f);
    addFiltered(excitation, Biquad::bandpass(kRate, 95.0f, 1.2f), 0.6f);
    addFiltered(excitation, Biquad::bandpass(kRate, 260.0f, 2.5f), 1.0f);
    addFiltered(excitation, Biquad::bandpass(kRate, 610.0f, 3.5f), 0.8f);
    addFiltered(excitation, Biquad::bandpass(kRate, 1350.0f, 4.0f), 0.5f);
    addFiltered(excitation, Biquad::bandpass(kRate, 2900.0f, 3.0f), 0.22f);
    addFiltered(pulses, Biquad::lowpass(kRate, 2500.0f), 0.35f);
    addFiltered(roughness, Biquad::bandpass(kRate, 1800.0f, 0.8f), 0.4f);
    addFiltered(hiss, Biquad::bandpass(kRate, 3500.0f, 1.0f), 0.015f);

    // Centre, then a soft saturation for the grit of a real exhaust.
    double sum = 0;
    for (float x : out) sum += x;
    const float mean = static_cast<float>(sum / n);
    float peak = 0.0f;
    for (float& x : out) peak = std::max(peak, std::fabs(x -= mean));
    const float drive = 1.1f / std::max(peak, 1e-6f);
    for (float& x : out) x = std::tanh(drive * x);
    return finish("engine", kEffectsSampleRate, out, Ending::Loop);
}

AudioClipPtr buildGearShiftSound(ClipMake make) {
    if (make == ClipMake::LengthOnly)
        return lengthOnly("gear_shift", kEffectsSampleRate, static_cast<size_t>(0.45f * kRate));
    std::vector<float> out = silence(0.45f);
    Rng rng(0x6EA2);
    Biquad dogs = Biquad::bandpass(kRate, 2800.0f, 4.0f);
    Biquad engage = Biquad::bandpass(kRate, 1900.0f, 3.0f);
    Biquad revBody = Biquad::bandpass(kRate, 300.0f, 1.5f);
    Biquad revTop = Biquad::lowpass(kRate, 900.0f);
    float clunkPhase = 0.0f, revPhase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        // The lever's clunk: a low knock whose pitch falls as it dies.
        clunkPhase += (60.0f + 55.0f * std::exp(-t / 0.02f)) / kRate;
        const float clunk = sine(clunkPhase) * std::exp(-t / 0.045f);
        // Gear dogs: a metallic tick, and a second as the new gear engages.
        const float n = rng.bipolar();
        float metal = 1.6f * dogs.process(n * std::exp(-t / 0.006f));
        const float t2 = t - 0.055f;
        metal += 1.0f * engage.process(t2 > 0.0f ? n * std::exp(-t2 / 0.008f) : 0.0f);
        // The revs sag while the clutch slips, then pick up again.
        const float dip = t < 0.06f ? t / 0.06f : std::exp(-(t - 0.06f) / 0.15f);
        const float revHz = 150.0f * (1.0f - 0.28f * dip);
        const float inc = revHz / kRate;
        revPhase += inc;
        if (revPhase >= 1.0f) revPhase -= 1.0f;
        const float rev = revTop.process(revBody.process(saw(revPhase, inc)));
        const float revLevel = (1.0f - std::exp(-t / 0.01f)) * std::exp(-t / 0.16f);
        out[i] = 0.9f * clunk + metal + 1.2f * rev * revLevel;
    }
    return finish("gear_shift", kEffectsSampleRate, out, Ending::OneShot);
}

AudioClipPtr buildHornSound(ClipMake make) {
    // Two diaphragm horns a major third apart, made of whole cycles of the loop so that
    // it repeats without a seam. Their harmonics are shaped by the trumpets' ring.
    constexpr float kLoopSeconds = 0.5f;
    const size_t n = static_cast<size_t>(kLoopSeconds * kRate);
    if (make == ClipMake::LengthOnly) return lengthOnly("horn", kEffectsSampleRate, n);
    const int cycles[2] = {210, 262};  // 420 Hz and 524 Hz
    const float toneGain[2] = {1.0f, 0.85f};
    Rng rng(0x4024);
    std::vector<float> out(n, 0.0f);
    for (int tone = 0; tone < 2; ++tone) {
        for (int h = 1; cycles[tone] * h / kLoopSeconds < 9000.0f; ++h) {
            const float hz = cycles[tone] * h / kLoopSeconds;
            const float ring = 0.35f + 1.2f * std::exp(-std::pow((hz - 2500.0f) / 900.0f, 2.0f)) +
                               0.5f * std::exp(-std::pow((hz - 700.0f) / 300.0f, 2.0f));
            const float amplitude = toneGain[tone] * ring / std::pow(static_cast<float>(h), 0.8f);
            const float offset = rng.uniform();
            const uint64_t step = static_cast<uint64_t>(cycles[tone]) * static_cast<uint64_t>(h);
            for (size_t i = 0; i < n; ++i) {
                // Exact phase: whole cycles per loop, so sample n would equal sample 0.
                const float phase = static_cast<float>((step * i) % n) / static_cast<float>(n);
                out[i] += amplitude * sine(phase + offset);
            }
        }
    }
    // The diaphragm slaps against its stop: a soft clip adds the horn's rasp.
    float peak = 0.0f;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    for (float& x : out) x = std::tanh(1.6f * x / peak);
    return finish("horn", kEffectsSampleRate, out, Ending::Loop);
}

AudioClipPtr buildCrashSound(ClipMake make) {
    if (make == ClipMake::LengthOnly)
        return lengthOnly("crash", kEffectsSampleRate, static_cast<size_t>(1.6f * kRate));
    std::vector<float> out = silence(1.6f);
    Rng rng(0xC4A5);

    // The bike hits, then tumbles.
    const float impacts[][2] = {{0.0f, 1.0f}, {0.38f, 0.55f}, {0.72f, 0.35f}, {1.02f, 0.2f}};
    for (const auto& hit : impacts) addImpact(out, rng, hit[0], hit[1]);

    // Metal scraping along the tarmac, rough and fading.
    {
        Biquad low = Biquad::bandpass(kRate, 2100.0f, 1.8f);
        Biquad high = Biquad::bandpass(kRate, 4600.0f, 2.5f);
        OnePole wobble = OnePole::lowpass(kRate, 35.0f);
        const float from = 0.08f, to = 1.45f;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = timeAt(i);
            if (t < from || t > to) continue;
            const float n = rng.bipolar();
            const float rough = 0.5f + 4.0f * std::fabs(wobble.process(rng.bipolar()));
            const float level = std::min(1.0f, (t - from) / 0.05f) * std::exp(-(t - from) / 0.6f) *
                                std::min(1.0f, (to - t) / 0.2f);
            out[i] += 0.35f * level * rough * (low.process(n) + 0.7f * high.process(n));
        }
    }

    // Glass: many tiny bright pings, thick at first, then a few stragglers.
    for (int k = 0; k < 45; ++k) {
        const float at = 0.03f + 0.9f * std::pow(rng.uniform(), 1.7f);
        const Partial glass[3] = {{1.0f, 1.0f, rng.range(0.01f, 0.04f)},
                                  {rng.range(1.3f, 1.9f), 0.6f, rng.range(0.008f, 0.025f)},
                                  {rng.range(2.1f, 2.9f), 0.3f, rng.range(0.006f, 0.015f)}};
        addStrike(out, at, rng.range(3200.0f, 7000.0f), glass, 3,
                  rng.range(0.04f, 0.16f) * (1.0f - at / 1.2f));
    }

    // Bits of metal bouncing away: inharmonic clanks.
    const Partial metal[4] = {
        {1.0f, 1.0f, 0.18f}, {2.41f, 0.6f, 0.12f}, {3.93f, 0.35f, 0.08f}, {5.87f, 0.2f, 0.05f}};
    for (int k = 0; k < 9; ++k) {
        const float at = 0.15f + 1.0f * rng.uniform();
        addStrike(out, at, rng.range(380.0f, 1100.0f), metal, 4,
                  rng.range(0.08f, 0.22f) * (1.2f - at / 1.4f), rng.range(0.6f, 1.3f));
    }

    // Everything settles by the end.
    const size_t fade = static_cast<size_t>(0.12f * kRate);
    for (size_t j = 0; j < fade; ++j)
        out[out.size() - 1 - j] *= static_cast<float>(j) / static_cast<float>(fade);
    return finish("crash", kEffectsSampleRate, out, Ending::OneShot);
}

AudioClipPtr buildCollisionSound(ClipMake make) {
    if (make == ClipMake::LengthOnly)
        return lengthOnly("collision", kEffectsSampleRate, static_cast<size_t>(0.35f * kRate));
    std::vector<float> out = silence(0.35f);
    Rng rng(0xC011);
    Biquad body = Biquad::lowpass(kRate, 500.0f);
    Biquad knock = Biquad::bandpass(kRate, 950.0f, 3.0f);
    Biquad rattle = Biquad::bandpass(kRate, 2400.0f, 2.0f);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        phase += (45.0f + 75.0f * std::exp(-t / 0.03f)) / kRate;
        const float n = rng.bipolar();
        out[i] = sine(phase) * std::exp(-t / 0.07f) +
                 0.8f * body.process(n) * std::exp(-t / 0.03f) +
                 0.5f * knock.process(n * std::exp(-t / 0.02f)) +
                 0.3f * rattle.process(n * std::exp(-t / 0.01f));
    }
    return finish("collision", kEffectsSampleRate, out, Ending::OneShot);
}

AudioClipPtr buildCountdownWarningSound(ClipMake make) {
    // Beep-beep, then quiet for the rest of the second: it ticks with the countdown.
    if (make == ClipMake::LengthOnly)
        return lengthOnly("countdown_warning", kEffectsSampleRate,
                          static_cast<size_t>(1.0f * kRate));
    std::vector<float> out = silence(1.0f);
    const float starts[2] = {0.0f, 0.15f};
    const float length = 0.09f, hz = 1174.66f;  // D6: cuts through engine and music
    for (float start : starts) {
        const size_t first = static_cast<size_t>(start * kRate);
        const size_t count = static_cast<size_t>(length * kRate);
        for (size_t j = 0; j < count; ++j) {
            const float t = timeAt(j);
            const float attack = std::min(1.0f, t / 0.002f);
            const float release = std::min(1.0f, (length - t) / 0.015f);
            const float env = attack * (0.5f - 0.5f * std::cos(kPi * release));
            const float phase = hz * t;
            out[first + j] +=
                env * (sine(phase) + 0.3f * sine(2.0f * phase) + 0.15f * sine(3.0f * phase));
        }
    }
    return finish("countdown_warning", kEffectsSampleRate, out, Ending::Loop);
}

AudioClipPtr buildAwardSound(ClipMake make) {
    // Written an octave-ish low: the game plays it at pitch 1.7, which makes the chime
    // ring at about 1.1 and 1.7 kHz and the whoosh rise to 6 kHz in 0.4 s.
    if (make == ClipMake::LengthOnly)
        return lengthOnly("award", kEffectsSampleRate, static_cast<size_t>(0.7f * kRate));
    std::vector<float> out = silence(0.7f);
    Rng rng(0xA3A2);
    Svf sweep;
    float g = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        if (i % 16 == 0) g = svfG(kRate, 400.0f * std::pow(8.75f, std::min(t / 0.35f, 1.0f)));
        sweep.process(rng.bipolar(), g, 0.6f);
        const float level = t < 0.12f ? (t / 0.12f) * (t / 0.12f) : std::exp(-(t - 0.12f) / 0.1f);
        out[i] = 0.6f * level * sweep.bp;
    }
    const Partial bell[5] = {{1.0f, 1.0f, 0.35f},
                             {2.0f, 0.45f, 0.2f},
                             {3.0f, 0.22f, 0.14f},
                             {4.16f, 0.12f, 0.08f},
                             {5.4f, 0.06f, 0.05f}};
    addStrike(out, 0.06f, midiToHz(76.0f), bell, 5, 0.5f);  // E5
    addStrike(out, 0.14f, midiToHz(83.0f), bell, 5, 0.5f);  // B5
    return finish("award", kEffectsSampleRate, out, Ending::OneShot);
}

AudioClipPtr buildClickSound(ClipMake make) {
    if (make == ClipMake::LengthOnly)
        return lengthOnly("click", kEffectsSampleRate, static_cast<size_t>(0.05f * kRate));
    std::vector<float> out = silence(0.05f);
    Rng rng(0xC1C);
    Biquad snap = Biquad::highpass(kRate, 1500.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        out[i] = 0.6f * snap.process(rng.bipolar() * std::exp(-t / 0.0015f)) +
                 0.5f * sine(1900.0f * t) * std::exp(-t / 0.006f) +
                 0.4f * sine(520.0f * t) * std::exp(-t / 0.004f);
    }
    return finish("click", kEffectsSampleRate, out, Ending::OneShot);
}

}  // namespace ot::content
