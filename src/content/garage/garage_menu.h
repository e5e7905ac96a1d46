// The garage's screens: the top bar with coins and best distance, the main menu, the bike
// shop, the level and drive-type shops, the coin shop window, the loading screen and the two
// settings screens, wired to the garage components.
//
// Object paths (for scripts and tests), under the canvas "GarageMenu":
//   MainPanel/{Play, Bikes, Levels, Modes, Settings, FreeCoins, Quit}
//   BikePanel/{Back, Tiles/BikeTile0..7, Info/Buy}
//   LevelPanel/{Back, Cards/Level0..3, Buy, Start}    ModePanel/{Back, Cards/Mode0..3, Buy, Select}
//   SettingsPanel/{...}    MoreSettingsPanel/{...}
// The coin shop window is the canvas "CoinShop" (Window/{WatchAd, Close}); the loading screen
// the canvas "LoadingScreen".
#pragma once

#include "content/levels.h"

namespace ot {
class Engine;
class MainMenu;
class SceneObject;
}  // namespace ot

namespace ot::content {

inline constexpr int kGarageStartingScore = 500;
inline constexpr int kDriveTypeCount = 4;
inline constexpr int kLevelPrices[kLevelCount] = {0, 5000, 15000, 30000};
inline constexpr int kDriveTypePrices[kDriveTypeCount] = {0, 2000, 2000, 4000};

// Builds the garage's screens into the active scene. `menuMusic` is the menu's music source
// object.
MainMenu& buildGarageMenu(Engine& engine, SceneObject& menuMusic);

}  // namespace ot::content
