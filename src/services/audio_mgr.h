// The music and the silencing around adverts: which audio source plays the background music,
// at what volume, whether music is on at all, and switching every sound of the scene off
// while a full-screen advert shows and back on after it.
//
// The manager is a component on its own object "_AudioMgr", created on first use and kept
// across scene loads, so the garage menu and every race scene share it.
//
// Design decisions:
// - The music source is held by a weak handle: a scene source that went with its scene reads
//   as absent, and the next PlayMusic simply skips stopping it.
// - The silenced sources are collected until the matching OnResume: a second OnPause before
//   it adds what has been switched on since, without losing the first set, and OnResume
//   brings them all back once and empties the list.
// - Properties are a getter `Name()` and a setter `Name(value)`.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace ot {

class AudioSource;

class AudioMgr : public Component {
  public:
    OT_COMPONENT(AudioMgr)

    // The manager, created with its surviving object "_AudioMgr" when there is none.
    static AudioMgr& getInstance();

    // Music volume, 0..1; setting it applies at once to the playing music.
    float MusicVolume() const { return musicVol; }
    void MusicVolume(float value);
    // Whether music is switched on. Setting it starts or stops nothing and stores nothing.
    bool MusicActive() const { return musicOn; }
    void MusicActive(bool value) { musicOn = value; }

    // Prepares the manager's own source with CLIP (may be null): full volume, no loop, no
    // play at creation. Plays nothing.
    void ResetMusic(const AudioClipPtr& audioClip);
    // ResetMusic, then the manager's own source becomes the music source.
    void PlayMusic(const AudioClipPtr& audioClip);
    // Makes SOURCE the music source: stops the previous one, rewinds SOURCE, starts it if
    // music is on, and gives it the music volume. Passing the current one restarts it.
    void PlayMusic(AudioSource& audioSource);
    void UpdateMusicVolume();
    // Pauses the music where it is / continues it from there.
    void PauseMusic();
    void ResumeMusic();
    // Plays SOURCE from its start whatever the music switch says.
    void PlayEffect(AudioSource& audioSource);

    // The stored sound levels, read when a sound is set up (nothing plays them while the
    // settings screens that change them are open). Effects: "FXVolume", 0.7 (the first
    // run's value) when absent, and 0 with the "Effects" switch off. Engine: "EngineVolume", or
    // where the player never set it the effects volume less 0.3, the engine's level before it had a
    // setting of its own.
    static float EffectsVolume();
    static float EngineVolume();

    // Switches off every enabled audio source of the active objects (before an advert).
    void OnPause();
    // Switches the silenced sources back on; the music starts again from its beginning.
    void OnResume();

    // The manager's own music source.
    AudioSource* bgSource() const;
    // The source that counts as the music source now, or null.
    AudioSource* musicSource() const;

    void awake() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    static Ref<AudioMgr> instance;

    Ref<AudioSource> bgAudioSource;  // the manager's own music source, on its object
    float musicVol = 1.0f;           // music volume, 0..1
    bool musicOn = true;             // music switched on
    // The sources OnPause silenced, in the order found, until OnResume.
    std::vector<Ref<AudioSource>> pauseAudioSourceList;
    Ref<AudioSource> oldMuiscSource;  // the last source passed to PlayMusic(source)
};

}  // namespace ot
