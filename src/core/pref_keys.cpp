#include "core/pref_keys.h"

#include <charconv>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "platform/prefs/pref_store.h"

namespace ot {

IndexedKey::IndexedKey(std::string_view prefix, int index) {
    // The longest 32-bit int, -2147483648, takes 11 characters, so reserving 12 means to_chars
    // cannot run out of room. Prefixes may have up to 20 characters.
    if (prefix.size() + 12 > text_.size()) throw std::length_error("IndexedKey: prefix too long");
    std::memcpy(text_.data(), prefix.data(), prefix.size());
    char* end = text_.data() + text_.size();
    size_ = static_cast<std::size_t>(std::to_chars(text_.data() + prefix.size(), end, index).ptr -
                                     text_.data());
}

int readPref(IntKey key, int def) {
    return prefs().getInt(key.name, def);
}
float readPref(FloatKey key, float def) {
    return prefs().getFloat(key.name, def);
}
void writePref(IntKey key, int value) {
    prefs().setInt(key.name, value);
}
void writePref(FloatKey key, float value) {
    prefs().setFloat(key.name, value);
}

namespace {

// The family whose items a choice key picks among, or empty for a plain index.
std::string_view ownedFamily(std::string_view key) {
    if (key == PrefKey::CurrentBike.name) return PrefKey::BikePrefix;
    if (key == PrefKey::CurrentLevel.name) return PrefKey::LevelPrefix;
    if (key == PrefKey::CurrentDriveType.name || key == PrefKey::SelectedDriveType.name)
        return PrefKey::DriveTypePrefix;
    return {};
}

// The owned item nearest to `from` (an end of the range), else the starter item 0: an edited
// save must not put the player on a bike, level or drive type they never bought.
int nearestOwned(std::string_view family, int from, int count) {
    if (family.empty()) return from;
    const int step = from == 0 ? 1 : -1;
    for (int i = from; i >= 0 && i < count; i += step)
        if (readFlag(IndexedKey(family, i))) return i;
    return 0;
}

}  // namespace

int readIndexPref(IntKey key, int count, int def) {
    const int stored = readPref(key, def);
    if (count <= 0 || (stored >= 0 && stored < count)) return stored;
    const int chosen = nearestOwned(ownedFamily(key.name), stored < 0 ? 0 : count - 1, count);
    // Some readers look every frame: one line per key and value is enough.
    static std::mutex mutex;
    static std::vector<std::pair<std::string, int>> warned;
    std::lock_guard lock(mutex);
    for (const auto& [name, value] : warned)
        if (value == stored && name == key.name) return chosen;
    warned.emplace_back(key.name, stored);
    logWarning("saved " + std::string(key.name) + " " + std::to_string(stored) +
               " is not one of 0.." + std::to_string(count - 1) + "; using " +
               std::to_string(chosen));
    return chosen;
}

bool readFlag(IntKey key, int def) {
    // A stored 1 under a key whose yes value is 3 reads as false.
    return readPref(key, def) == flagYesValue(key.name);
}
void writeFlag(IntKey key, bool on) {
    writePref(key, on ? flagYesValue(key.name) : 0);
}

}  // namespace ot
