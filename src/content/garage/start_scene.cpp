/*
 * Builds the first screen as a single canvas whose root carries StartScreen. That component is
 * given the name of the scene to load and the bar for its progress; the rest is decoration,
 * created from back to front.
 */
#include "content/garage/start_scene.h"

#include "content/sounds/sound_bank.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_builder.h"
#include "ui/garage/start_screen.h"

namespace ot::content {

void buildStartScene(Engine& engine) {
    SoundBank::instance().prepareInBackground();

    UiCanvas& canvas = uiCanvas(engine, "Splash");
    SceneObject& root = canvas.sceneObject();
    // Added before the bar exists, so loadingBar is filled in further down, still within this
    // builder.
    StartScreen& start = root.addComponent<StartScreen>();
    start.levelName = "Garage";

    uiImage(root, "Backdrop", UiPlace::fill(), Vec4(0.05f, 0.06f, 0.08f, 1));
    // The road icon, large and dim, behind the title.
    uiImage(root, "Road", UiPlace::at({0.5f, 1}, {0, 0}, {900, 420}), Vec4(1, 1, 1, 0.05f),
            Icon::Road)
        .raycastTarget = false;
    uiImage(root, "Bike", UiPlace::at({0.5f, 0.5f}, {0, -150}, {150, 110}), ui_style::kAccent,
            Icon::Bike)
        .raycastTarget = false;
    Text& title =
        uiLabel(root, "Title", UiPlace::at({0.5f, 0.5f}, {0, -50}, {800, 90}), "OVERTAKE", 72);
    title.bold = true;
    Text& tagline = uiLabel(root, "Tagline", UiPlace::at({0.5f, 0.5f}, {0, 20}, {800, 40}),
                            "Ride fast. Pass close. Earn your bike.", ui_style::kBodySize);
    tagline.color = ui_style::kTextDim;

    // The bar runs from 0 to 100, so progress is written as a percentage, not a fraction. It is a
    // display: no handle, no dragging, no focus, and no transition that would tint it as a
    // disabled control.
    Slider& bar =
        uiSlider(root, "LoadingBar", UiPlace::at({0.5f, 1}, {0, -110}, {560, 14}), 0, 100, 0);
    bar.interactable = false;
    bar.showHandle = false;
    bar.transition = Transition::None;
    bar.navigable = false;
    start.loadingBar = &bar;
    Text& loading = uiLabel(root, "Loading", UiPlace::at({0.5f, 1}, {0, -64}, {560, 36}), "LOADING",
                            ui_style::kSmallSize);
    loading.color = ui_style::kTextDim;
}

void registerStartScene(Engine& engine) {
    engine.registerScene("Start", buildStartScene);
}

}  // namespace ot::content
