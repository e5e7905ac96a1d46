// The garage's main menu and the anchor of the garage scene. At creation it starts the
// advertising service and the menu music; when it starts it writes the first-run defaults
// (once per installation), fixes the screen resolution and shows the coins and best
// distance. It keeps the coin label current, opens the coin shop window when a purchase
// lacks coins, pays 1000 coins for a watched rewarded advert, and offers the handlers the
// menu's buttons call: show, hide and toggle panels, load scenes, open store pages, quit.
//
// The developer keys (H erases every saved key, E adds 10000 coins) work only when the
// developer setting is on (settings.json; off in the shipped file).
#pragma once

#include <string>

#include "platform/scene/component.h"

namespace ot {

class ArgArray;
class AudioSource;
class Text;

class MainMenu : public Component {
  public:
    OT_COMPONENT(MainMenu)

    Ref<Text> totalCoins;            // shows the coin balance
    Ref<Text> maxDistanceText;       // shows the best distance
    int startingScore = 0;           // coins granted once, on the first run
    Ref<SceneObject> shopWindow;     // the coin shop window, opened when coins are short
    Ref<AudioSource> bgAudioSource;  // the menu music source

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Panels.
    void SetTrue(SceneObject* target);
    void SetFalse(SceneObject* target);
    void ToggleObject(SceneObject* target);
    // Quits the game.
    void Exit();
    // Loads the scene `name` at the end of the frame.
    void LoadLevel(const std::string& name);
    // The store pages of an app and of its developer.
    void OpenAPP(const std::string& packageName);
    void OpenDeveloper(const std::string& packageName);
    // Event handlers; the arguments are ignored.
    void OnUpdateCoin(const ArgArray& args);
    void OnShowCoinNotEnough(const ArgArray& args);
    // The coins-for-an-advert button: 1000 coins and `target` hidden once the advert paid.
    void WatchAdsForMoney(SceneObject* target);

    // Writes the stored coin balance into totalCoins (the shops call this after a purchase).
    void ShowCoins();

    // The store page addresses as they are opened on this platform.
    static std::string AppPageUri(const std::string& packageName);
    static std::string DeveloperPageUri(const std::string& packageName);

    void dumpFields(nlohmann::json& fields) const override;

  private:
    void writeFirstRunDefaults();
};

}  // namespace ot
