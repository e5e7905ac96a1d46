// Fuzzes the configuration-table loader: any bytes as the bike or traffic table must give a
// table or a ConfigError, never a crash, a hang or undefined behaviour.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/cfg_mgr.h"
#include "platform/base/assets.h"
#include "platform/base/log.h"

namespace {

const std::string& assetsDir() {
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() /
                         ("overtake-fuzz-" + std::to_string(getpid())))
                            .string();
        std::filesystem::create_directories(d + "/cfg");
        ot::setAssetsDir(d);
        ot::setLogSink([](ot::LogLevel, std::string_view) {});
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool bikes = data[0] & 1;
    const std::string name = bikes ? "MotoBike" : "ObstacleCarRule";
    {
        std::ofstream out(assetsDir() + "/cfg/" + name + ".json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    ot::CfgMgr cfg;
    try {
        if (bikes) {
            cfg.GetTable(ot::CfgMgr::MOTO_BIKE_JSON);
            for (int id = 0; id < 10; ++id) cfg.GetMotoBikeData(id);
        } else {
            cfg.GetObstacleCarData();
        }
    } catch (const ot::ConfigError&) {
    }
    return 0;
}
