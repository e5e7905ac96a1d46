#include "content/sounds/music.h"

#include <vector>

#include "content/sounds/synth.h"

namespace ot::content {

AudioClipPtr buildMenuMusic() {
    std::vector<float> x(kMusicSampleRate * 150, 0.0f);
    x[100] = 1;
    return synth::finish("music_menu", kMusicSampleRate, x, synth::Ending::OneShot);
}
AudioClipPtr buildRaceMusic() {
    std::vector<float> x(kMusicSampleRate * 150, 0.0f);
    x[100] = 1;
    return synth::finish("music_race", kMusicSampleRate, x, synth::Ending::OneShot);
}

}  // namespace ot::content
