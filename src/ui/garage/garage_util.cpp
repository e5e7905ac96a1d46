/*
 * Gives the garage panels one shared way to check ownership, restore stored choices, switch scene
 * objects, tell the player about purchases and name objects in dumps. Flags and coins are read
 * from the stored preferences on each call, with nothing cached here. The helpers that change an
 * object skip a reference that yields null, so callers need not test it first.
 */
#include "ui/garage/garage_util.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/base/std_compat.h"  // <charconv>
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/ui/selectable.h"
#include "services/sys_func.h"

namespace ot::garage {

bool isOwned(std::string_view prefix, int index) {
    return readFlag(IndexedKey(prefix, index));
}

int readStoredIndex(IntKey key, int count) {
    // An empty list has no valid index, so the 0 returned here must still be checked by the caller
    // before it is used on a list.
    return count <= 0 ? 0 : readIndexPref(key, count);
}

void toastCoinsShort(int price, int coins) {
    // Widened before subtracting: a missing price arrives as the largest int, and taking a
    // negative balance from it would overflow an int.
    const long long missing = static_cast<long long>(price) - coins;
    SysFunc::GetInstance().ShowToast("Not enough coins: " + std::to_string(missing) + " more");
}

void toastBought(std::string_view what, int price) {
    SysFunc::GetInstance().ShowToast(std::string(what) + " bought for " + plainInt(price) +
                                     " coins");
}

void toastLocked(std::string_view what) {
    SysFunc::GetInstance().ShowToast("Buy " + std::string(what) + " first");
}

void dimUnlessOwned(const Ref<Selectable>& button, bool owned) {
    if (Selectable* b = button.get()) b->dimmed = !owned;
}

bool checkIndex(int index, size_t count, std::string_view what) {
    if (index >= 0 && static_cast<size_t>(index) < count) return true;
    // The count is made signed before 1 is taken off, so an empty list is reported as 0..-1 and
    // not as a wrapped unsigned number.
    logWarning(std::string(what) + ": index " + std::to_string(index) + " is outside 0.." +
               std::to_string(static_cast<int>(count) - 1));
    return false;
}

void setActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->setActive(active);
}

void showOnly(const std::vector<Ref<SceneObject>>& objects, int index) {
    for (const auto& o : objects) setActive(o, false);
    if (index >= 0 && static_cast<size_t>(index) < objects.size()) setActive(objects[index], true);
}

nlohmann::json refPath(const Object* object) {
    if (!object) return nullptr;
    // Components have no path of their own, so they are named by the scene object that carries
    // them.
    if (auto* c = dynamic_cast<const Component*>(object))
        return c->engine().pathOf(c->sceneObject());
    if (auto* o = dynamic_cast<const SceneObject*>(object)) return o->engine().pathOf(*o);
    return nullptr;
}

std::string plainInt(int value) {
    return std::to_string(value);
}

std::string floatText(float value) {
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (result.ec != std::errc()) return std::to_string(value);
    return std::string(buf, result.ptr);
}

int addCoins(int amount) {
    // Summed in a wider type so that the clamp sees the true result: 2147483000 plus 10000 is
    // stored as 2147483647.
    const long long sum = static_cast<long long>(readPref(PrefKey::Coins)) + amount;
    const int coins = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
    writePref(PrefKey::Coins, coins);
    return coins;
}

}  // namespace ot::garage
