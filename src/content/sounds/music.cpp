#include "content/sounds/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/sounds/synth.h"
#include "platform/base/platform_caps.h"

// How a piece is made: a song is one or more movements played in turn, each a style (key,
// tempo, groove) and a list of sections; a section is a run of bars with one chord a bar and a
// set of parts playing. The composer turns that into notes (drum hits, bass line, chords,
// arpeggio and a melody grown from a short motif that comes back over the changing chords),
// and the mixer plays the notes with a handful of small synth instruments into a few buses
// that are mixed with a pumping duck (race), an echo on the lead and a small room (menu).
//
// A song is not held whole: it is made a section (a chapter) at a time, just ahead of where it
// plays, on a thread of its own, and only a few chapters are kept. Each chapter is mixed from
// a couple of seconds before its start, so it joins the one before it as if the whole song had
// been mixed in one go; identical notes are rendered once per chapter and reused.

namespace ot::content {

using namespace synth;

namespace {

// The rate as a float, so that times in seconds turn into sample counts, and frequencies into
// phase steps, without casts.
constexpr float kMusicRate = static_cast<float>(kMusicSampleRate);

// The numeric values matter: they seed the noise in renderNote and fill the top byte of render's
// cache key, so reordering the list changes how the noisy voices sound. A new pitched voice needs
// its own case in busOf, or it counts as a drum.
enum class Instrument {
    Kick,
    Snare,
    Clap,
    Rim,
    HatClosed,
    HatOpen,
    Shaker,
    Cymbal,
    BassRound,
    BassSaw,
    Keys,
    Pad,
    Pluck,
    LeadSoft,
    LeadBright,
};

// Plain enum so the values index render's array of buses; kBusCount sizes that array and has to
// stay last.
enum Bus { kDrums, kPumped, kKeys, kLead, kBusCount };

// Unlisted instruments fall through to the drum bus, and isDrum relies on that to tell drums from
// pitched voices.
Bus busOf(Instrument i) {
    switch (i) {
    case Instrument::BassRound:
    case Instrument::BassSaw:
    case Instrument::Pad:
    case Instrument::Pluck:
        return kPumped;
    case Instrument::Keys:
        return kKeys;
    case Instrument::LeadSoft:
    case Instrument::LeadBright:
        return kLead;
    default:
        return kDrums;
    }
}

// Drum hits carry length 0 and midi 0: a drum's duration comes from tailOf, and the pitch merely
// goes into its noise seed and cache key.
struct Note {
    double start;   // seconds
    double length;  // seconds the key is held
    int midi;
    float velocity;  // gain, 0..1
    Instrument instrument;
};

// ---------------------------------------------------------------- instruments

// Attack / release shaping shared by the pitched voices.
float gate(float t, float held, float attack, float release) {
    // A zero attack opens at once instead of dividing by zero.
    const float a = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
    // The release is a straight line reaching zero at held + release: with held 0.5 and release
    // 0.1, t = 0.55 gives 0.5. The two ramps multiply, so a note let go during its attack starts
    // to fall from wherever it had got to.
    const float r = t <= held ? 1.0f : std::max(0.0f, 1.0f - (t - held) / release);
    return a * r;
}

// Seconds rendered after the key is let go, or a drum's whole length. For a pitched voice this
// must be no shorter than the release it passes to gate, or the note is cut off while still
// sounding.
float tailOf(Instrument i) {
    switch (i) {
    case Instrument::Kick:
        return 0.45f;
    case Instrument::Snare:
        return 0.3f;
    case Instrument::Clap:
        return 0.3f;
    case Instrument::Rim:
        return 0.08f;
    case Instrument::HatClosed:
        return 0.08f;
    case Instrument::HatOpen:
        return 0.4f;
    case Instrument::Shaker:
        return 0.1f;
    case Instrument::Cymbal:
        return 2.2f;
    case Instrument::Keys:
        return 0.35f;
    case Instrument::Pad:
        return 0.5f;
    case Instrument::Pluck:
        return 0.35f;
    case Instrument::LeadSoft:
        return 0.2f;
    // Both basses and the bright lead land here. The lead's release is exactly 0.08 s, so this
    // value cannot shrink without clipping its end.
    default:
        return 0.08f;
    }
}

bool isDrum(Instrument i) {
    return busOf(i) == kDrums;
}

// One note at velocity 1, including its tail.
std::vector<float> renderNote(Instrument instrument, int midi, float held) {
    // Drums ignore `held`, so one rendering serves a drum's hits wherever they fall.
    const float tail = tailOf(instrument);
    const float total = isDrum(instrument) ? tail : held + tail;
    // The extra sample makes up for the truncation and keeps the buffer from being empty.
    std::vector<float> out(static_cast<size_t>(total * kMusicRate) + 1, 0.0f);
    const float hz = midiToHz(static_cast<float>(midi));
    const float inc = hz / kMusicRate;
    // Seeding by instrument and pitch makes a rendering repeatable whatever was rendered before
    // it, so the order in which render meets the notes has no effect on their sound.
    Rng rng(static_cast<uint64_t>(instrument) * 1000 + static_cast<uint64_t>(midi));

    switch (instrument) {
    case Instrument::Kick: {
        // Phases here count cycles, not radians: a step is frequency over sample rate.
        float phase = 0.0f, env = 1.0f;
        const float fall = decayFactor(kMusicRate, 0.16f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            // The pitch drops from 158 Hz towards 48 Hz; after 30 ms it is at about 88 Hz.
            phase += (48.0f + 110.0f * std::exp(-t / 0.03f)) / kMusicRate;
            const float click = 0.3f * rng.bipolar() * std::exp(-t / 0.002f);
            // The envelope sits inside the tanh, so the loud start is flattened (peaks near 0.9)
            // while the quiet end stays close to a pure sine. The click is added outside, where
            // the tanh cannot squash it.
            out[i] = std::tanh(1.5f * sine(phase) * env) + click;
            env *= fall;
        }
        break;
    }
    case Instrument::Snare:
    case Instrument::Clap: {
        // Both voices share this high-pass with a different corner; the band-pass after it is for
        // the clap alone.
        Biquad hp =
            Biquad::highpass(kMusicRate, instrument == Instrument::Snare ? 1200.0f : 900.0f);
        Biquad bp = Biquad::bandpass(kMusicRate, 1500.0f, 1.2f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            const float n = rng.bipolar();
            if (instrument == Instrument::Snare) {
                out[i] = 0.5f * sine(185.0f * t) * std::exp(-t / 0.05f) +
                         0.3f * sine(330.0f * t) * std::exp(-t / 0.03f) +
                         0.8f * hp.process(n) * std::exp(-t / 0.07f);
            } else {
                // Three hands a hair apart, then the room.
                const float s = std::fmod(t, 0.011f);
                // `s` restarts every 11 ms, giving bursts at 0, 11 and 22 ms; from 33 ms on just
                // the room is left. It sets in with the third burst, so at 25 ms the burst is at
                // 0.37 and the room at 0.44.
                const float burst = t < 0.033f ? std::exp(-s / 0.003f) : 0.0f;
                out[i] = 1.2f * bp.process(hp.process(n)) *
                         (burst + (t >= 0.022f ? 0.6f * std::exp(-t / 0.08f) : 0.0f));
            }
        }
        break;
    }
    case Instrument::Rim: {
        // The narrow band makes the noise ring at a pitch; the sine below adds the woody knock.
        Biquad bp = Biquad::bandpass(kMusicRate, 1700.0f, 6.0f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            out[i] = 1.5f * bp.process(rng.bipolar()) * std::exp(-t / 0.008f) +
                     0.5f * sine(800.0f * t) * std::exp(-t / 0.01f);
        }
        break;
    }
    case Instrument::HatClosed:
    case Instrument::HatOpen:
    case Instrument::Shaker:
    case Instrument::Cymbal: {
        const float cut = instrument == Instrument::Cymbal ? 4000.0f : 6500.0f;
        // Chosen together with tailOf: at the end of its tail each of these voices has died to
        // under six hundredths. A longer decay needs a longer tail there, or the sound stops
        // short.
        const float decay = instrument == Instrument::HatClosed ? 0.018f
                            : instrument == Instrument::HatOpen ? 0.12f
                            : instrument == Instrument::Shaker  ? 0.035f
                                                                : 0.6f;
        Biquad hp = Biquad::highpass(kMusicRate, cut);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            // The shaker swells over 10 ms, which makes it a swish; the other three start at full
            // level.
            const float attack =
                instrument == Instrument::Shaker ? std::min(1.0f, t / 0.01f) : 1.0f;
            out[i] = 0.7f * hp.process(rng.bipolar()) * attack * std::exp(-t / decay);
        }
        break;
    }
    case Instrument::BassRound: {
        // A warm, rounded bass: sine with a little filtered edge.
        float phase = 0.0f;
        Biquad lp = Biquad::lowpass(kMusicRate, 420.0f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            phase += inc;
            if (phase >= 1.0f) phase -= 1.0f;
            // saw is given the phase step as well as the phase, so a voice that bends or detunes
            // its pitch has to pass its own step, as the pad and the lead do.
            const float edge = lp.process(saw(phase, inc));
            // The slow decay runs under the gate, so a long held note sinks gently rather than
            // standing still.
            out[i] = gate(t, held, 0.006f, 0.06f) * std::exp(-t / 1.6f) *
                     (0.8f * sine(phase) + 0.35f * edge);
        }
        break;
    }
    case Instrument::BassSaw: {
        // Plucked filter sweep on a saw, with a sine an octave below for weight.
        float phase = 0.0f, sub = 0.0f;
        Svf filter;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            phase += inc;
            if (phase >= 1.0f) phase -= 1.0f;
            // The sub keeps its own phase. Taking half of the main phase instead would jump by
            // half a cycle each time that one wraps.
            sub += inc * 0.5f;
            if (sub >= 1.0f) sub -= 1.0f;
            // The cutoff moves, so the coefficient is worked out for each sample: 1680 Hz at the
            // start, about 730 Hz after 90 ms, settling towards 180 Hz.
            filter.process(saw(phase, inc),
                           svfG(kMusicRate, 180.0f + 1500.0f * std::exp(-t / 0.09f)), 0.3f);
            out[i] = gate(t, held, 0.003f, 0.03f) * (0.7f * filter.lp + 0.45f * sine(sub));
        }
        break;
    }
    case Instrument::Keys: {
        // Two-operator FM electric piano: the bark of the attack mellows as it rings.
        float carrier = 0.0f, modulator = 0.0f, tine = 0.0f;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            carrier += inc;
            // Carrier and modulator run at the same frequency, so the sidebands fall on harmonics
            // of the note and the tone stays in tune.
            modulator += inc;
            tine += inc * 7.0f;
            const float index = 0.25f + 1.6f * std::exp(-t / 0.25f);
            // The index is in radians while sine takes cycles, hence the division: the opening
            // index of 1.85 swings the carrier's phase by about 0.29 of a cycle.
            const float mod = index * sine(modulator) / kTwoPi;
            out[i] = gate(t, held, 0.003f, 0.3f) * std::exp(-t / 1.4f) *
                     (sine(carrier + mod) + 0.08f * sine(tine) * std::exp(-t / 0.05f));
        }
        break;
    }
    case Instrument::Pad: {
        // Three slightly detuned saws, darkened.
        float phases[3] = {rng.uniform(), rng.uniform(), rng.uniform()};
        // At 220 Hz the outer saws lie near 218.9 and 221.0 Hz and beat against the middle one
        // about once a second.
        const float detune[3] = {0.9948f, 1.0f, 1.0046f};
        Biquad lp = Biquad::lowpass(kMusicRate, 1700.0f, 0.6f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            float s = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const float d = inc * detune[k];
                phases[k] += d;
                if (phases[k] >= 1.0f) phases[k] -= 1.0f;
                s += saw(phases[k], d);
            }
            // The slow attack and release make chords melt together: the 0.45 s release of one
            // bar's pad sounds on under the 0.25 s attack of the next.
            out[i] = gate(t, held, 0.25f, 0.45f) * 0.35f * lp.process(s);
        }
        break;
    }
    case Instrument::Pluck: {
        float phase = 0.0f;
        Svf filter;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            phase += inc;
            if (phase >= 1.0f) phase -= 1.0f;
            const float wave = 0.6f * saw(phase, inc) + 0.4f * square(phase, inc, 0.3f);
            // The brightness falls faster (70 ms) than the level (250 ms), which is what makes the
            // note sound plucked.
            filter.process(wave, svfG(kMusicRate, 400.0f + 3500.0f * std::exp(-t / 0.07f)), 0.5f);
            out[i] = gate(t, held, 0.002f, 0.1f) * std::exp(-t / 0.25f) * filter.lp;
        }
        break;
    }
    case Instrument::LeadSoft:
    case Instrument::LeadBright: {
        const bool bright = instrument == Instrument::LeadBright;
        float phase = 0.0f;
        Svf filter;
        // This cutoff stands still, so one coefficient does for the whole note.
        const float g = svfG(kMusicRate, 2600.0f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kMusicRate;
            // Vibrato creeps in once the note has settled.
            const float onset = bright ? 0.18f : 0.25f;
            // Depth is in semitones and grows from nothing over 0.3 s after the onset, so short
            // notes stay straight.
            const float depth =
                std::clamp((t - onset) / 0.3f, 0.0f, 1.0f) * (bright ? 0.25f : 0.15f);
            // A twelfth of an octave per semitone: the bright lead's full 0.25 semitone moves the
            // pitch by about 1.5 per cent. The bend alters the phase step, not the phase, so the
            // wave has no jumps.
            const float bend = std::exp2(depth * sine((bright ? 5.5f : 5.0f) * t) / 12.0f);
            const float d = inc * bend;
            phase += d;
            if (phase >= 1.0f) phase -= 1.0f;
            float s;
            if (bright) {
                filter.process(0.55f * square(phase, d, 0.3f) + 0.45f * saw(phase, d), g, 0.2f);
                s = 0.8f * filter.lp;
            } else {
                s = sine(phase) + 0.25f * sine(2.0f * phase) + 0.1f * sine(3.0f * phase) +
                    0.02f * rng.bipolar();
            }
            out[i] = gate(t, held, bright ? 0.008f : 0.04f, bright ? 0.08f : 0.15f) * s;
        }
        break;
    }
    }
    return out;
}

