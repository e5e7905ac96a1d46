// Entry point of the overtake binary: the app with the game's content.
#include "automation/autopilot.h"
#ifndef __EMSCRIPTEN__
#include "automation/run_driver.h"
#endif
#include "automation/soak_rider.h"
#include "content/content.h"
#include "content/sounds/sound_bank.h"
#include "core/cfg_mgr.h"
#include "platform/app/app.h"
#include "ui/garage/settings_menu.h"
#include "ui/race/game_pause.h"

int main(int argc, char** argv) {
    ot::AppConfig config;
    config.registerContent = [](ot::Engine&) {
        // Both tables are checked before anything rides on them: a broken table stops the
        // game here with a message naming the file and the row.
        ot::CfgMgr::getInstance().GetTable(ot::CfgMgr::MOTO_BIKE_JSON);
        ot::CfgMgr::getInstance().GetObstacleCarData();
        // The music takes a moment to synthesise; make it while the first scenes load. With
        // no sound output (a headless run, a machine without one) nothing is heard: the clips
        // have their lengths, which the game's sources run by, and no samples.
        if (!ot::soundOutputOpen())
            ot::content::SoundBank::instance().makeLengthOnly();
        else
            ot::content::SoundBank::instance().prepareInBackground();
        ot::content::registerAll();
        ot::applyStoredScreenSettings();
    };
    // Away from the window, a ride waits behind its pause menu rather than riding on blind.
    config.focusChanged = [](ot::Engine& e, bool focused) {
        if (!focused) ot::GamePause::PauseWhenAway(e);
    };
    // --autopilot: the ride is driven through the player's input, fed before every frame.
    // --soak: the soak rider lives a ride's whole life over and over, the autopilot riding
    // between its events.
    config.beforeFrame = [](ot::Engine& e) {
        if (ot::appOptions().soak)
            ot::SoakRider::drive(e, &ot::Autopilot::drive);
        else if (ot::appOptions().autopilot)
            ot::Autopilot::drive(e);
    };
#ifndef __EMSCRIPTEN__
    // The input script, the recorder and replays (the page has its own automation).
    ot::AutomationDriver driver;
    config.driver = &driver;
#endif
    int code = ot::runApp(argc, argv, config);
    ot::content::SoundBank::instance().finishBackground();
    return code;
}
