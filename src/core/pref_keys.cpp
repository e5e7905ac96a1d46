/*
 * Gives typed access to the preference store: the plain reads and writes forward to it, and the
 * index and flag helpers build on the int versions. Index reads are clamped on the way out,
 * leaving the stored value as it was.
 */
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

int readIndexPref(IntKey key, int count, int def) {
    const int stored = readPref(key, def);
    // A count of zero or less leaves no valid range, so the stored value passes through. With
    // count 4, a stored 7 reads as 3 and -2 as 0.
    if (count <= 0 || (stored >= 0 && stored < count)) return stored;
    const int chosen = stored < 0 ? 0 : count - 1;
    // Some readers look every frame: one line per key and value is enough.
    static std::mutex mutex;
    // Holds its own copy of the name, since the key's view may point into a short-lived
    // IndexedKey.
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