// ---------------------------------------------------------------- harmony

struct Chord {
    int root;                  // semitones above the key's tonic
    std::array<int, 4> tones;  // intervals above the root
    // Loops over `tones` must stop here: a triad's fourth slot is a filler 0.
    int count;
    // Takes any non-negative MIDI note, not just 0 to 11, since both sides are reduced to a pitch
    // class. With tonic 57, root 7 and tone 4 the chord note is 68, class 8, so 80 matches.
    bool has(int pitchClass, int tonic) const {
        for (int k = 0; k < count; ++k)
            if ((tonic + root + tones[static_cast<size_t>(k)]) % 12 == pitchClass % 12) return true;
        return false;
    }
};

constexpr Chord triad(int root, bool minor) {
    return {root, {0, minor ? 3 : 4, 7, 0}, 3};
}
// The fifth is fixed at 7 semitones, but the last interval need not be a seventh: 9 gives a sixth
// chord, as the menu's iv uses.
constexpr Chord seventh(int root, int third, int seventhInterval) {
    return {root, {0, third, 7, seventhInterval}, 4};
}

// Moves a note by whole octaves into the twelve semitones from `low` to `low` + 11, keeping its
// pitch class: 33 with low 38 becomes 45.
int wrapInto(int midi, int low) {
    while (midi < low) midi += 12;
    while (midi >= low + 12) midi -= 12;
    return midi;
}

