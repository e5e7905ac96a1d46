// The game's two music pieces, composed and played by code: a relaxed one for the garage
// menu and a driving one for the race. Each is a few minutes long, mono, 22050 Hz.
#pragma once

#include "content/sounds/synth.h"
#include "platform/audio/audio_clip.h"

namespace ot::content {

constexpr int kMusicSampleRate = 22050;

AudioClipPtr buildMenuMusic(ClipMake make = ClipMake::Sound);
AudioClipPtr buildRaceMusic(ClipMake make = ClipMake::Sound);

}  // namespace ot::content
