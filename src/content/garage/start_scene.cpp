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
    StartScreen& start = root.addComponent<StartScreen>();
    start.levelName = "Garage";

    uiImage(root, "Backdrop", UiPlace::fill(), Vec4(0.05f, 0.06f, 0.08f, 1));
    // A road running into the distance under the title.
    uiImage(root, "Road", UiPlace::at({0.5f, 1}, {0, 0}, {520, 300}), Vec4(0.13f, 0.14f, 0.17f, 1))
        .raycastTarget = false;
    for (int i = 0; i < 4; ++i)
        uiImage(root, "Dash" + std::to_string(i),
                UiPlace::at({0.5f, 1}, {0, -20.0f - 72.0f * static_cast<float>(i)},
                            {14.0f - 2.5f * static_cast<float>(i), 40}),
                Vec4(0.95f, 0.85f, 0.35f, 1))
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

    Slider& bar =
        uiSlider(root, "LoadingBar", UiPlace::at({0.5f, 0.5f}, {0, 110}, {560, 18}), 0, 100, 0);
    bar.interactable = false;
    bar.showHandle = false;
    bar.transition = Transition::None;
    bar.navigable = false;
    start.loadingBar = &bar;
    Text& loading = uiLabel(root, "Loading", UiPlace::at({0.5f, 0.5f}, {0, 150}, {560, 36}),
                            "LOADING", ui_style::kSmallSize);
    loading.color = ui_style::kTextDim;
}

void registerStartScene(Engine& engine) {
    engine.registerScene("Start", buildStartScene);
}

}  // namespace ot::content
