// The game's sound effects, synthesised: the engine loop and its gear shift, the horn,
// crash and collision, the countdown warning, the award chime and the button click.
// Each builder makes a fresh clip; the sound bank keeps the one copy the game uses.
#pragma once

#include "platform/audio/audio_clip.h"

namespace ot::content {

constexpr int kEffectsSampleRate = 44100;

// Four-cylinder engine at about 3600 rpm, a seamless 1.5 s loop. The engine sound bends
// its pitch from about 0.5 (idle) to 2.5 (near the limiter).
AudioClipPtr buildEngineSound();
// Gearbox clunk with the short dip of the revs as the clutch comes in, 0.45 s.
AudioClipPtr buildGearShiftSound();
// Dual-tone horn, a seamless 0.5 s loop.
AudioClipPtr buildHornSound();
// Hitting a car or the barrier at speed: impact, scrape, glass and metal debris, 1.6 s.
AudioClipPtr buildCrashSound();
// A light knock, 0.35 s.
AudioClipPtr buildCollisionSound();
// Double beep once a second, a seamless 1 s loop that runs while the time is nearly up.
AudioClipPtr buildCountdownWarningSound();
// Whoosh and two-note chime for a coin or time award; tuned to be played at pitch 1.7.
AudioClipPtr buildAwardSound();
// Button click, 50 ms.
AudioClipPtr buildClickSound();

}  // namespace ot::content
