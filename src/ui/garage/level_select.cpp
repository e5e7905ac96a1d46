/*
 * Runs the level shop and starts the ride. The selected index follows every valid button press,
 * while the stored choice changes only for an owned level, so browsing a locked level does not
 * alter what is remembered. A purchase unlocks the selected level, takes the coins and stores it
 * as the choice. Starting a ride checks the selection for ownership, then loads the scene of the
 * stored choice in a routine that spreads the wait over frames.
 */
#include "ui/garage/level_select.h"

#include <climits>

#include "core/pref_keys.h"
#include "platform/scene/engine.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui/garage/garage_util.h"
#include "ui/garage/main_menu.h"

namespace ot {

int LevelSelect::priceOf(int id) const {
    // A level with no price set cannot be bought.
    return id >= 0 && static_cast<size_t>(id) < levelPrices.size() ? levelPrices[id] : INT_MAX;
}

void LevelSelect::start() {
    currentID = garage::readStoredIndex(PrefKey::CurrentLevel, levelCount());
    // Looked up once and kept as a reference; each later use tests it for null, so the shop also
    // works without a main menu, only without the coin label and shop window.
    mainMenu = engine().findObjectOfType<MainMenu>();
    for (int i = 0; i < levelCount(); ++i) {
        garage::setActive(locks[i], !garage::isOwned(PrefKey::LevelPrefix, i));
        // The price labels may be fewer than the locks, which set the level count, so each index
        // is checked before use.
        if (static_cast<size_t>(i) < levelPriceTexts.size())
            if (Text* t = levelPriceTexts[i].get()) t->text = garage::plainInt(priceOf(i));
    }
    UpdateSelection(currentID);
    if (garage::isOwned(PrefKey::LevelPrefix, currentID)) garage::setActive(buyButton, false);
    garage::dimUnlessOwned(startButton, garage::isOwned(PrefKey::LevelPrefix, currentID));
}

void LevelSelect::UpdateSelection(int id) {
    garage::showOnly(selectionIcons, id);
}

void LevelSelect::SelectLevel(int id) {
    // Rejected before currentID changes, so a button wired to a wrong index leaves the selection
    // and the stored choice as they were.
    if (!garage::checkIndex(id, locks.size(), "LevelSelect.SelectLevel")) return;
    currentID = id;
    UpdateSelection(id);
    garage::dimUnlessOwned(startButton, garage::isOwned(PrefKey::LevelPrefix, id));
    if (garage::isOwned(PrefKey::LevelPrefix, id)) {
        writePref(PrefKey::CurrentLevel, id);
        garage::setActive(buyButton, false);
    } else {
        garage::setActive(buyButton, true);
    }
}

void LevelSelect::BuySelectedLevel() {
    if (garage::isOwned(PrefKey::LevelPrefix, currentID)) return;
    const int price = priceOf(currentID);
    const int coins = readPref(PrefKey::Coins);
    if (coins < price) {
        garage::toastCoinsShort(price, coins);
        if (MainMenu* menu = mainMenu.get()) garage::setActive(menu->shopWindow, true);
        return;
    }
    // With an empty lock list currentID is still 0, so the index is tested before the list is
    // touched.
    if (currentID < levelCount()) garage::setActive(locks[currentID], false);
    writeFlag(LevelKey(currentID), true);
    writePref(PrefKey::Coins, coins - price);
    // ShowCoins comes after the balance is written, so that the label can pick up the reduced
    // amount.
    if (MainMenu* menu = mainMenu.get()) menu->ShowCoins();
    writePref(PrefKey::CurrentLevel, currentID);
    garage::setActive(buyButton, false);
    garage::dimUnlessOwned(startButton, true);
    garage::toastBought("Level " + garage::plainInt(currentID + 1), price);
}

void LevelSelect::StartLevel() {
    if (!garage::isOwned(PrefKey::LevelPrefix, currentID)) {
        garage::toastLocked("this level");
        return;
    }
    garage::setActive(Loading, true);
    // The stored choice, kept in range like the selection (an edited store must not name a
    // scene that does not exist).
    const int level = garage::readStoredIndex(PrefKey::CurrentLevel, levelCount());
    // Scene names count from one and ownership keys from zero: index 3 is owned under "Level3" but
    // loads the scene "Level4".
    startRoutine(LevelCoroutine("Level" + garage::plainInt(level + 1)));
}

// The name is taken by value because the caller passes a temporary, and the coroutine needs its
// own copy that outlives the call.
Routine LevelSelect::LevelCoroutine(std::string levelName) {
    garage::setActive(LoadingScene, true);
    std::shared_ptr<SceneLoad> load = engine().loadSceneAsync(levelName);
    if (!load) co_return;
    for (;;) {
        if (load->isDone) {
            garage::setActive(LoadingScene, false);
            co_return;
        }
        // Progress runs as a fraction and the bar in percent, so 0.4 moves it to 40. The routine
        // then yields until the next frame, which lets the game keep drawing during the load.
        if (Slider* bar = LoadingBar.get()) bar->setValue(load->progress * 100.0f);
        co_await nextFrame();
    }
}

void LevelSelect::dumpFields(nlohmann::json& f) const {
    f["currentID"] = currentID;
    f["levelPrices"] = levelPrices;
    f["locks"] = garage::refPaths(locks);
    f["selectionIcons"] = garage::refPaths(selectionIcons);
    f["buyButton"] = garage::refPath(buyButton);
    f["mainMenu"] = garage::refPath(mainMenu);
    f["LoadingScene"] = garage::refPath(LoadingScene);
    f["LoadingBar"] = garage::refPath(LoadingBar);
}

}  // namespace ot
