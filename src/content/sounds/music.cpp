/*
 * Synthesises the menu and race music. Each public builder fills a Style, some chords and a list
 * of Sections and passes them to render, where a Composer writes the notes and a block-by-block
 * mixer turns them into samples. The piece's length is known only once compose has counted the
 * bars, so a length-only request still composes but renders no sound. One seeded generator feeds
 * the motifs, timing, levels and melody in a fixed order of calls, so an added or moved draw
 * changes the notes after it. Sounds depend on instrument, pitch and held length alone, which is
 * what lets render share them between notes.
 */
#include "content/sounds/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "content/sounds/synth.h"

// How a piece is made: a song is a list of sections, each a run of bars with one chord a
// bar and a set of parts playing. The composer turns that into notes (drum hits, bass
// line, chords, arpeggio and a melody grown from a short motif that comes back over the
// changing chords), and the renderer plays the notes with a handful of small synth
// instruments into a few buses that are mixed with a pumping duck (race), an echo on the
// lead and a small room (menu). Identical notes are rendered once and reused, which is
// what keeps a two-and-a-half minute piece to a few tens of milliseconds.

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
    // Which voices play in a section. Everything but the cymbal is off by default, so the builders
    // copy a Part and switch on what the next section adds. `cymbal` governs the race drums'
    // opening crash; the roll's own crash does not look at it.
    bool drums = false, drumsLight = false, bass = false, chords = false, arp = false, lead = false,
         roll = false, cymbal = true;
    // Indexes the Composer's two motifs, so no other value is valid.
    int motif = 0;  // which melody: 0 verse, 1 chorus
};

// One chord is one bar, so the number of chords is the section's length.
struct Section {
    std::vector<Chord> bars;
    Part part;
};

struct Style {
    // Chooses more than the drums: instruments, bass and chord patterns, motif rhythms, swing,
    // timing jitter and the final mix branch on it too.
    bool race;
    double bpm;
    int tonic;               // MIDI note of the key's tonic, octave 3
    std::vector<int> scale;  // pitch classes above the tonic
    // MIDI range of the melody, both ends included.
    int leadLow, leadHigh;
    uint64_t seed;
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

// Serves for one piece: compose appends to notes_ and carries the generator on, so a second call
// would add to the first. length is meaningful only after compose.
class Composer {
  public:
    explicit Composer(const Style& style)
        : style_(style), grid_{style.bpm, style.race ? 0.0 : 0.28}, rng_(style.seed) {
        // The motifs take the first draws from the seed, before any note is written; both are made
        // even if a piece uses one.
        motifs_[0] = makeMotif(rng_, style.race);
        motifs_[1] = makeMotif(rng_, style.race);
    }

