// Entry point of the overtake binary: the app with the game's content.
#include "content/content.h"
#include "content/sounds/sound_bank.h"
#include "core/cfg_mgr.h"
#include "platform/app/app.h"
#include "platform/input/input.h"
#include "world/soak_rider.h"

int main(int argc, char** argv) {
    ot::AppConfig config;
    config.registerContent = [](ot::Engine&) {
        // Both tables are checked before anything rides on them: a broken table stops the
        // game here with a message naming the file and the row.
        ot::CfgMgr::getInstance().GetTable(ot::CfgMgr::MOTO_BIKE_JSON);
        ot::CfgMgr::getInstance().GetObstacleCarData();
        // The music takes a moment to synthesise; make it while the first scenes load. A
        // headless run builds each clip when it is first played instead.
        if (!ot::appOptions().headless) ot::content::SoundBank::instance().prepareInBackground();
        ot::content::registerAll();
    };
    // --soak: the soak rider lives a ride's whole life over and over; between its events the
    // throttle is held.
    config.beforeFrame = [](ot::Engine& e) {
        if (ot::appOptions().soak)
            ot::SoakRider::drive(
                e, [](ot::Engine&) { ot::Input::current().feedKey(ot::Key::W, true); });
    };
    int code = ot::runApp(argc, argv, config);
    ot::content::SoundBank::instance().finishBackground();
    return code;
}
