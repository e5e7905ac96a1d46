// Small helpers shared by the garage screens: ownership flags, stored choices kept in
// range, showing or hiding the scene objects a panel refers to, and dump paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/pref_keys.h"
#include "platform/scene/object.h"
#include "platform/scene/scene_object.h"

namespace ot {
class Selectable;
}

namespace ot::garage {

// Whether item `index` of the family `prefix` ("Bike", "Level", "DriveType") is owned.
bool isOwned(std::string_view prefix, int index);

// The stored choice under `key` (0 when absent), kept inside 0 .. count - 1. A value outside
// (a store edited by hand) falls back to the nearest item the player owns, with a log line
// naming the key, rather than reaching past the panel's lists (readIndexPref).
int readStoredIndex(IntKey key, int count);

// Whether `index` is inside 0 .. count - 1; logs `what` and the index when it is not.
bool checkIndex(int index, size_t count, std::string_view what);

// Shows or hides the object, if it is still there.
void setActive(const Ref<SceneObject>& object, bool active);
// Hides every entry, then shows entry `index` (when it is inside the list).
void showOnly(const std::vector<Ref<SceneObject>>& objects, int index);

// The dump's path of the object (or of a component's object), null when absent.
nlohmann::json refPath(const Object* object);
template <class T> nlohmann::json refPath(const Ref<T>& ref) {
    return refPath(static_cast<const Object*>(ref.get()));
}
template <class T> nlohmann::json refPaths(const std::vector<Ref<T>>& refs);

// `value` as a plain decimal integer ("-12", "5000").
std::string plainInt(int value);

// The player's feedback on a purchase, as toasts: what is missing ("Not enough coins: 6500
// more"), what was bought, and why a locked item cannot be ridden or chosen.
void toastCoinsShort(int price, int coins);
void toastBought(std::string_view what, int price);
void toastLocked(std::string_view what);
// Dims `button` (still pressable) while the selected item is not owned.
void dimUnlessOwned(const Ref<Selectable>& button, bool owned);
// `value` in its shortest plain decimal form, never with an exponent ("0", "1234", "14.5").
std::string floatText(float value);

// Adds `amount` to the stored "Coins", stopping at the largest int rather than wrapping
// into a negative balance. Returns the new balance.
int addCoins(int amount);

template <class T> nlohmann::json refPaths(const std::vector<Ref<T>>& refs) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : refs) out.push_back(refPath(r));
    return out;
}

}  // namespace ot::garage
