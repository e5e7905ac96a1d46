/*
 * Runs the bike shop panel around one selected index. Startup and the bike buttons refresh the
 * labels, bars and highlight from that index, and the buy button acts on the bike it points to.
 * Bikes count from zero in the stored keys and the panel's lists but from one in the bike table,
 * so table lookups add 1. Ownership is read from the stored flags on each check, so a purchase
 * counts as soon as its flag is written. Coin changes and shortfalls go out as events instead of
 * direct calls to other panels.
 */
#include "ui/garage/bike_select.h"

#include <algorithm>
#include <climits>

#include "core/cfg_mgr.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/base/log.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/garage/garage_util.h"

namespace ot {
namespace {

// A table value as the shop shows it: texts as they are, numbers in their JSON form.
std::string cellText(const nlohmann::json& row, const char* field) {
    // Strings are returned directly because dumping them would add JSON quotes. A number such as
    // 12.5 becomes "12.5", and a missing field gives an empty text.
    auto it = row.find(field);
    if (it == row.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

float cellNumber(const nlohmann::json& row, const char* field) {
    auto it = row.find(field);
    return it != row.end() && it->is_number() ? it->get<float>() : 0.0f;
}

void setText(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}

}  // namespace

bool BikeSelect::isOwned(int id) const {
    return garage::isOwned(PrefKey::BikePrefix, id);
}

void BikeSelect::start() {
    currentID = garage::readStoredIndex(PrefKey::CurrentBike, bikeCount());
    for (int i = 0; i < bikeCount(); ++i) garage::setActive(locks[i], !isOwned(i));
    garage::setActive(buyButton, !isOwned(currentID));
    UpdateProperty(currentID);
    UpdateSelection(currentID);
}

// Leaves the row in motoBikeData, which updateBars reads without a null check, so the bars are
// refreshed only once the row is known to exist. With no row, the labels and bars keep what they
// showed before.
void BikeSelect::UpdateProperty(int id) {
    motoBikeData = CfgMgr::getInstance().GetMotoBikeData(id + 1);
    if (!motoBikeData) {
        logWarning("BikeSelect: the bike table has no row " + std::to_string(id + 1));
        return;
    }
    const nlohmann::json& row = *motoBikeData;
    auto price = row.find("needMoney");
    setText(currentBikePrice,
            garage::plainInt(price != row.end() && price->is_number() ? price->get<int>() : 0) +
                " COINS");
    setText(currentBikeNameLab, cellText(row, "name"));
    setText(currentBikeDecLab, cellText(row, "desc"));
    setText(currentBikeAccLab, cellText(row, "acceleration"));
    setText(currentBikeMaxSpeedLab, cellText(row, "maxSpeed"));
    setText(currentBikeSideAccLab, cellText(row, "sideAcc"));
    updateBars();
}

// Scans the rows of all the shop's bikes for the best value of each figure. With top speeds of
// 180, 240 and 200, the first bike's bar is filled to 180 / 240 = 0.75. If no bike has a positive
// value the bar is emptied, which also avoids dividing by zero.
void BikeSelect::updateBars() {
    struct Figure {
        const char* field;
        const Ref<Image>& bar;
    };
    const Figure figures[] = {{"acceleration", currentBikeAccBar},
                              {"maxSpeed", currentBikeMaxSpeedBar},
                              {"sideAcc", currentBikeSideAccBar}};
    CfgMgr& cfg = CfgMgr::getInstance();
    for (const Figure& f : figures) {
        Image* bar = f.bar.get();
        if (!bar) continue;
        float best = 0;
        for (int i = 0; i < bikeCount(); ++i)
            if (const nlohmann::json* row = cfg.GetMotoBikeData(i + 1))
                best = std::max(best, cellNumber(*row, f.field));
        bar->fillAmount = best > 0 ? cellNumber(*motoBikeData, f.field) / best : 0;
    }
}

void BikeSelect::UpdateSelection(int id) {
    garage::showOnly(selectionIcons, id);
}

// Looks the row up again, so motoBikeData matches currentID afterwards; the purchase relies on
// this for the bike's name.
int BikeSelect::GetMotoBikePrice() {
    motoBikeData = CfgMgr::getInstance().GetMotoBikeData(currentID + 1);
    if (!motoBikeData) return INT_MAX;  // no row: never affordable
    auto price = motoBikeData->find("needMoney");
    // A missing or non-numeric price counts as the largest int, not as 0, so such a row does not
    // make the bike free.
    return price != motoBikeData->end() && price->is_number() ? price->get<int>() : INT_MAX;
}

void BikeSelect::OnBtnSelectBike(int id) {
    if (!garage::checkIndex(id, locks.size(), "BikeSelect.OnBtnSelectBike")) return;
    currentID = id;
    UpdateProperty(id);
    UpdateSelection(id);
    // Sent for locked bikes too, so that they can be previewed; the ownership branch below decides
    // only whether the choice is stored.
    NotificationCenter::GetInstance().Emit(Constants::EventName::UpdateGarageBikeShow, {id});
    if (isOwned(id)) {
        writePref(PrefKey::CurrentBike, id);
        garage::setActive(buyButton, false);
    } else {
        garage::setActive(buyButton, true);
    }
}

void BikeSelect::OnBtnBuyBike() {
    if (isOwned(currentID)) return;
    const int price = GetMotoBikePrice();
    const int coins = readPref(PrefKey::Coins);
    if (coins >= price) {
        if (currentID < bikeCount()) garage::setActive(locks[currentID], false);
        writeFlag(BikeKey(currentID), true);
        writePref(PrefKey::Coins, coins - price);
        garage::setActive(buyButton, false);
        writePref(PrefKey::CurrentBike, currentID);
        // Emitted after the new balance is stored, so a listener that reads it sees the reduced
        // amount: 8000 coins less a price of 5000 gives 3000.
        NotificationCenter::GetInstance().Emit(Constants::EventName::OnUpdateCoin);
        const std::string name = motoBikeData ? motoBikeData->value("name", "") : "";
        garage::toastBought(name.empty() ? "Bike " + garage::plainInt(currentID + 1) : name, price);
    } else {
        garage::toastCoinsShort(price, coins);
        NotificationCenter::GetInstance().Emit(Constants::EventName::OnShowCoinNotEnough);
    }
}

void BikeSelect::dumpFields(nlohmann::json& f) const {
    f["currentID"] = currentID;
    f["selectionIcons"] = garage::refPaths(selectionIcons);
    f["locks"] = garage::refPaths(locks);
    f["buyButton"] = garage::refPath(buyButton);
    f["currentBikePrice"] = garage::refPath(currentBikePrice);
    f["currentBikeNameLab"] = garage::refPath(currentBikeNameLab);
    f["motoBikeData"] = motoBikeData ? motoBikeData->value("id", nlohmann::json()) : nullptr;
}

}  // namespace ot
