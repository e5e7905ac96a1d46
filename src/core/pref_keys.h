// Every key of the preference store in one place, each with its type, plus the helpers for
// the indexed families ("Bike3") and for stored yes/no flags.
//
// A key constant carries its type, so `readPref(PrefKey::Coins)` reads an int and
// `writePref(PrefKey::MusicVolume, 0.7f)` writes a float; writing a float to an int key does
// not compile. Absent keys read as the read site's default (0 unless the site gives one).
//
// Flags: owned items and most on/off settings store 3 for yes and 0 for no, and readers test
// for exactly 3. "sm_mu" and "UseKeyboard" store 1 for yes instead. `flagYesValue` knows which.
#pragma once

#include <array>
#include <string_view>

namespace ot {

struct IntKey {
    std::string_view name;
};
struct FloatKey {
    std::string_view name;
};

// A family key: a prefix directly followed by the decimal index, no separator, no leading
// zeros ("Level0", "DriveType12"). The text is held inline, so building it allocates nothing.
// Every family holds ints.
class IndexedKey {
  public:
    IndexedKey(std::string_view prefix, int index);
    std::string_view name() const { return {text_.data(), size_}; }
    operator IntKey() const { return {name()}; }  // valid while this object lives

  private:
    std::array<char, 32> text_{};
    std::size_t size_ = 0;
};

namespace PrefKey {

// Progress.
inline constexpr IntKey Coins{"Coins"};                          // coin balance
inline constexpr FloatKey MaxDistance{"MaxDistance"};            // best ride, whole metres
inline constexpr IntKey CurrentBike{"CurrentBike"};              // bike index ridden next
inline constexpr IntKey CurrentLevel{"CurrentLevel"};            // level index chosen
inline constexpr IntKey CurrentDriveType{"CurrentDriveType"};    // last selected in the shop
inline constexpr IntKey SelectedDriveType{"SelectedDriveType"};  // drive type of the rides, 0-3
inline constexpr IntKey FirstRun{"FirstRun"};                    // flag: first-run step done
inline constexpr IntKey FirstHelp{"FirstHelp"};                  // flag: ride help shown once

// Controls and settings.
inline constexpr IntKey SteerMode{"SteerMode"};          // 0 accelerometer, 1 buttons, 2 wheel
inline constexpr IntKey ThrottleMode{"ThrottleMode"};    // 0 auto, 1 manual
inline constexpr FloatKey SteerSpeed{"SteerSpeed"};      // steering responsiveness
inline constexpr IntKey UseKeyboard{"UseKeyboard"};      // flag (1 = yes): keyboard controls
inline constexpr IntKey Vibrate{"Vibrate"};              // flag: camera shake
inline constexpr FloatKey MusicVolume{"MusicVolume"};    // 0..1
inline constexpr FloatKey FXVolume{"FXVolume"};          // 0..1
inline constexpr IntKey sm_mu{"sm_mu"};                  // flag (1 = yes): music on
inline constexpr FloatKey EngineVolume{"EngineVolume"};  // settings slider only
inline constexpr IntKey Quality{"Quality"};              // graphics quality level
inline constexpr IntKey Resolution{"Resolution"};        // 0, 1, 2: "500", "720P", "1080P"
inline constexpr IntKey ShowDistance{"ShowDistance"};    // flag
inline constexpr IntKey CoinAudio{"CoinAudio"};          // flag
inline constexpr IntKey Effect{"Effect"};                // flag
inline constexpr IntKey PauseOnFocusLoss{"PauseOnFocusLoss"};  // flag, on when absent
inline constexpr IntKey FrameRateCap{"FrameRateCap"};  // 0 display, 30, 60, 120 fps, unlimited
inline constexpr IntKey RealisticControl{"RealisticControl"};  // flag
inline constexpr IntKey Difficulty{"Difficulty"};              // written, never read
inline constexpr IntKey LevelID{"LevelID"};                    // read, never written
inline constexpr IntKey Aspect{"Aspect"};                      // written at first run, never read
inline constexpr FloatKey NativeWidth{"NativeWidth"};          // device screen, pixels
inline constexpr FloatKey NativeHeight{"NativeHeight"};        // device screen, pixels

// Family prefixes.
inline constexpr std::string_view BikePrefix = "Bike";            // flag: bike owned
inline constexpr std::string_view LevelPrefix = "Level";          // flag: level owned
inline constexpr std::string_view DriveTypePrefix = "DriveType";  // flag: drive type owned
inline constexpr std::string_view CarPrefix = "Car";              // 3, never read

}  // namespace PrefKey

inline IndexedKey BikeKey(int index) {
    return {PrefKey::BikePrefix, index};
}
inline IndexedKey LevelKey(int index) {
    return {PrefKey::LevelPrefix, index};
}
inline IndexedKey DriveTypeKey(int index) {
    return {PrefKey::DriveTypePrefix, index};
}
inline IndexedKey CarKey(int index) {
    return {PrefKey::CarPrefix, index};
}

// Reads and writes through the process-wide preference store.
int readPref(IntKey key, int def = 0);
float readPref(FloatKey key, float def = 0.f);
void writePref(IntKey key, int value);
void writePref(FloatKey key, float value);
void writePref(IntKey key, float value) = delete;   // an int key takes an int
void writePref(IntKey key, double value) = delete;  // an int key takes an int
void writePref(IntKey key, bool value) = delete;    // flags: use writeFlag

// Reads a stored choice among COUNT entries (bike, level, drive type). A value outside
// 0 .. COUNT - 1, as an edited or damaged save may hold, reads as the nearest valid one (for
// "CurrentBike", "CurrentLevel" and the drive-type choices, the nearest one the player owns),
// and a warning names the key the first time each such value is met.
int readIndexPref(IntKey key, int count, int def = 0);

// The stored value meaning yes for a flag key: 1 for "sm_mu" and "UseKeyboard", else 3.
constexpr int flagYesValue(std::string_view key) {
    return key == PrefKey::sm_mu.name || key == PrefKey::UseKeyboard.name ? 1 : 3;
}
// True when KEY reads exactly its yes value (DEF is the read site's default when absent).
bool readFlag(IntKey key, int def = 0);
// Stores the yes value or 0.
void writeFlag(IntKey key, bool on);

}  // namespace ot