// The scale for a bar: the key's scale, with notes bent to fit the chord (the raised
// seventh over the major dominant of a minor key).
std::vector<int> scaleFor(const std::vector<int>& keyScale, const Chord& chord) {
    std::vector<int> scale = keyScale;
    for (int k = 0; k < chord.count; ++k) {
        const int pc = (chord.root + chord.tones[static_cast<size_t>(k)]) % 12;
        // Notes already in the key need nothing, so a chord wholly inside the key leaves the scale
        // unchanged.
        if (std::find(scale.begin(), scale.end(), pc) != scale.end()) continue;
        for (int& s : scale)
            if ((s + 1) % 12 == pc || (pc + 1) % 12 == s) {
                s = pc;
                break;
            }
    }
    std::sort(scale.begin(), scale.end());
    return scale;
}

bool inScale(const std::vector<int>& scale, int midi, int tonic) {
    // The remainder of a negative number is negative in C++, so 12 is added before the second one:
    // note 48 under tonic 50 gives -2, then 10.
    const int pc = ((midi - tonic) % 12 + 12) % 12;
    return std::find(scale.begin(), scale.end(), pc) != scale.end();
}

// Walks by semitones and counts the scale notes met. From 74 in D major two steps up pass 75,
// count 76, pass 77 and land on 78. Zero steps return the note as it is, and a start outside the
// scale is fine. The scale must not be empty, or the inner loop would not end.
int stepScale(const std::vector<int>& scale, int midi, int steps, int tonic) {
    const int dir = steps > 0 ? 1 : -1;
    for (int s = 0; s != steps; s += dir) {
        do midi += dir;
        while (!inScale(scale, midi, tonic));
    }
    return midi;
}

int nearestChordTone(const Chord& chord, int tonic, int midi) {
    // Ties go down: a melody tends to settle rather than climb.
    for (int d = 0; d < 12; ++d) {
        // Distance 0 comes first, so a chord note is returned unchanged. Over a D major seventh,
        // 76 has chord notes two semitones away on both sides, 74 and 78, and goes to 74.
        if (chord.has(midi - d, tonic)) return midi - d;
        if (chord.has(midi + d, tonic)) return midi + d;
    }
    // Reached only by a chord without notes; any other has one within the octave searched.
    return midi;
}

// ---------------------------------------------------------------- composition

struct Part {
    bool drums = false, drumsLight = false, bass = false, chords = false, arp = false, lead = false,
         roll = false, cymbal = true;
    bool finale = false;  // the closing hit: one chord rung out over the kit's last crash
    int motif = 0;        // which melody: 0 verse, 1 chorus
};

// One chord is one bar, so the number of chords is the section's length.
struct Section {
    std::vector<Chord> bars;
    Part part;
};

struct Style {
    bool race;
    double bpm;
    int tonic;               // MIDI note of the key's tonic, octave 3
    std::vector<int> scale;  // pitch classes above the tonic
    int leadLow, leadHigh;
    uint64_t seed;
    float level;  // gain into the final soft clip: sets how loud the piece sits (about -12 dB RMS)
    // The race's grooves, so that its movements do not all ride the same beat: the drums
    // (0 four on the floor, 1 the same with open hats on the off-beats, 2 a broken beat), the
    // bass line (0 octave bounce, 1 off-beat roll, 2 syncopated) and the arpeggio's order.
    int groove = 0, bassLine = 0, arpOrder = 0;
};

// A step grid of sixteenth notes; swing pushes every other sixteenth late.
struct Grid {
    double bpm;
    double swing;  // fraction of a sixteenth
    double sixteenth() const { return 60.0 / bpm / 4.0; }
    // `step` may be fractional; its whole part decides whether it is swung. At 90 bpm a sixteenth
    // is 0.167 s and a swing of 0.28 delays odd ones by 0.047 s, so bar 1, step 3 falls at 3.213 s
    // rather than 3.167 s.
    double at(int bar, double step) const {
        const double s = sixteenth();
        const int whole = static_cast<int>(step);
        const double late = (whole % 2 == 1) ? swing * s : 0.0;
        return (bar * 16 + step) * s + late;
    }
};

// A short rhythm: onsets and lengths in sixteenths within one bar.
struct Rhythm {
    // Each pair is {onset, length}.
    std::vector<std::array<int, 2>> hits;
};

struct Motif {
    Rhythm bars[2];
    // Covers the two bars in one run, one entry per hit, so the second bar carries on where the
    // first leaves off.
    std::vector<int> steps;  // scale steps from one note to the next
};

Motif makeMotif(Rng& rng, bool race) {
    static const Rhythm kCalm[] = {
        {{{0, 4}, {4, 2}, {6, 2}, {8, 6}}},  {{{0, 6}, {6, 2}, {8, 4}, {12, 4}}},
        {{{2, 2}, {4, 4}, {8, 2}, {10, 6}}}, {{{0, 3}, {3, 3}, {6, 2}, {8, 8}}},
        {{{0, 8}, {10, 2}, {12, 4}}},
    };
    static const Rhythm kDrive[] = {
        {{{0, 2}, {2, 2}, {4, 2}, {6, 3}, {10, 2}, {12, 4}}},
        {{{0, 3}, {3, 3}, {6, 2}, {8, 2}, {10, 2}, {12, 4}}},
        {{{0, 2}, {3, 1}, {4, 4}, {8, 2}, {10, 2}, {12, 2}, {14, 2}}},
        {{{2, 2}, {4, 2}, {6, 2}, {8, 4}, {12, 2}, {14, 2}}},
        {{{0, 6}, {6, 2}, {8, 2}, {10, 6}}},
    };
    const Rhythm* bank = race ? kDrive : kCalm;
    // The number of rhythms in each bank. It bounds the draws below, so the two banks must keep
    // the same count or this has to follow the one chosen.
    const int size = 5;
    Motif m;
    m.bars[0] = bank[rng.range(0, size)];
    m.bars[1] = bank[rng.range(0, size)];
    const size_t notes = m.bars[0].hits.size() + m.bars[1].hits.size();
    int last = 0;
    for (size_t k = 0; k < notes; ++k) {
        // Mostly steps, sometimes a skip, now and then a leap, and back after a leap.
        int step;
        // After a jump of three steps or more the next move is a single step the other way, made
        // without drawing a number.
        if (std::abs(last) >= 3) {
            step = last > 0 ? -1 : 1;
        } else {
            const float r = rng.uniform();
            const int size2 = r < 0.55f ? 1 : r < 0.85f ? 2 : r < 0.95f ? 3 : 4;
            // The direction is drawn even when the next line turns the move into a repeated note.
            // Draws below 0.12 repeat, so 0.05 first picks size 1 and then becomes 0; single steps
            // keep the stretch from 0.12 to 0.55.
            step = rng.chance(0.5f) ? size2 : -size2;
            if (r < 0.12f) step = 0;
        }
        m.steps.push_back(step);
        last = step;
    }
    return m;
}

