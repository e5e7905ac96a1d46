#include "core/pref_keys.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/prefs/pref_store.h"

namespace ot {

IndexedKey::IndexedKey(std::string_view prefix, int index) {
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

bool readFlag(IntKey key, int def) {
    return readPref(key, def) == flagYesValue(key.name);
}
void writeFlag(IntKey key, bool on) {
    writePref(key, on ? flagYesValue(key.name) : 0);
}

}  // namespace ot
