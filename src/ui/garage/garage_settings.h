// The garage's settings from the assets file "settings.json": the developer switch with the
// developer codes, and the store pages the main menu opens.
//
//   {
//     "developer": {
//       "enabled": false,                 // the developer keys and codes work only when true
//       "settingsCode": "...",            // Settings screen: +10000 coins
//       "coinCodes": ["..", "..", ".."],  // settings menu: +10000, +100000, +1000000 coins
//       "levelCodes": [10 texts],         // settings menu: own "Level1" .. "Level10"
//       "allLevelsCode": "...",           // settings menu: own "Level0" .. "Level99"
//       "carCodes": [10 texts],           // settings menu: "Car1" .. "Car10"
//       "allCarsCode": "..."              // settings menu: "Car0" .. "Car99"
//     },
//     "store": { "webHost": "...", "appId": "...", "developerId": "..." }
//   }
//
// The file holds other sections too (adverts); only these two are read here. The developer
// keys and codes erase or rewrite a player's progress with one keystroke, so they are off
// unless the file turns them on. A missing file or section leaves them off; a malformed one
// is reported with the file and field and leaves them off too.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ot {

struct DeveloperCodes {
    std::string settingsCode;
    std::array<std::string, 3> coinCodes;
    std::array<std::string, 10> levelCodes;
    std::string allLevelsCode;
    std::array<std::string, 10> carCodes;
    std::string allCarsCode;
};

struct GarageSettings {
    bool developerEnabled = false;
    DeveloperCodes codes;
    std::string storeWebHost = "store.example.org";
    std::string appId;
    std::string developerId;

    // The settings of the run, loaded from the assets on first use.
    static GarageSettings& instance();
    // Parses the text of the settings file; on a fault returns the defaults with the
    // developer switch off and sets `error` to a message naming `fileName` and the field.
    static GarageSettings parse(std::string_view text, std::string_view fileName,
                                std::string& error);
    // Reloads instance() from the assets (tests change the assets folder first).
    static void reload();
};

}  // namespace ot
