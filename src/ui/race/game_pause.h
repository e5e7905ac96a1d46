// The pause menu: resume, retry, exit to the garage, and the in-race settings. While it is up
// the game's time scale is 0; leaving it sets it back to 1. Escape and the pad's B work its
// resume button (the scene makes that button the panel's back control).
#pragma once

#include <string>

#include "platform/scene/component.h"

namespace ot {

class GamePause : public Component {
  public:
    OT_COMPONENT(GamePause)

    std::string garageName = "Garage";  // scene loaded by the exit button
    // When true, Pause does nothing: the heads-up display sets it from the end of a ride
    // until a revive, so the menu cannot freeze or unfreeze a dead ride.
    bool isFinished = false;

    void Pause();
    void Resume();
    // A fresh ride: the current scene loaded again.
    void Retry();
    // Loads the garage in the background.
    void Exit();
    void OnBtnSettings();

    // The game's window lost focus or was minimised: a running ride pauses behind this menu,
    // as its pause button would, unless the player turned that off ("PauseOnFocusLoss").
    // Nothing happens outside a ride, while time already stands still (this menu, the
    // in-race settings, a death) or once the ride is over. True when it paused.
    static bool PauseWhenAway(Engine& engine);

    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