class Composer {
  public:
    explicit Composer(const Style& style)
        : style_(style), grid_{style.bpm, style.race ? 0.0 : 0.28}, rng_(style.seed) {
        // The motifs take the first draws from the seed, before any note is written; both are made
        // even if a piece uses one.
        motifs_[0] = makeMotif(rng_, style.race);
        motifs_[1] = makeMotif(rng_, style.race);
    }

    // Every note of the sections, in time order of their bars; sectionStarts() then holds when
    // each section begins, in seconds.
    std::vector<Note> compose(const std::vector<Section>& sections) {
        int bar = 0;
        for (const Section& section : sections) {
            sectionStarts_.push_back(grid_.at(bar, 0));
            leadPitch_ = (style_.leadLow + style_.leadHigh) / 2;
            if (section.part.finale) {
                // Its ring is the song's end: it adds no bars (see kRingSeconds).
                finale(bar, section.bars.front());
                continue;
            }
            for (size_t b = 0; b < section.bars.size(); ++b) {
                const Chord& chord = section.bars[b];
                const Chord& next = b + 1 < section.bars.size() ? section.bars[b + 1] : chord;
                const bool phraseEnd = b % 4 == 3;
                const bool sectionStart = b == 0;
                const bool sectionEnd = b + 1 == section.bars.size();
                if (section.part.drums || section.part.drumsLight)
                    drums(bar, section.part, sectionStart, sectionEnd, b);
                if (section.part.roll)
                    roll(bar, static_cast<int>(b), static_cast<int>(section.bars.size()));
                if (section.part.bass) bass(bar, chord, next);
                if (section.part.chords) chords(bar, chord);
                if (section.part.arp) arp(bar, chord);
                if (section.part.lead)
                    lead(bar, chord, section.part.motif, static_cast<int>(b), phraseEnd);
                ++bar;
            }
        }
        totalBars_ = bar;
        return notes_;
    }

    double length() const { return grid_.at(totalBars_, 0); }  // seconds, to the last bar's end
    double beat() const { return 60.0 / style_.bpm; }
    const std::vector<double>& sectionStarts() const { return sectionStarts_; }

  private:
    void add(int bar, double step, double lengthSteps, int midi, float velocity, Instrument i) {
        // Human hands: a touch of timing and level spread (deterministic).
        const double jitter = style_.race ? 0.0 : rng_.range(-0.004f, 0.004f);
        // Jitter of up to 4 ms could put the very first notes before zero, and render turns the
        // start into an unsigned sample index. The clamp prevents that.
        const double start = std::max(0.0, grid_.at(bar, step) + jitter);
        // The held length is counted in plain sixteenths, without swing; the level loses up to a
        // tenth at random, in the race as well.
        notes_.push_back(Note{start, lengthSteps * grid_.sixteenth(), midi,
                              velocity * rng_.range(0.9f, 1.0f), i});
    }

    void drums(int bar, const Part& part, bool sectionStart, bool sectionEnd, size_t b) {
        if (style_.race) {
            if (sectionStart && part.cymbal && !part.drumsLight)
                add(bar, 0, 0, 0, 0.55f, Instrument::Cymbal);
            if (!part.drumsLight && style_.groove == 2) {
                // Broken: the kick skips about the bar, the snare keeps two and four.
                const int kicks[2][4] = {{0, 6, 10, 14}, {0, 3, 8, 11}};
                for (int s : kicks[b % 2])
                    add(bar, s, 0, 0, s == 0 ? 1.0f : 0.85f, Instrument::Kick);
            } else if (!part.drumsLight) {
                for (int s = 0; s < 16; s += 4) add(bar, s, 0, 0, 1.0f, Instrument::Kick);
            }
            if (!part.drumsLight && style_.groove == 1)
                for (int s = 2; s < 16; s += 4) add(bar, s, 0, 0, 0.3f, Instrument::HatOpen);
            if (!part.drumsLight) {
                add(bar, 4, 0, 0, 0.8f, Instrument::Snare);
                add(bar, 12, 0, 0, 0.8f, Instrument::Snare);
                add(bar, 4, 0, 0, 0.5f, Instrument::Clap);
                add(bar, 12, 0, 0, 0.5f, Instrument::Clap);
            }
            for (int s = 0; s < 16; ++s) {
                if (s % 4 == 2)
                    add(bar, s, 0, 0, 0.55f,
                        s == 14 && b % 2 == 1 ? Instrument::HatOpen : Instrument::HatClosed);
                else if (s % 2 == 1)
                    add(bar, s, 0, 0, 0.22f, Instrument::HatClosed);
            }
            if (sectionEnd && !part.drumsLight)
                for (int s = 13; s < 16; ++s)
                    add(bar, s, 0, 0, 0.5f + 0.1f * (s - 13), Instrument::Snare);
        } else {
            if (!part.drumsLight) {
                add(bar, 0, 0, 0, 0.85f, Instrument::Kick);
                add(bar, 7, 0, 0, 0.55f, Instrument::Kick);
                add(bar, 10, 0, 0, 0.7f, Instrument::Kick);
                add(bar, 4, 0, 0, 0.6f, Instrument::Rim);
                add(bar, 12, 0, 0, 0.6f, Instrument::Rim);
                if (sectionEnd) add(bar, 14, 0, 0, 0.35f, Instrument::Rim);
            }
            for (int s = 0; s < 16; s += 2)
                add(bar, s, 0, 0, s % 4 == 0 ? 0.4f : 0.28f, Instrument::HatClosed);
            for (int s = 1; s < 16; s += 2) add(bar, s, 0, 0, 0.22f, Instrument::Shaker);
        }
    }

    void roll(int bar, int b, int bars) {
        // The build: eighths, then sixteenths, louder towards the drop.
        const int every = b * 2 < bars ? 2 : 1;
        // In a four-bar build, bars 0 and 1 have eight hits each and bars 2 and 3 sixteen.
        for (int s = 0; s < 16; s += every) {
            // Position within the whole build, from 0 to just under 1: in four bars the last hit
            // is at 63/64, a velocity of about 0.84.
            const float rise = (static_cast<float>(b * 16 + s) / (bars * 16.0f));
            add(bar, s, 0, 0, 0.25f + 0.6f * rise, Instrument::Snare);
        }
        if (b == 0) add(bar, 0, 0, 0, 0.4f, Instrument::Cymbal);
    }

    int bassRoot(const Chord& c) const {
        // The root stays within one octave, 33 to 44 in the race and 38 to 49 in the menu,
        // whatever the chord. The menu's V starts at 50 + 7 - 24 = 33 and is lifted to 45.
        return wrapInto(style_.tonic + c.root - 24, style_.race ? 33 : 38);
    }

