// Entry point of the overtake binary: the app with the game's content.
#include "content/content.h"
#include "core/cfg_mgr.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
    ot::AppConfig config;
    config.registerContent = [](ot::Engine&) {
        // Both tables are checked before anything rides on them: a broken table stops the
        // game here with a message naming the file and the row.
        ot::CfgMgr::getInstance().GetTable(ot::CfgMgr::MOTO_BIKE_JSON);
        ot::CfgMgr::getInstance().GetObstacleCarData();
        ot::content::registerAll();
    };
    return ot::runApp(argc, argv, config);
}
