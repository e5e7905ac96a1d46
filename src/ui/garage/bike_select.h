// The bike shop panel: browse the bikes with their name, description, price and three
// performance figures from the bike table, see which are locked, buy one with coins, and pick
// the one to ride. Bike i is described by bike-table row i + 1 and owned when "Bike<i>" is 3.
//
// A selected bike that is not owned is shown (labels, the model on the stand) but never
// stored as "CurrentBike": that key always holds the last owned bike selected or bought.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/scene/component.h"

namespace ot {

class Image;
class Text;

class BikeSelect : public Component {
  public:
    OT_COMPONENT(BikeSelect)

    std::vector<Ref<SceneObject>> selectionIcons;  // highlight on the selected bike's button
    std::vector<Ref<SceneObject>> locks;  // lock on each bike not owned; its length: bike count
    Ref<SceneObject> buyButton;           // shown only while the selected bike is not owned
    Ref<Text> currentBikePrice;           // "needMoney" + " COINS"
    Ref<Text> currentBikeNameLab;         // "name"
    Ref<Text> currentBikeDecLab;          // "desc"
    Ref<Text> currentBikeAccLab;          // "acceleration"
    Ref<Text> currentBikeSideAccLab;      // "sideAcc"
    Ref<Text> currentBikeMaxSpeedLab;     // "maxSpeed"
    // Bars beside the three figures: each filled to the figure's share of the best value
    // among the shop's bikes (optional).
    Ref<Image> currentBikeAccBar;
    Ref<Image> currentBikeSideAccBar;
    Ref<Image> currentBikeMaxSpeedBar;

    void start() override;

    // Fills the labels (and bars) from the table row of bike `id`.
    void UpdateProperty(int id);
    // Shows the highlight of bike `id` only.
    void UpdateSelection(int id);
    // The price of the selected bike.
    int GetMotoBikePrice();
    // A bike button: selects bike `id` (and stores it as current when it is owned).
    void OnBtnSelectBike(int id);
    // The buy button: buys the selected bike when the coins suffice, else asks for the coin
    // shop window.
    void OnBtnBuyBike();

    int currentIdForTests() const { return currentID; }
    void dumpFields(nlohmann::json& fields) const override;

  private:
    int bikeCount() const { return static_cast<int>(locks.size()); }
    bool isOwned(int id) const;
    void updateBars();

    int currentID = 0;                             // the selected bike
    const nlohmann::json* motoBikeData = nullptr;  // the row last looked up
};

}  // namespace ot
