// The drive-type shop panel: the four drive types (0 timed, 1 endless, 2 timed free ride,
// 3 endless free ride) bought with coins at the prices the scene sets, the selection, and
// the confirm button that records the drive type of the following rides
// ("SelectedDriveType") and hands over to the next panel. Type i is owned when
// "DriveType<i>" is 3.
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace ot {

class MainMenu;
class Selectable;
class Text;

class LevelType : public Component {
  public:
    OT_COMPONENT(LevelType)

    std::vector<Ref<SceneObject>> selectionIcons;  // highlight of the selected type
    std::vector<Ref<SceneObject>> locks;    // lock on each type not owned; length: type count
    std::vector<int> itemPrices;            // price of each type, coins
    std::vector<Ref<Text>> itemPriceTexts;  // price label of each type
    Ref<SceneObject> buyButton;             // shown only while the selected type is not owned
    Ref<Selectable> selectButton;           // the confirm button, dimmed on a type not owned
    Ref<SceneObject> nextMenu;              // opened once a drive type is confirmed

    void start() override;

    void UpdateSelection(int id);
    // A drive-type button.
    void SelectItem(int id);
    // The buy button.
    void BuySelectedItem();
    // The confirm button: records the selected type when it is owned and opens nextMenu.
    void SelectDriveType();

    int currentIdForTests() const { return currentID; }
    void dumpFields(nlohmann::json& fields) const override;

  private:
    int itemCount() const { return static_cast<int>(locks.size()); }
    int priceOf(int id) const;

    Ref<MainMenu> mainMenu;  // found when the panel starts
    int currentID = 0;       // the selected type
};

}  // namespace ot