    // Walks the sections bar by bar, letting the chosen parts write their notes in a fixed order.
    // `bar` counts through the whole piece and places the notes, while `b` restarts with each
    // section and drives phrases, fills and the roll.
    std::vector<Note> compose(const std::vector<Section>& sections) {
        int bar = 0;
        for (const Section& section : sections) {
            // Each section's melody starts from the middle of the range, 77 for the menu and 76
            // for the race, so it does not hang on where the last one ended.
            leadPitch_ = (style_.leadLow + style_.leadHigh) / 2;
            for (size_t b = 0; b < section.bars.size(); ++b) {
                const Chord& chord = section.bars[b];
                // In a section's last bar this is the bar's own chord, as the next section is not
                // looked at.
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

    // The 2.5 s after the last bar let the final notes ring. render's fade takes the last 2 s, so
    // it begins half a second after the music's last bar line.
    double length() const { return grid_.at(totalBars_, 0) + 2.5; }
    double beat() const { return 60.0 / style_.bpm; }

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

    // With drumsLight the race keeps its hats and the menu its hats and shaker; kick, snare, clap,
    // rim and crash drop out.
    void drums(int bar, const Part& part, bool sectionStart, bool sectionEnd, size_t b) {
        if (style_.race) {
            if (sectionStart && part.cymbal && !part.drumsLight)
                add(bar, 0, 0, 0, 0.55f, Instrument::Cymbal);
            if (!part.drumsLight)
                for (int s = 0; s < 16; s += 4) add(bar, s, 0, 0, 1.0f, Instrument::Kick);
            if (!part.drumsLight) {
                // Snare and clap are layered on beats two and four.
                add(bar, 4, 0, 0, 0.8f, Instrument::Snare);
                add(bar, 12, 0, 0, 0.8f, Instrument::Snare);
                add(bar, 4, 0, 0, 0.5f, Instrument::Clap);
                add(bar, 12, 0, 0, 0.5f, Instrument::Clap);
            }
            for (int s = 0; s < 16; ++s) {
                // The off-beat eighths get the loud hat, the last one opening in every second bar;
                // odd sixteenths get a soft one. Steps on the beat get none and are left to the
                // kick.
                if (s % 4 == 2)
                    add(bar, s, 0, 0, 0.55f,
                        s == 14 && b % 2 == 1 ? Instrument::HatOpen : Instrument::HatClosed);
                else if (s % 2 == 1)
                    add(bar, s, 0, 0, 0.22f, Instrument::HatClosed);
            }
            // The fill adds a snare on the last three sixteenths, rising from 0.5 to 0.7.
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
            // The shaker plays the odd sixteenths, the ones Grid delays, so it carries the swing
            // while the hats keep to the even steps.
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
        if (style_.race) {
            // Driving eighths, bouncing on the octave, a fifth to lead into the next bar.
            const int pattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
            // Held for 1.6 of the 2 sixteenths, so the repeated notes stay apart.
            for (int e = 0; e < 8; ++e)
                add(bar, e * 2, 1.6, root + pattern[e], 0.9f, Instrument::BassSaw);
        } else {
            add(bar, 0, 5.5, root, 0.9f, Instrument::BassRound);
            add(bar, 6, 1.8, root + 7, 0.7f, Instrument::BassRound);
            add(bar, 8, 3.8, root + 12, 0.75f, Instrument::BassRound);
            // Walk into the next chord from a step below or above.
            const int target = bassRoot(next);
            // A whole tone below or a semitone above the coming root: before a 45 that is 43 or
            // 46. Being outside the key is fine for so short a note.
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
        // With the octave added a triad has four notes, which indices 0 to 3 of `order` use up.
        // The race's i gives 64, 69, 72, 76, played up, down again and ending on 72.
        v.push_back(v.front() + 12);
        const int order[8] = {0, 1, 2, 3, 2, 1, 0, 2};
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

    Style style_;
    Grid grid_;
    // Shared by the motifs, add, the menu's bass and the melody.
    Rng rng_;
    Motif motifs_[2];
    std::vector<Note> notes_;
    int leadPitch_ = 72;
    size_t noteIndex_ = 0;
    int totalBars_ = 0;
};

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

AudioClipPtr render(const char* name, const Style& style, const std::vector<Section>& sections,
                    ClipMake make) {
    Composer composer(style);
    // Has to come before length(), which needs the number of bars.
    const std::vector<Note> notes = composer.compose(sections);
    const size_t length = static_cast<size_t>(composer.length() * kMusicRate);
    if (make == ClipMake::LengthOnly) return lengthOnly(name, kMusicSampleRate, length);
    // Each note's sound (rendered once per instrument, pitch and length), where it starts and
    // how much of it falls inside the piece.
    struct Placed {
        // Points into `cache`, whose map nodes stay put as entries are added; valid until the
        // cache is cleared after the mix.
        const std::vector<float>* sound;
        size_t first, count;
        float velocity;
        Bus bus;
    };
    std::map<uint64_t, std::vector<float>> cache;
    std::vector<Placed> placed;
    placed.reserve(notes.size());
    for (const Note& note : notes) {
        // Rounded to whole samples, so that lengths differing by a hair in floating point share
        // one rendering.
        const size_t held = isDrum(note.instrument)
                                ? 0
                                : static_cast<size_t>(std::lround(note.length * kMusicRate));
        // Instrument in the top byte, pitch in the next, held samples in the 48 bits below.
        // Whatever else comes to shape a note's sound must join the key, or different notes would
        // share a rendering. Velocity stays out, as it is applied in the mix.
        const uint64_t key = (static_cast<uint64_t>(note.instrument) << 56) ^
                             (static_cast<uint64_t>(note.midi & 0xff) << 48) ^ held;
        // Looked up first because emplace would have the note rendered even when the key is
        // already there.
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache
                     .emplace(key, renderNote(note.instrument, note.midi,
                                              static_cast<float>(held) / kMusicRate))
                     .first;
        const size_t first = static_cast<size_t>(note.start * kMusicRate);
        // The comparison guards an unsigned subtraction: a note starting at or past the end gets
        // count 0, not a huge number.
        const size_t count = std::min(it->second.size(), length > first ? length - first : 0);
        placed.push_back({&it->second, first, count, note.velocity, busOf(note.instrument)});
    }
    // The mixer needs notes by start time, but `placed` keeps the composer's order, which the sums
    // depend on; so indices are sorted instead.
    std::vector<size_t> byStart(placed.size());
    for (size_t k = 0; k < byStart.size(); ++k) byStart[k] = k;
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](size_t a, size_t b) { return placed[a].first < placed[b].first; });

    // Mix: the race ducks bass and pads under every beat; the lead gets an echo a dotted
    // eighth behind; the menu sits its keys and lead in a small room. The buses are made a
    // block at a time (a whole piece of them would be tens of megabytes), each note added in
    // the piece's own order so the sums come out as they always have.
    constexpr size_t kBlock = 16384;
    std::vector<float> mix(length);
    std::vector<float> bus[kBusCount];
    for (auto& b : bus) b.resize(kBlock);
    std::vector<size_t> sounding;  // notes in this block, in the piece's order
    size_t nextNote = 0;
    // Three sixteenths: 0.5 s in the menu and about 0.33 s in the race.
    const size_t echo = static_cast<size_t>(composer.beat() * 0.75 * kMusicRate);
    std::vector<float> echoLine(echo, 0.0f);
    size_t echoAt = 0;
    // Kept as a fraction of samples, so that the ducking does not drift from the beat over a long
    // piece.
    const double samplesPerBeat = composer.beat() * kMusicRate;
    double nextBeat = 0.0;
    float duck = 0.0f;
    const float duckFall = decayFactor(kMusicRate, 0.09f);
    Room room;
    OnePole echoTone = OnePole::lowpass(kMusicRate, 2500.0f);
    double energy = 0;
    for (size_t b0 = 0; b0 < length; b0 += kBlock) {
        const size_t b1 = std::min(length, b0 + kBlock);
        for (auto& b : bus) std::fill(b.begin(), b.end(), 0.0f);
        // Takes in the notes starting before this block's end; byStart is sorted, so nextNote only
        // moves forward.
        while (nextNote < byStart.size() && placed[byStart[nextNote]].first < b1) {
            const size_t k = byStart[nextNote++];
            // Inserted by index, so `sounding` stays in the composer's order. Float addition
            // depends on order, and this keeps the result independent of the block size.
            sounding.insert(std::upper_bound(sounding.begin(), sounding.end(), k), k);
        }
        for (const size_t k : sounding) {
            const Placed& n = placed[k];
            // The stretch of the note inside this block. A note longer than the block stays in
            // `sounding` and goes on from b0 in the next one.
            const size_t from = std::max(n.first, b0), to = std::min(n.first + n.count, b1);
            float* dst = bus[n.bus].data();
            const float* src = n.sound->data();
            for (size_t i = from; i < to; ++i) dst[i - b0] += n.velocity * src[i - n.first];
        }
        std::erase_if(sounding, [&](size_t k) { return placed[k].first + placed[k].count <= b1; });

        for (size_t i = b0; i < b1; ++i) {
            const size_t j = i - b0;
            const float lead = bus[kLead][j];
            // Read before the slot is overwritten, so this is the lead from `echo` samples ago
            // plus its earlier repeats.
            const float fed = echoLine[echoAt];
            // Each repeat comes back at 0.35 of the last and duller, since the low-pass sits in
            // the loop.
            echoLine[echoAt] = lead + 0.35f * echoTone.process(fed);
            if (++echoAt == echo) echoAt = 0;
            float x = 0.9f * bus[kDrums][j] + 0.75f * lead + 0.3f * fed;
            if (style.race) {
                // Beats are counted from sample 0, not taken from the kick, so the pumping goes on
                // through sections without one. The bus falls to 55 per cent on the beat, is back
                // at about 83 per cent after 90 ms and is practically full by the next beat.
                if (static_cast<double>(i) >= nextBeat) {
                    duck = 0.45f;
                    nextBeat += samplesPerBeat;
                }
                x += 0.8f * (1.0f - duck) * bus[kPumped][j] + 0.6f * bus[kKeys][j];
                duck *= duckFall;
            } else {
                x += 0.8f * bus[kPumped][j] + 0.7f * bus[kKeys][j];
                // The bass stays out of the room, where low notes would turn to mud.
                x += 0.35f * room.process(bus[kKeys][j] + 0.6f * lead);
            }
            mix[i] = x;
            // Summed in double: over millions of squares a float would lose the small ones.
            energy += static_cast<double>(x) * x;
        }
    }

    // The notes' sounds are all mixed in: let go of them before the finishing steps make
    // the piece's samples, so the two are never held at once.
    cache.clear();

    // Gentle limiting so a few loud hits do not set the level of the whole piece, and a
    // fade over the last two seconds.
    const float level = static_cast<float>(0.25 / std::sqrt(energy / std::max<size_t>(length, 1)));
    const size_t fade = static_cast<size_t>(2.0f * kMusicRate);
    for (size_t i = 0; i < length; ++i) {
        // `level` brings the piece to an RMS of 0.25 before the clipper, so ordinary passages go
        // through nearly unchanged and a peak twelve times the RMS reaches the flat part.
        float x = softClip(level * mix[i]);
        // Written as a sum because length - fade would wrap round for a piece shorter than the
        // fade. The last sample is scaled by 1/fade.
        if (i + fade > length) x *= static_cast<float>(length - i) / static_cast<float>(fade);
        mix[i] = x;
    }
    return finish(name, kMusicSampleRate, mix, Ending::OneShot);
}

}  // namespace

AudioClipPtr buildMenuMusic(ClipMake make) {
    // D major, 90 bpm, swung: electric piano, round bass, brushed kit and a soft lead.
    const Style style{false, 90.0, 50, {0, 2, 4, 5, 7, 9, 11}, 69, 86, 0x3E5B};
    // Capitals are major chords and small letters minor ones, with roots in semitones above D: V
    // is A, C sharp, E, G. The iv borrows B flat from outside the key.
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
    // Starts from an empty Part, not a copy, so this section has no drums at all.
    Part rest;
    rest.chords = rest.bass = true;
    // Sixty bars of 2.67 s: 160 s, or 162.5 s with the ending.
    const std::vector<Section> sections{
        {{I, vi, IV, V}, intro},
        {a, groove},
        {a, tune},
        {b, tuneB},
        {a, tune},
        {{vi, IV, I, V}, rest},
        {b, tuneB},
        {a, tune},
        {{I, vi, IV, I}, intro},
    };
    return render("music_menu", style, sections, make);
}

AudioClipPtr buildRaceMusic(ClipMake make) {
    // A minor, 136 bpm: four on the floor, pumping saw bass, pads, a plucked arpeggio
    // and a bright lead.
    const Style style{true, 136.0, 57, {0, 2, 3, 5, 7, 8, 10}, 69, 84, 0x4ACE};
    // V is a major chord although the key is minor; its G sharp is not in the scale above, so this
    // is the chord that scaleFor has to adapt the melody to.
    const Chord i = triad(0, true), VI = triad(8, false), III = triad(3, false),
                VII = triad(10, false), iv = triad(5, true), V = triad(7, false);
    const std::vector<Chord> verse = {i, VI, III, VII, i, VI, III, VII};
    const std::vector<Chord> verse16 = {i, VI, III, VII, i, VI, III, VII,
                                        i, VI, III, VII, i, VI, III, V};
    const std::vector<Chord> chorus = {VI, VII, i, i, VI, VII, III, V,
                                       VI, VII, i, i, VI, VII, III, V};
    // Ends on V, whose pull leads into the chorus that follows each build.
    const std::vector<Chord> lift = {iv, VI, VII, V};
    const std::vector<Chord> breakdown = {iv, i, VI, V, iv, i, VI, V};
    Part intro;
    intro.drums = true;
    Part introBass = intro;
    introBass.bass = true;
    Part verseNoLead = introBass;
    verseNoLead.chords = verseNoLead.arp = true;
    Part verseLead = verseNoLead;
    verseLead.lead = true;
    // No kick or hats here: the snare roll has the rhythm to itself, so the full kit coming back
    // makes the drop.
    Part build;
    build.roll = build.bass = build.chords = true;
    Part drop = verseLead;
    drop.motif = 1;
    // drumsLight keeps the hats running, so the pulse holds while kick and bass are away.
    Part calm;
    calm.drumsLight = calm.chords = calm.arp = calm.lead = true;
    // Eighty-eight bars of 1.76 s, about 158 s with the ending.
    const std::vector<Section> sections{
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
    };
    return render("music_race", style, sections, make);
}

}  // namespace ot::content
