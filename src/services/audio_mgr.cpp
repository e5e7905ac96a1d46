/*
 * Keeps one weak handle to the current music source, which PlayMusic(source) moves and the volume,
 * pause and resume calls act on, so each of them does nothing once that source is gone. Around an
 * advert, OnPause disables sources and collects them, and OnResume enables the survivors, sending
 * the music source back through PlayMusic so it obeys the music switch and volume again. The
 * effects and engine levels are read straight from the stored preferences and need no manager.
 */
#include "services/audio_mgr.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"

namespace ot {

Ref<AudioMgr> AudioMgr::instance;

AudioMgr& AudioMgr::getInstance() {
    if (AudioMgr* mgr = instance.get()) return *mgr;
    Engine& engine = Engine::current();
    SceneObject& host = engine.createObject("_AudioMgr");
    engine.dontDestroyOnLoad(&host);
    AudioMgr& mgr = host.addComponent<AudioMgr>();
    instance = &mgr;
    return mgr;
}

void AudioMgr::awake() {
    bgAudioSource = &sceneObject().addComponent<AudioSource>();
    // Only a stored 1 means on; an absent value also reads as 1.
    musicOn = readPref(PrefKey::sm_mu, 1) == 1;
    musicVol = readPref(PrefKey::MusicVolume, 1.0f);
}

namespace {
constexpr float kFirstRunEffectsVolume = 0.7f;
constexpr float kEngineBelowEffects = 0.3f;
}  // namespace

float AudioMgr::EffectsVolume() {
    // The "Effects" switch, on for a player who never touched it, silences them all.
    if (!readFlag(PrefKey::Effect, flagYesValue(PrefKey::Effect.name))) return 0;
    return std::clamp(readPref(PrefKey::FXVolume, kFirstRunEffectsVolume), 0.0f, 1.0f);
}

float AudioMgr::EngineVolume() {
    // The fallback is floored before it is used: a stored FXVolume of 0.8 gives about 0.5, while
    // 0.2 would give -0.1 and becomes 0. The "Effects" switch is not consulted here.
    const float before = std::max(0.0f, readPref(PrefKey::FXVolume) - kEngineBelowEffects);
    return std::clamp(readPref(PrefKey::EngineVolume, before), 0.0f, 1.0f);
}

AudioSource* AudioMgr::bgSource() const {
    return bgAudioSource.get();
}
AudioSource* AudioMgr::musicSource() const {
    return oldMuiscSource.get();
}

void AudioMgr::MusicVolume(float value) {
    musicVol = value;
    UpdateMusicVolume();
}

void AudioMgr::ResetMusic(const AudioClipPtr& audioClip) {
    AudioSource* own = bgAudioSource.get();
    if (!own) return;  // only before the manager's creation step has run
    own->volume = 1.0f;
    own->loop = false;
    own->clip = audioClip;
    own->playOnAwake = false;
}

void AudioMgr::PlayMusic(const AudioClipPtr& audioClip) {
    ResetMusic(audioClip);
    // The full volume ResetMusic has just set gives way to musicVol in this call.
    if (AudioSource* own = bgAudioSource.get()) PlayMusic(*own);
}

void AudioMgr::PlayMusic(AudioSource& audioSource) {
    // Stopping comes first so that passing the current source again leaves it not playing, and the
    // check below lets it start over.
    if (AudioSource* old = oldMuiscSource.get()) old->stop();
    audioSource.setTime(0);
    if (musicOn && !audioSource.isPlaying()) audioSource.play();
    audioSource.volume = musicVol;
    // Recorded even with music off, so later volume changes still reach this source.
    oldMuiscSource = &audioSource;
}

void AudioMgr::UpdateMusicVolume() {
    if (AudioSource* music = oldMuiscSource.get()) music->volume = musicVol;
}

void AudioMgr::PauseMusic() {
    if (AudioSource* music = oldMuiscSource.get(); music && music->isPlaying()) music->pause();
}

void AudioMgr::ResumeMusic() {
    if (AudioSource* music = oldMuiscSource.get(); music && !music->isPlaying()) music->play();
}

void AudioMgr::PlayEffect(AudioSource& audioSource) {
    audioSource.stop();
    audioSource.setTime(0);
    audioSource.play();
}

void AudioMgr::OnPause() {
    // Copy first: disabling a source must not disturb the walk over the engine's list.
    std::vector<AudioSource*> found = AudioSource::all();
    for (AudioSource* source : found) {
        // Sources already off are left out, so OnResume never enables one that was off beforehand,
        // and a second OnPause does not list a silenced source twice.
        if (!source->alive() || !source->enabled() || !source->sceneObject().activeInHierarchy())
            continue;
        pauseAudioSourceList.emplace_back(source);
        source->setEnabled(false);
    }
}

void AudioMgr::OnResume() {
    // Taken out first, so a pause from inside a resumed source's callbacks starts afresh.
    std::vector<Ref<AudioSource>> silenced = std::move(pauseAudioSourceList);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    pauseAudioSourceList.clear();
    for (const Ref<AudioSource>& ref : silenced) {
        AudioSource* source = ref.get();
        if (!source) continue;  // left with its scene meanwhile
        source->setEnabled(true);
        if (ref == oldMuiscSource) PlayMusic(*source);
    }
}

void AudioMgr::dumpFields(nlohmann::json& fields) const {
    fields["musicVol"] = musicVol;
    fields["musicOn"] = musicOn;
    AudioSource* music = oldMuiscSource.get();
    fields["oldMuiscSource"] =
        music ? nlohmann::json(engine().pathOf(music->sceneObject())) : nlohmann::json();
    fields["pauseAudioSourceList"] = pauseAudioSourceList.size();
}

}  // namespace ot