    void bass(int bar, const Chord& chord, const Chord& next) {
        const int root = bassRoot(chord);
        if (style_.race && style_.bassLine == 1) {
            // Rolling off the beat: the kick keeps the downbeats to itself.
            const int steps[8] = {2, 3, 6, 7, 10, 11, 14, 15};
            const int above[8] = {0, 12, 0, 12, 0, 12, 0, 7};
            for (int e = 0; e < 8; ++e)
                add(bar, steps[e], 0.9, root + above[e], e % 2 ? 0.7f : 0.9f, Instrument::BassSaw);
        } else if (style_.race && style_.bassLine == 2) {
            // Syncopated, with a walk up to the next chord in the last beat.
            const int target = bassRoot(next);
            const double steps[6] = {0, 3, 6, 8, 11, 14};
            const int notes[6] = {root, root, root + 7, root, root + 12, target + 2};
            for (int e = 0; e < 6; ++e)
                add(bar, steps[e], e == 2 ? 1.6 : 2.6, notes[e], 0.9f, Instrument::BassSaw);
        } else if (style_.race) {
            // Driving eighths, bouncing on the octave, a fifth to lead into the next bar.
            const int pattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
            for (int e = 0; e < 8; ++e)
                add(bar, e * 2, 1.6, root + pattern[e], 0.9f, Instrument::BassSaw);
        } else {
            add(bar, 0, 5.5, root, 0.9f, Instrument::BassRound);
            add(bar, 6, 1.8, root + 7, 0.7f, Instrument::BassRound);
            add(bar, 8, 3.8, root + 12, 0.75f, Instrument::BassRound);
            // Walk into the next chord from a step below or above.
            const int target = bassRoot(next);
            const int approach = rng_.chance(0.5f) ? target - 2 : target + 1;
            add(bar, 14, 1.8, approach, 0.65f, Instrument::BassRound);
        }
    }

    // Wraps each chord note on its own, so chords come out as inversions in the same octave and
    // move little from one to the next. From 57 up, the race's i is 57, 60, 64 and its VI is 57,
    // 60, 65: one voice moves by a semitone.
    std::vector<int> voicing(const Chord& chord, int low) const {
        std::vector<int> v;
        for (int k = 0; k < chord.count; ++k)
            v.push_back(
                wrapInto(style_.tonic + chord.root + chord.tones[static_cast<size_t>(k)], low));
        // arp counts on this order: it takes the front as the lowest note and climbs from there.
        std::sort(v.begin(), v.end());
        return v;
    }

    void chords(int bar, const Chord& chord) {
        if (style_.race) {
            for (int m : voicing(chord, 57)) add(bar, 0, 15.5, m, 0.5f, Instrument::Pad);
        } else {
            // Laid-back comping: on the one, then a push on the and-of-two.
            for (int m : voicing(chord, 54)) {
                // Let go half a sixteenth before the second stroke, so the two do not overlap
                // while held.
                add(bar, 0, 5.5, m, 0.42f, Instrument::Keys);
                add(bar, 6, 9.5, m, 0.34f, Instrument::Keys);
            }
        }
    }

    void arp(int bar, const Chord& chord) {
        std::vector<int> v = voicing(chord, 64);
        v.push_back(v.front() + 12);
        static const int kOrders[3][8] = {
            {0, 1, 2, 3, 2, 1, 0, 2}, {0, 2, 1, 3, 0, 2, 1, 3}, {3, 2, 1, 0, 2, 1, 3, 1}};
        const int* order = kOrders[std::clamp(style_.arpOrder, 0, 2)];
        for (int s = 0; s < 16; ++s) {
            const int m = v[static_cast<size_t>(order[s % 8]) % v.size()];
            add(bar, s, 0.9, m, s % 4 == 0 ? 0.5f : 0.32f, Instrument::Pluck);
        }
    }

    // Writes one bar of melody, moving on from leadPitch_. Bars are paired: even ones play the
    // motif's first half and odd ones its second, except that every fourth bar is a single held
    // note.
    void lead(int bar, const Chord& chord, int which, int barInSection, bool phraseEnd) {
        const Motif& motif = motifs_[which];
        const std::vector<int> scale = scaleFor(style_.scale, chord);
        const Instrument voice = style_.race ? Instrument::LeadBright : Instrument::LeadSoft;
        const float level = style_.race ? 0.55f : 0.5f;
        const int half = barInSection % 2;
        if (phraseEnd && half == 1) {
            // Close the phrase: settle on the root or third and hold it.
            const int third = chord.tones[1];
            // The loop then looks outwards for the nearest root or third, downwards first. Over
            // the race's V (classes 4 and 8) a melody at 78 finds both 76 and 80 two away and
            // takes 76. Six semitones either way cover the octave, so the root is always within
            // reach.
            int target = nearestChordTone(chord, style_.tonic, leadPitch_);
            const int pcRoot = (style_.tonic + chord.root) % 12;
            const int pcThird = (style_.tonic + chord.root + third) % 12;
            for (int d = 0; d < 7; ++d) {
                if ((leadPitch_ - d) % 12 == pcRoot || (leadPitch_ - d) % 12 == pcThird) {
                    target = leadPitch_ - d;
                    break;
                }
                if ((leadPitch_ + d) % 12 == pcRoot || (leadPitch_ + d) % 12 == pcThird) {
                    target = leadPitch_ + d;
                    break;
                }
            }
            leadPitch_ = std::clamp(target, style_.leadLow, style_.leadHigh);
            // Ten of the sixteen steps: the rest of the bar is a breath before the next phrase.
            add(bar, 0, 10, leadPitch_, level, voice);
            return;
        }
        // Counts on through the odd bar, so that bar picks up the steps after those the first
        // used.
        if (half == 0) noteIndex_ = 0;
        // A repeat of the motif is not quite the same: a few steps are redrawn.
        for (const auto& hit : motif.bars[half].hits) {
            int step = motif.steps[noteIndex_ % motif.steps.size()];
            // Changes this one playing; the stored motif stays as it was, so variations do not
            // pile up.
            if (rng_.chance(0.15f)) step = rng_.range(-2, 3);
            ++noteIndex_;
            int pitch = step == 0 ? leadPitch_ : stepScale(scale, leadPitch_, step, style_.tonic);
            // The hits on beats one and three are pulled to a chord note, which ties the tune to
            // the harmony; the others may pass between.
            if (hit[0] % 8 == 0) pitch = nearestChordTone(chord, style_.tonic, pitch);
            // A repeated pitch or the section's starting pitch can lie outside this bar's scale.
            // In the menu the start, 77, is not in D major and would move up to 78.
            if (!inScale(scale, pitch, style_.tonic) && !chord.has(pitch, style_.tonic))
                pitch = stepScale(scale, pitch, 1, style_.tonic);
            // Turn back at the edges of the range.
            if (pitch > style_.leadHigh)
                pitch = stepScale(scale, style_.leadHigh, -2, style_.tonic);
            // The melody turns back from the edge rather than sticking to it: in D major a note
            // below 69 becomes 73, two scale steps above the limit.
            if (pitch < style_.leadLow) pitch = stepScale(scale, style_.leadLow, 2, style_.tonic);
            leadPitch_ = pitch;
            // The 0.3 of a sixteenth taken off separates the notes; the shortest hit lasts one
            // step, so the length stays positive.
            add(bar, hit[0], hit[1] - 0.3, pitch, level, voice);
        }
    }

    // The last hit: a crash, the kick, the chord and its root held, left to ring out.
    void finale(int bar, const Chord& chord) {
        add(bar, 0, 0, 0, 1.0f, Instrument::Kick);
        if (style_.race) {
            add(bar, 0, 0, 0, 0.7f, Instrument::Cymbal);
            for (int m : voicing(chord, 57)) add(bar, 0, 12, m, 0.55f, Instrument::Pad);
            add(bar, 0, 6, bassRoot(chord), 0.9f, Instrument::BassSaw);
        } else {
            for (int m : voicing(chord, 54)) add(bar, 0, 12, m, 0.45f, Instrument::Keys);
            add(bar, 0, 10, bassRoot(chord), 0.9f, Instrument::BassRound);
        }
    }

