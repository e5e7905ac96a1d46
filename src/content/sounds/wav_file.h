// Writes clips as 16-bit mono WAV files, to listen to and measure the game's sounds.
#pragma once

#include <string>

#include "platform/audio/audio_clip.h"

namespace ot::content {

// Writes `clip` to `path`. On failure returns false and sets `error` to a message naming
// the file.
bool writeWav(const AudioClip& clip, const std::string& path, std::string& error);

// Writes every clip of the sound bank as DIR/NAME.wav (the folder must exist). Returns
// the number written; stops at the first failure with `error` set.
int exportSounds(const std::string& dir, std::string& error);

}  // namespace ot::content
