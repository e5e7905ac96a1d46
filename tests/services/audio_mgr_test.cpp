// The audio manager: its surviving object, the music switch and volume, and the silencing
// around an advert (OnPause / OnResume), including a second pause before the resume.
#include "services/audio_mgr.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

// Gives a silent clip of a known length: at 1000 samples a second, 60 seconds becomes 60000 zero
// samples, so the tests need no sound file.
AudioClipPtr makeMusicClip(const char* name, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = 1000;
    clip->samples.assign(static_cast<size_t>(seconds * 1000), 0);
    return clip;
}

class AudioMgrTest : public ::testing::Test {
  protected:
    // Preferences are reset on both sides of a test, so a music switch or volume written by one
    // test cannot change how the next one's manager starts.
    void SetUp() override { resetPrefsInMemory(); }
    void TearDown() override { resetPrefsInMemory(); }

    AudioSource& sceneSource(const char* name, bool loop = true) {
        auto& s = engine.createObject(name).addComponent<AudioSource>();
        s.clip = makeMusicClip(name, 60);
        s.loop = loop;
        return s;
    }
    // Quarter-second steps are exact in binary floating point, so four frames add up to exactly
    // one second of playing time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(0.25f);
    }

    // The order matters: the audio system takes the engine by reference, so the engine must be
    // built first and destroyed last.
    Engine engine;
    AudioSystem audio{engine};
    AudioClipPtr race = makeMusicClip("music_race", 60);
};

TEST_F(AudioMgrTest, LivesOnItsOwnObjectThatSurvivesSceneLoads) {
    engine.registerScene("A", [](Engine&) {});
    engine.registerScene("B", [](Engine&) {});
    engine.loadSceneNow("A");
    AudioMgr& mgr = AudioMgr::getInstance();
    EXPECT_EQ(mgr.sceneObject().name(), "_AudioMgr");
    // Music is started before the second load, so the test shows that playback carries on and not
    // merely that the object is still there.
    mgr.PlayMusic(race);
    engine.loadSceneNow("B");
    EXPECT_EQ(&AudioMgr::getInstance(), &mgr);
    ASSERT_NE(mgr.bgSource(), nullptr);
    EXPECT_TRUE(mgr.bgSource()->isPlaying());
}

TEST_F(AudioMgrTest, MusicSwitchedOffIsMadeTheMusicButNotStarted) {
    writePref(PrefKey::sm_mu, 0);
    writePref(PrefKey::MusicVolume, 0.4f);
    AudioMgr& mgr = AudioMgr::getInstance();
    AudioSource& menu = sceneSource("menu");
    mgr.PlayMusic(menu);
    EXPECT_EQ(mgr.musicSource(), &menu);
    EXPECT_FALSE(menu.isPlaying());
    EXPECT_FLOAT_EQ(menu.volume, 0.4f);
    // An explicit resume starts the source although the stored switch is still 0; the switch only
    // holds back the start in PlayMusic.
    mgr.ResumeMusic();
    EXPECT_TRUE(menu.isPlaying());
}

TEST_F(AudioMgrTest, SwitchingTheMusicStopsThePreviousSourceAndAVanishedOneIsSkipped) {
    AudioMgr& mgr = AudioMgr::getInstance();
    AudioSource& menu = sceneSource("menu");
    mgr.PlayMusic(menu);
    mgr.PlayMusic(race);
    EXPECT_FALSE(menu.isPlaying());
    EXPECT_TRUE(mgr.bgSource()->isPlaying());
    // A clip given directly plays once on the manager's own source, while a scene source such as
    // the menu keeps its own loop setting.
    EXPECT_FALSE(mgr.bgSource()->loop);

    AudioSource& other = sceneSource("other");
    mgr.PlayMusic(other);
    // Destroyed at once rather than at the end of a frame, so the manager's next call already
    // meets a music source that is gone.
    engine.destroyImmediate(&other.sceneObject());
    mgr.MusicVolume(0.3f);  // no music source: only stored
    EXPECT_EQ(mgr.musicSource(), nullptr);
    mgr.PlayMusic(race);
    EXPECT_FLOAT_EQ(mgr.bgSource()->volume, 0.3f);
}

TEST_F(AudioMgrTest, PauseAndResumeTheMusicKeepItsPosition) {
    AudioMgr& mgr = AudioMgr::getInstance();
    mgr.PlayMusic(race);
    frames(4);
    mgr.PauseMusic();
    frames(4);
    // Four frames before the pause give 1.0 s and the four paused frames add nothing; two more
    // after the resume give 1.5 s.
    EXPECT_FLOAT_EQ(mgr.bgSource()->time(), 1.0f);
    mgr.ResumeMusic();
    frames(2);
    EXPECT_FLOAT_EQ(mgr.bgSource()->time(), 1.5f);
}

TEST_F(AudioMgrTest, AnAdvertSilencesEverySoundAndTheMusicComesBackFromItsStart) {
    AudioMgr& mgr = AudioMgr::getInstance();
    mgr.PlayMusic(race);
    AudioSource& engineSound = sceneSource("engine");
    // This flag is what makes the sound start again when OnResume re-enables its source.
    engineSound.playOnAwake = true;
    engineSound.play();
    AudioSource& off = sceneSource("off");
    off.setEnabled(false);
    frames(8);
    ASSERT_FLOAT_EQ(mgr.bgSource()->time(), 2.0f);

    mgr.OnPause();
    EXPECT_FALSE(mgr.bgSource()->enabled());
    EXPECT_FALSE(mgr.bgSource()->isPlaying());
    EXPECT_FALSE(engineSound.isPlaying());
    frames(4);

    mgr.OnResume();
    EXPECT_TRUE(mgr.bgSource()->isPlaying());
    // Unlike PauseMusic and ResumeMusic, which keep the position, the advert pair restarts the
    // music: it stood at 2.0 s and is back at 0.
    EXPECT_FLOAT_EQ(mgr.bgSource()->time(), 0.0f);
    EXPECT_TRUE(engineSound.enabled());
    EXPECT_TRUE(engineSound.isPlaying());  // plays on being enabled
    EXPECT_FALSE(off.enabled());           // was off before: stays off
}

TEST_F(AudioMgrTest, ASecondPauseBeforeTheResumeLosesNothing) {
    AudioMgr& mgr = AudioMgr::getInstance();
    mgr.PlayMusic(race);
    AudioSource& first = sceneSource("first");
    mgr.OnPause();
    AudioSource& later = sceneSource("later");  // switched on while the advert was up
    // By now the first source and the music are already disabled. The second pause must add the
    // later source to what is remembered, not replace it, or the earlier ones would stay off after
    // the resume.
    mgr.OnPause();
    EXPECT_FALSE(later.enabled());

    mgr.OnResume();
    EXPECT_TRUE(first.enabled());
    EXPECT_TRUE(later.enabled());
    EXPECT_TRUE(mgr.bgSource()->enabled());
    EXPECT_TRUE(mgr.bgSource()->isPlaying());
}

}  // namespace
}  // namespace ot