    Style style_;
    Grid grid_;
    Rng rng_;
    Motif motifs_[2];
    std::vector<Note> notes_;
    std::vector<double> sectionStarts_;
    int leadPitch_ = 72;
    size_t noteIndex_ = 0;
    int totalBars_ = 0;
};

// ---------------------------------------------------------------- the score

// A movement: one style and its sections. A song plays its movements one after another.
struct Movement {
    Style style;
    std::vector<Section> sections;
};

// Everything needed to make any stretch of a song: its notes in time order, the chapters it
// is made in (its sections: a chapter is one movement's, so it mixes in one way) and each
// movement's mix.
struct Score {
    struct Mix {
        bool race;
        double beat;  // seconds
        float level;
    };
    struct Chapter {
        size_t first, end;  // samples
        int movement;
    };
    std::string name;
    std::vector<Note> notes;
    std::vector<Mix> mixes;
    std::vector<Chapter> chapters;
    size_t length = 0;  // samples
};

// After the last bar a song rings on for this long (the closing hit's chord and crash), fading
// out over its last second.
constexpr double kRingSeconds = 2.2;
constexpr double kFadeOutSeconds = 1.0;
// The longest a note sounds (held and tail) after it starts.
constexpr double kLongestNoteSeconds = 4.5;
// A chapter is mixed from this far ahead of its start, so the echo, the room and the filters
// are in the state they would be in had the song been playing all along: the chapters join.
constexpr double kWarmupSeconds = 2.0;

size_t toSamples(double seconds) {
    return static_cast<size_t>(std::max(0.0, seconds) * kMusicRate);
}

Score compose(const char* name, const std::vector<Movement>& movements) {
    Score score;
    score.name = name;
    double at = 0;
    for (size_t m = 0; m < movements.size(); ++m) {
        const Style& style = movements[m].style;
        Composer composer(style);
        for (Note note : composer.compose(movements[m].sections)) {
            note.start += at;
            score.notes.push_back(note);
        }
        score.mixes.push_back({style.race, composer.beat(), style.level});
        for (double start : composer.sectionStarts())
            score.chapters.push_back({toSamples(at + start), 0, static_cast<int>(m)});
        at += composer.length();
    }
    score.length = toSamples(at + kRingSeconds);
    for (size_t k = 0; k < score.chapters.size(); ++k)
        score.chapters[k].end =
            k + 1 < score.chapters.size() ? score.chapters[k + 1].first : score.length;
    std::stable_sort(score.notes.begin(), score.notes.end(),
                     [](const Note& a, const Note& b) { return a.start < b.start; });
    return score;
}

// ---------------------------------------------------------------- mixing

// A small room: four damped combs into two all-passes.
class Room {
  public:
    Room() {
        // Delay lengths in samples, all primes, so the echoes seldom coincide and no single pitch
        // stands out.
        const int combs[4] = {557, 593, 641, 677};
        const int passes[2] = {277, 211};
        for (int k = 0; k < 4; ++k) comb_[k].assign(static_cast<size_t>(combs[k]), 0.0f);
        for (int k = 0; k < 2; ++k) pass_[k].assign(static_cast<size_t>(passes[k]), 0.0f);
    }
    // Takes one sample and returns the echoes alone, without the input itself, so the caller mixes
    // in the dry sound. The delay lines carry over between calls: samples must come in order, once
    // each.
    float process(float x) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            std::vector<float>& line = comb_[k];
            size_t& i = combAt_[k];
            const float y = line[i];
            // A low-pass inside the loop: high notes lose more on each round, as they do in a
            // furnished room.
            damp_[k] += 0.4f * (y - damp_[k]);
            // The feedback must stay below 1 for the room to die away.
            line[i] = x + 0.78f * damp_[k];
            if (++i == line.size()) i = 0;
            sum += y;
        }
        float y = 0.25f * sum;
        for (int k = 0; k < 2; ++k) {
            std::vector<float>& line = pass_[k];
            size_t& i = passAt_[k];
            const float delayed = line[i];
            // The all-pass leaves the balance of frequencies alone and spreads each echo into
            // several.
            const float in = y + 0.5f * delayed;
            line[i] = in;
            if (++i == line.size()) i = 0;
            y = delayed - 0.5f * in;
        }
        return y;
    }

  private:
    std::vector<float> comb_[4], pass_[2];
    size_t combAt_[4] = {}, passAt_[2] = {};
    float damp_[4] = {};
};

