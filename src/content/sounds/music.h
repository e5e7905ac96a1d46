// The game's two music pieces, composed and played by code: a relaxed one for the garage
// menu, a few minutes long, and a driving set of four movements for the race, long enough for
// a long ride (over nine minutes). Mono, 22050 Hz. Each clip is fed: its samples are made a
// section at a time as it plays (see ClipFeed), so neither is ever held whole.
#pragma once

#include "content/sounds/synth.h"
#include "platform/audio/audio_clip.h"

namespace ot::content {

constexpr int kMusicSampleRate = 22050;

AudioClipPtr buildMenuMusic(ClipMake make = ClipMake::Sound);
AudioClipPtr buildRaceMusic(ClipMake make = ClipMake::Sound);

}  // namespace ot::content
