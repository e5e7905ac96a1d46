/*
 * Runs the drive-type shop, where choosing and confirming are separate steps. Pressing an owned
 * type, or buying one, stores it as the panel's remembered choice; only the confirm button also
 * records it for the coming rides and moves on to the next panel. Locked types can be selected to
 * see and buy them, but they are not stored, and confirming one only shows a message. Ownership is
 * read from the stored flags each time, so a type just bought can be confirmed at once.
 */
#include "ui/garage/level_type.h"

#include <climits>

#include "core/pref_keys.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "ui/garage/garage_util.h"
#include "ui/garage/main_menu.h"

namespace ot {

int LevelType::priceOf(int id) const {
    // A type with no price set cannot be bought.
    return id >= 0 && static_cast<size_t>(id) < itemPrices.size() ? itemPrices[id] : INT_MAX;
}

void LevelType::start() {
    // Restores the choice kept under CurrentDriveType, not SelectedDriveType, so the panel reopens
    // on the last owned type pressed even if it was not confirmed.
    currentID = garage::readStoredIndex(PrefKey::CurrentDriveType, itemCount());
    mainMenu = engine().findObjectOfType<MainMenu>();
    for (int i = 0; i < itemCount(); ++i) {
        garage::setActive(locks[i], !garage::isOwned(PrefKey::DriveTypePrefix, i));
        if (static_cast<size_t>(i) < itemPriceTexts.size())
            if (Text* t = itemPriceTexts[i].get()) t->text = garage::plainInt(priceOf(i));
    }
    UpdateSelection(currentID);
    if (garage::isOwned(PrefKey::DriveTypePrefix, currentID)) garage::setActive(buyButton, false);
    garage::dimUnlessOwned(selectButton, garage::isOwned(PrefKey::DriveTypePrefix, currentID));
}

void LevelType::UpdateSelection(int id) {
    garage::showOnly(selectionIcons, id);
}

void LevelType::SelectItem(int id) {
    // The later code indexes the locks by currentID, so a bad index is turned away before it can
    // become the selection.
    if (!garage::checkIndex(id, locks.size(), "LevelType.SelectItem")) return;
    currentID = id;
    UpdateSelection(id);
    garage::dimUnlessOwned(selectButton, garage::isOwned(PrefKey::DriveTypePrefix, id));
    if (garage::isOwned(PrefKey::DriveTypePrefix, id)) {
        writePref(PrefKey::CurrentDriveType, id);
        garage::setActive(buyButton, false);
    } else {
        garage::setActive(buyButton, true);
    }
}

void LevelType::BuySelectedItem() {
    // Leaving early for an owned type keeps a repeated press from charging twice.
    if (garage::isOwned(PrefKey::DriveTypePrefix, currentID)) return;
    const int price = priceOf(currentID);
    const int coins = readPref(PrefKey::Coins);
    // The shortfall path returns before anything is written. With a price of 3000 and 1200 coins,
    // the toast asks for 1800 more and the coin shop window opens if the main menu was found.
    if (coins < price) {
        garage::toastCoinsShort(price, coins);
        if (MainMenu* menu = mainMenu.get()) garage::setActive(menu->shopWindow, true);
        return;
    }
    if (currentID < itemCount()) garage::setActive(locks[currentID], false);
    writeFlag(DriveTypeKey(currentID), true);
    writePref(PrefKey::Coins, coins - price);
    if (MainMenu* menu = mainMenu.get()) menu->ShowCoins();
    writePref(PrefKey::CurrentDriveType, currentID);
    garage::setActive(buyButton, false);
    garage::dimUnlessOwned(selectButton, true);
    garage::toastBought("Drive mode " + garage::plainInt(currentID + 1), price);
}

void LevelType::SelectDriveType() {
    if (!garage::isOwned(PrefKey::DriveTypePrefix, currentID)) {
        garage::toastLocked("this drive mode");
        return;
    }
    // Both keys are written, so the type used for rides and the one highlighted when the panel
    // reopens agree after confirming.
    writePref(PrefKey::SelectedDriveType, currentID);
    writePref(PrefKey::CurrentDriveType, currentID);
    garage::setActive(nextMenu, true);
    // The next panel is opened before this one hides itself, which leaves the hand-over as the
    // last thing this handler does.
    sceneObject().setActive(false);
}

void LevelType::dumpFields(nlohmann::json& f) const {
    f["currentID"] = currentID;
    f["itemPrices"] = itemPrices;
    f["locks"] = garage::refPaths(locks);
    f["selectionIcons"] = garage::refPaths(selectionIcons);
    f["buyButton"] = garage::refPath(buyButton);
    f["nextMenu"] = garage::refPath(nextMenu);
    f["mainMenu"] = garage::refPath(mainMenu);
}

}  // namespace ot
