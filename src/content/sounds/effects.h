// The game's sound effects, synthesised: the engine loop and its gear shift, the horn,
// crash and collision, the countdown warning, the award chime and the button click.
// Each builder makes a fresh clip; the sound bank keeps the one copy the game uses.
#pragma once

#include "content/sounds/synth.h"
#include "platform/audio/audio_clip.h"

namespace ot::content {

constexpr int kEffectsSampleRate = 44100;

// Four-cylinder engine at about 3600 rpm, a seamless 1.5 s loop. The engine sound bends
// its pitch from about 0.5 (idle) to 2.5 (near the limiter).
AudioClipPtr buildEngineSound(ClipMake make = ClipMake::Sound);
// Gearbox clunk with the short dip of the revs as the clutch comes in, 0.45 s.
AudioClipPtr buildGearShiftSound(ClipMake make = ClipMake::Sound);
// Dual-tone horn, a seamless 0.5 s loop.
AudioClipPtr buildHornSound(ClipMake make = ClipMake::Sound);
// Hitting a car or the barrier at speed: impact, scrape, glass and metal debris, 1.6 s.
AudioClipPtr buildCrashSound(ClipMake make = ClipMake::Sound);
// A light knock, 0.35 s.
AudioClipPtr buildCollisionSound(ClipMake make = ClipMake::Sound);
// Double beep once a second, a seamless 1 s loop that runs while the time is nearly up.
AudioClipPtr buildCountdownWarningSound(ClipMake make = ClipMake::Sound);
// Whoosh and two-note chime for a coin or time award; tuned to be played at pitch 1.7.
AudioClipPtr buildAwardSound(ClipMake make = ClipMake::Sound);
// Button click, 50 ms.
AudioClipPtr buildClickSound(ClipMake make = ClipMake::Sound);

}  // namespace ot::content
