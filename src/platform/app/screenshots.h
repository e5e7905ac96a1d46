// Where the F12 key puts its screenshots, and what it calls them: the player's pictures
// folder (XDG_PICTURES_DIR of the user-dirs file, else ~/Pictures), or the game's data folder
// where there is neither, named by the time they were taken.
#pragma once

#include <ctime>
#include <string>

namespace ot {

// The folder a screenshot goes to; an existing folder, or `dataDir` (which the caller makes).
std::string screenshotFolder(const std::string& dataDir);

// "overtake-20270102-054012-345.png" for the local time `when` and its milliseconds.
std::string screenshotFileName(std::time_t when, int milliseconds);

}  // namespace ot