// tanh's shape at a fraction of its cost (a Pade form, exact at 0 and flat from 3 on).
float softClip(float x) {
    // The clamp is needed because the formula reaches 1 at exactly 3 and climbs on after that, to
    // about 1.08 at 6.
    x = std::clamp(x, -3.0f, 3.0f);
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// The soft clip tops out at 1; this puts that ceiling at -0.9 dBFS, room for the resampler.
constexpr float kFullScale = 0.9f * 32767.0f;

// Mixes one chapter, a block at a time: the race ducks bass and pads under every kick; the
// lead gets an echo a dotted eighth behind; the menu sits its keys and lead in a small room.
// Then the soft clip, a 20 Hz high-pass, the song's fade in and out, and 16 bits.
class ChapterMixer {
  public:
    ChapterMixer(const Score& score, size_t chapter) : score_(score) {
        const Score::Chapter& c = score.chapters[chapter];
        const Score::Mix& mix = score.mixes[static_cast<size_t>(c.movement)];
        race_ = mix.race;
        level_ = mix.level;
        at_ = c.first - std::min(c.first, toSamples(kWarmupSeconds));
        echoLine_.assign(std::max<size_t>(1, toSamples(mix.beat * 0.75)), 0.0f);
        for (auto& b : bus_) b.resize(PackedPcm::kBlock);

        // The notes sounding in the chapter or its warm-up, each rendered once per
        // instrument, pitch and length.
        const double from = static_cast<double>(at_) / kMusicRate - kLongestNoteSeconds;
        auto it = std::lower_bound(score.notes.begin(), score.notes.end(), from,
                                   [](const Note& n, double t) { return n.start < t; });
        for (; it != score.notes.end() && toSamples(it->start) < c.end; ++it) {
            const Note& note = *it;
            const size_t held = isDrum(note.instrument)
                                    ? 0
                                    : static_cast<size_t>(std::lround(note.length * kMusicRate));
            const uint64_t key = (static_cast<uint64_t>(note.instrument) << 56) ^
                                 (static_cast<uint64_t>(note.midi & 0xff) << 48) ^ held;
            auto sound = cache_.find(key);
            if (sound == cache_.end())
                sound = cache_
                            .emplace(key, renderNote(note.instrument, note.midi,
                                                     static_cast<float>(held) / kMusicRate))
                            .first;
            const size_t first = toSamples(note.start);
            const size_t count =
                std::min(sound->second.size(), score.length > first ? score.length - first : 0);
            if (first + count <= at_) continue;
            placed_.push_back({&sound->second, first, count, note.velocity, busOf(note.instrument),
                               note.instrument == Instrument::Kick});
        }
        // Settle the echo, the room and the filters on what came before the chapter.
        std::vector<int16_t> warm(PackedPcm::kBlock);
        while (at_ < c.first) make(std::min(warm.size(), c.first - at_), warm.data());
    }

    // The next `count` samples (at most a block).
    void make(size_t count, int16_t* out) {
        const size_t b0 = at_, b1 = at_ + count;
        for (auto& b : bus_) std::fill(b.begin(), b.begin() + static_cast<long>(count), 0.0f);
        while (next_ < placed_.size() && placed_[next_].first < b1) sounding_.push_back(next_++);
        for (const size_t k : sounding_) {
            const Placed& n = placed_[k];
            const size_t from = std::max(n.first, b0), to = std::min(n.first + n.count, b1);
            float* dst = bus_[n.bus].data();
            const float* src = n.sound->data();
            for (size_t i = from; i < to; ++i) dst[i - b0] += n.velocity * src[i - n.first];
            if (n.kick && n.first >= b0 && n.first < b1) kicks_.push_back(n.first);
        }
        std::erase_if(sounding_,
                      [&](size_t k) { return placed_[k].first + placed_[k].count <= b1; });
        std::sort(kicks_.begin(), kicks_.end());

        const size_t fadeOut = toSamples(kFadeOutSeconds);
        const size_t fadeIn = static_cast<size_t>(kMusicSampleRate / 1000);
        size_t kick = 0;
        for (size_t i = b0; i < b1; ++i) {
            const size_t j = i - b0;
            const float lead = bus_[kLead][j];
            const float fed = echoLine_[echoAt_];
            echoLine_[echoAt_] = lead + 0.35f * echoTone_.process(fed);
            if (++echoAt_ == echoLine_.size()) echoAt_ = 0;
            float x = 0.9f * bus_[kDrums][j] + 0.75f * lead + 0.3f * fed;
            if (race_) {
                while (kick < kicks_.size() && kicks_[kick] <= i) {
                    duck_ = 0.45f;
                    ++kick;
                }
                x += 0.8f * (1.0f - duck_) * bus_[kPumped][j] + 0.6f * bus_[kKeys][j];
                duck_ *= duckFall_;
            } else {
                x += 0.8f * bus_[kPumped][j] + 0.7f * bus_[kKeys][j];
                x += 0.35f * room_.process(bus_[kKeys][j] + 0.6f * lead);
            }
            float y = dc_.process(softClip(level_ * x));
            if (i < fadeIn) y *= static_cast<float>(i) / static_cast<float>(fadeIn);
            if (i + fadeOut > score_.length)
                y *= static_cast<float>(score_.length - i) / static_cast<float>(fadeOut);
            out[j] = static_cast<int16_t>(std::lrint(std::clamp(y, -1.0f, 1.0f) * kFullScale));
        }
        kicks_.clear();
        at_ = b1;
    }

  private:
    struct Placed {
        const std::vector<float>* sound;
        size_t first, count;
        float velocity;
        Bus bus;
        bool kick;  // the race's ducking follows the kick
    };

    const Score& score_;
    bool race_ = false;
    float level_ = 1.0f;
    size_t at_ = 0;  // the next sample made
    std::map<uint64_t, std::vector<float>> cache_;
    std::vector<Placed> placed_;  // in start order
    size_t next_ = 0;             // the first of placed_ not yet sounding
    std::vector<size_t> sounding_, kicks_;
    std::vector<float> bus_[kBusCount];
    std::vector<float> echoLine_;
    size_t echoAt_ = 0;
    OnePole echoTone_ = OnePole::lowpass(kMusicRate, 2500.0f);
    float duck_ = 0.0f;
    const float duckFall_ = decayFactor(kMusicRate, 0.09f);
    Room room_;
    Biquad dc_ = Biquad::highpass(kMusicRate, 20.0f);
};

PackedPcm makeChapter(const Score& score, size_t chapter) {
    ChapterMixer mixer(score, chapter);
    const Score::Chapter& c = score.chapters[chapter];
    return PackedPcm::pack(c.end - c.first,
                           [&](size_t, size_t n, int16_t* out) { mixer.make(n, out); });
}

// ---------------------------------------------------------------- playing

// A song made a chapter at a time, just ahead of where it is read: the chapter being read and
// the next are kept, and the first, where every ride's music starts again; the others are let
// go. A worker thread of its own makes them, so reading never waits for a chapter unless asked;
// where there are no threads (a page), a chapter is made when it is first read.
class MusicFeed final : public ClipFeed {
  public:
    explicit MusicFeed(Score score)
        : score_(std::move(score)), made_(score_.chapters.size()), waiting_(made_.size()) {
        made_[0] = std::make_shared<const PackedPcm>(makeChapter(score_, 0));
        if constexpr (kHasWorkerThreads) worker_ = std::thread([this] { work(); });
    }
    ~MusicFeed() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    MusicFeed(const MusicFeed&) = delete;
    MusicFeed& operator=(const MusicFeed&) = delete;

    void read(size_t first, size_t count, int16_t* out, bool wait) const override {
        while (count > 0) {
            if (first >= score_.length) {
                std::fill_n(out, count, int16_t{0});
                return;
            }
            const size_t k = chapterAt(first);
            const Score::Chapter& c = score_.chapters[k];
            const size_t n = std::min(count, c.end - first);
            std::shared_ptr<const PackedPcm> part;
            {
                std::unique_lock lock(mutex_);
                if (reading_ != k) {
                    reading_ = k;
                    changed_.notify_all();
                }
                if (!kHasWorkerThreads && !made_[k]) {
                    for (size_t i = 0; i < made_.size(); ++i)
                        if (made_[i] && !kept(i)) made_[i].reset();
                    made_[k] = std::make_shared<const PackedPcm>(makeChapter(score_, k));
                }
                if (wait && !made_[k]) {
                    ++waiting_[k];  // kept and made first, whoever reads elsewhere meanwhile
                    changed_.notify_all();
                    changed_.wait(lock, [&] { return made_[k] != nullptr; });
                    --waiting_[k];
                }
                part = made_[k];
            }
            if (part)
                part->read(first - c.first, n, out);
            else
                std::fill_n(out, n, int16_t{0});
            first += n;
            out += n;
            count -= n;
        }
    }

    size_t bytesHeld() const override {
        std::lock_guard lock(mutex_);
        size_t bytes = 0;
        for (const auto& part : made_)
            if (part) bytes += part->bytes();
        return bytes;
    }

  private:
    size_t chapterAt(size_t sample) const {
        const auto it =
            std::upper_bound(score_.chapters.begin(), score_.chapters.end(), sample,
                             [](size_t s, const Score::Chapter& c) { return s < c.first; });
        return static_cast<size_t>(it - score_.chapters.begin()) - 1;
    }
    bool kept(size_t k) const {
        return k == 0 || k == reading_ || k == reading_ + 1 || waiting_[k] > 0;
    }
    // The kept chapter to make next (one waited for, then the one being read), or none.
    std::optional<size_t> missing() const {
        for (size_t k = 0; k < made_.size(); ++k)
            if (waiting_[k] > 0 && !made_[k]) return k;
        for (size_t k : {reading_, reading_ + 1, size_t{0}})
            if (k < made_.size() && !made_[k]) return k;
        return std::nullopt;
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || missing(); });
            if (stop_) return;
            const size_t k = *missing();
            std::vector<std::shared_ptr<const PackedPcm>> dropped;
            for (size_t i = 0; i < made_.size(); ++i)
                if (made_[i] && !kept(i)) dropped.push_back(std::move(made_[i]));
            lock.unlock();
            dropped.clear();
            auto part = std::make_shared<const PackedPcm>(makeChapter(score_, k));
            releaseFreedMemory();  // the chapter's notes, made and mixed
            lock.lock();
            made_[k] = std::move(part);
            changed_.notify_all();
        }
    }

    const Score score_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<std::shared_ptr<const PackedPcm>> made_;  // per chapter, or none
    mutable std::vector<int> waiting_;  // per chapter, readers waiting for it
    mutable size_t reading_ = 0;        // the chapter read last
    bool stop_ = false;
    std::thread worker_;
};

