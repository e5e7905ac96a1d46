// The screen side of the simulated advert network: the object "_Ads", kept across scene
// loads, whose component pumps the network once a frame (so its events reach the game on
// the main thread, in the frame) and draws the advert that is on the screen above
// everything else, taking every press while it is up.
//
// The tree (names as in the dump):
//   _Ads               AdOverlay, UiCanvas (drawn over every other canvas)
//     Rewarded         full-screen: the advert, "Reward in N", a progress bar, Skip
//     Interstitial     full-screen: the advert, "Close in N", then its Close button
//
// Escape and the gamepad's B work Skip and Close (each panel is a navigation group). An
// interstitial can be closed only after kCloseAfterSeconds, as a real one.
#pragma once

#include "platform/scene/component.h"

namespace ot {
class Image;
class Text;
}  // namespace ot

namespace ot::ads {

class AdOverlay : public Component {
  public:
    OT_COMPONENT(AdOverlay)

    static constexpr int kSortOrder = 1000;          // above the game's canvases and below toasts
    static constexpr double kCloseAfterSeconds = 3;  // wall clock, from the interstitial's start

    // Makes sure the current engine has the overlay object (nothing without an engine).
    static void ensure();

    // The buttons: the player closes the advert (a rewarded one early, without its reward).
    void Skip();
    void Close();

    void awake() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    void build();
    void refresh();

    Ref<SceneObject> rewarded;
    Ref<SceneObject> interstitial;
    Ref<Text> countdown;
    Ref<Image> progress;
    Ref<SceneObject> closeButton;
    Ref<Text> closeCountdown;
    double interstitialStartMs = 0;
    int closeShownSeconds = -1;  // the whole seconds "Close in" shows
};

}  // namespace ot::ads
