// Shared constants of the game: the names of every event on the hub, the text shown when a
// rewarded advert fails, and the drive types.
#pragma once

#include <array>
#include <string_view>

namespace ot {

struct Constants {
    // Event names; each holds its own name. Emitters and listeners always take the name from
    // here, so a typo is a compile error rather than a silent miss.
    struct EventName {
        static constexpr std::string_view OnShowGamePauseSettings = "OnShowGamePauseSettings";
        static constexpr std::string_view OnUpdateGameScore = "OnUpdateGameScore";
        static constexpr std::string_view OnUpdateGameCheckTime = "OnUpdateGameCheckTime";
        static constexpr std::string_view OnEndGame = "OnEndGame";
        static constexpr std::string_view OnShowGameHealthImage = "OnShowGameHealthImage";
        static constexpr std::string_view OnShowCoinNotEnough = "OnShowCoinNotEnough";
        static constexpr std::string_view OnUpdateCoin = "OnUpdateCoin";
        static constexpr std::string_view UpdateGarageBikeShow = "UpdateGarageBikeShow";
        static constexpr std::string_view GameReviveTimeOut = "GameReviveTimeOut";
        static constexpr std::string_view OnGameRevive = "OnGameRevive";
        static constexpr std::string_view OnAddScore = "OnAddScore";
        static constexpr std::string_view OnAddTime = "OnAddTime";
        static constexpr std::string_view OnUpdateWheelieView = "OnUpdateWheelieView";
    };

    // Every event name, for listings (the dump, tests).
    static const std::array<std::string_view, 13>& AllEventNames();

    // Toast text after a rewarded advert did not pay out.
    static constexpr std::string_view WatchAdsFailed = "Failed to load Ads";

    // The first two values of the stored drive-type index ("SelectedDriveType"); 2 and 3 are
    // the same two modes on a road without traffic.
    enum class GameDriveType { Time = 0, Endless = 1 };
};

using GameDriveType = Constants::GameDriveType;

// Drive types stored in "SelectedDriveType": 0 .. kDriveTypeCount - 1.
inline constexpr int kDriveTypeCount = 4;

// Drive types 0 and 2 run a countdown; 1 and 3 are endless.
constexpr bool isTimedDriveType(int driveType) {
    return driveType == 0 || driveType == 2;
}
// Drive types 2 and 3 ride an empty road.
constexpr bool hasTrafficDriveType(int driveType) {
    return driveType != 2 && driveType != 3;
}

}  // namespace ot