AudioClipPtr render(const char* name, const std::vector<Movement>& movements, ClipMake make) {
    Score score = compose(name, movements);
    if (make == ClipMake::LengthOnly) return lengthOnly(name, kMusicSampleRate, score.length);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = kMusicSampleRate;
    clip->silentLength = score.length;
    clip->feed = std::make_shared<const MusicFeed>(std::move(score));
    return clip;
}

}  // namespace

AudioClipPtr buildMenuMusic(ClipMake make) {
    // D major, 90 bpm, swung: electric piano, round bass, brushed kit and a soft lead.
    const Style style{false, 90.0, 50, {0, 2, 4, 5, 7, 9, 11}, 69, 86, 0x3E5B, 0.636f};
    const Chord I = seventh(0, 4, 11), vi = seventh(9, 3, 10), IV = seventh(5, 4, 11),
                V = seventh(7, 4, 10), ii = seventh(2, 3, 10), iii = seventh(4, 3, 10),
                iv = seventh(5, 3, 9);
    const std::vector<Chord> a = {I, vi, IV, V, I, vi, ii, V};
    const std::vector<Chord> b = {IV, V, iii, vi, ii, V, iv, V};
    Part intro;
    intro.drumsLight = intro.chords = true;
    Part groove = intro;
    groove.drumsLight = false;
    groove.drums = groove.bass = true;
    Part tune = groove;
    tune.lead = true;
    Part tuneB = tune;
    tuneB.motif = 1;
    Part rest;
    rest.chords = rest.bass = true;
    Part end;
    end.finale = true;
    const std::vector<Section> sections{
        {{I, vi, IV, V}, intro},
        {a, groove},
        {a, tune},
        {b, tuneB},
        {a, tune},
        {{vi, IV, I, V}, rest},
        {b, tuneB},
        {a, tune},
        {{I, vi, IV, V}, intro},
        {{I}, end},
    };
    return render("music_menu", {{style, sections}}, make);
}

AudioClipPtr buildRaceMusic(ClipMake make) {
    // A set of four movements for a long ride, each in a key, a tempo and a groove of its own,
    // the last coming back to the first one's key and tunes: four on the floor, pumping saw
    // bass, pads, a plucked arpeggio and a bright lead.
    const std::vector<int> minor = {0, 2, 3, 5, 7, 8, 10};
    const Chord i = triad(0, true), VI = triad(8, false), III = triad(3, false),
                VII = triad(10, false), iv = triad(5, true), V = triad(7, false),
                v = triad(7, true), ii = triad(2, true);
    Part intro;
    intro.drums = true;
    Part introBass = intro;
    introBass.bass = true;
    Part verseNoLead = introBass;
    verseNoLead.chords = verseNoLead.arp = true;
    Part verseLead = verseNoLead;
    verseLead.lead = true;
    Part build;
    build.roll = build.bass = build.chords = true;
    Part drop = verseLead;
    drop.motif = 1;
    Part calm;
    calm.drumsLight = calm.chords = calm.arp = calm.lead = true;
    Part pads;  // a breath: pads and the arpeggio over the hats
    pads.drumsLight = pads.chords = pads.arp = true;
    Part groove = verseNoLead;  // no arpeggio: the bass and the kit carry it
    groove.arp = false;
    Part end;
    end.finale = true;
    auto repeat = [](std::vector<Chord> bars, int times) {
        std::vector<Chord> out;
        for (int t = 0; t < times; ++t) out.insert(out.end(), bars.begin(), bars.end());
        return out;
    };

    // 1. A minor, 136 bpm: the opening, as the ride gets going.
    const Style first{true, 136.0, 57, minor, 69, 84, 0x4ACE, 0.54f, 0, 0, 0};
    const std::vector<Chord> verse = {i, VI, III, VII, i, VI, III, VII};
    const std::vector<Chord> verse16 = {i, VI, III, VII, i, VI, III, VII,
                                        i, VI, III, VII, i, VI, III, V};
    const std::vector<Chord> chorus = {VI, VII, i, i, VI, VII, III, V,
                                       VI, VII, i, i, VI, VII, III, V};
    const std::vector<Chord> lift = {iv, VI, VII, V};
    const std::vector<Chord> breakdown = {iv, i, VI, V, iv, i, VI, V};
    const Movement opening{first,
                           {
                               {{i, VI, III, VII}, intro},
                               {{i, VI, III, VII}, introBass},
                               {verse, verseNoLead},
                               {verse, verseLead},
                               {lift, build},
                               {chorus, drop},
                               {verse, verseLead},
                               {breakdown, calm},
                               {lift, build},
                               {chorus, drop},
                               {verse, introBass},
                           }};

    // 2. D minor, 140 bpm: open hats on the off-beats and a rolling bass; a darker turn.
    const Style second{true, 140.0, 50, minor, 69, 86, 0x51D3, 0.54f, 1, 1, 1};
    const std::vector<Chord> dark = {i, VII, VI, VII, i, VII, VI, V};
    const std::vector<Chord> darkChorus = {VI, III, VII, i, VI, III, iv, V,
                                           VI, III, VII, i, iv, VI,  V,  V};
    const Movement night{second,
                         {
                             {{i, i, VII, VII}, introBass},
                             {dark, groove},
                             {repeat(dark, 2), verseLead},
                             {{iv, iv, VI, V}, build},
                             {darkChorus, drop},
                             {{VI, VII, i, i, VI, VII, V, V}, pads},
                             {dark, calm},
                             {{iv, VI, VII, V}, build},
                             {darkChorus, drop},
                             {dark, groove},
                         }};

    // 3. E minor, 128 bpm: a broken beat and a syncopated bass, brighter chords.
    const Style third{true, 128.0, 52, minor, 71, 86, 0x7E11, 0.54f, 2, 2, 2};
    const std::vector<Chord> broken = {i, III, VII, iv, i, III, VI, V};
    const std::vector<Chord> brokenChorus = {III, VII, VI, VII, III, VII, iv, V,
                                             III, VII, VI, i,   iv,  v,   VI, V};
    const Movement breaks{third,
                          {
                              {{i, III, VII, iv}, intro},
                              {broken, groove},
                              {broken, verseNoLead},
                              {repeat(broken, 2), verseLead},
                              {{ii, VI, iv, V}, build},
                              {brokenChorus, drop},
                              {{VI, iv, i, V, VI, iv, III, V}, calm},
                              {brokenChorus, drop},
                              {broken, introBass},
                          }};

    // 4. Back to A minor at 136, its tunes over the off-beat roll: the home stretch and the end.
    const Style home{true, 136.0, 57, minor, 69, 84, 0x4ACE, 0.54f, 1, 2, 1};
    const Movement finale{home,
                          {
                              {{i, VI, III, VII}, introBass},
                              {verse16, verseLead},
                              {lift, build},
                              {chorus, drop},
                              {breakdown, pads},
                              {lift, build},
                              {repeat(chorus, 1), drop},
                              {verse, verseLead},
                              {{i}, end},
                          }};
    return render("music_race", {opening, night, breaks, finale}, make);
}

}  // namespace ot::content
