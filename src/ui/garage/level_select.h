// The level shop panel: levels (road scenes) bought with coins at the prices the scene sets,
// the selection, and the start of a ride in the chosen level with a loading bar while the
// level scene loads. Level i is owned when "Level<i>" is 3; its scene is "Level<i + 1>".
//
// The panel talks to the main menu directly (its coin label and coin shop window); it emits
// no event.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace ot {

class MainMenu;
class Selectable;
class Slider;
class Text;

class LevelSelect : public Component {
  public:
    OT_COMPONENT(LevelSelect)

    std::vector<Ref<SceneObject>> selectionIcons;  // highlight of the selected level
    std::vector<Ref<SceneObject>> locks;     // lock on each level not owned; length: level count
    std::vector<int> levelPrices;            // price of each level, coins
    std::vector<Ref<Text>> levelPriceTexts;  // price label of each level
    Ref<SceneObject> buyButton;              // shown only while the selected level is not owned
    Ref<Selectable> startButton;             // the ride button, dimmed on a level not owned
    Ref<SceneObject> Loading;                // shown when a ride is being started
    Ref<SceneObject> LoadingScene;           // the loading screen during the load
    Ref<Slider> LoadingBar;                  // load progress, 0 to 100

    void start() override;

    void UpdateSelection(int id);
    // A level button.
    void SelectLevel(int id);
    // The buy button.
    void BuySelectedLevel();
    // The play button: loads the chosen level when it is owned.
    void StartLevel();
    // Shows the loading screen and loads `levelName`, moving the bar every frame.
    Routine LevelCoroutine(std::string levelName);

    int currentIdForTests() const { return currentID; }
    void dumpFields(nlohmann::json& fields) const override;

  private:
    int levelCount() const { return static_cast<int>(locks.size()); }
    int priceOf(int id) const;

    Ref<MainMenu> mainMenu;  // found when the panel starts
    int currentID = 0;       // the selected level
};

}  // namespace ot
