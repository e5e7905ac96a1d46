/*
 * Builds the settings card over a dimmed layer and ties its controls to a GamePauseSettings
 * component placed on that layer. Each control gets a listener that calls a handler of the
 * component, and its address is stored in a field there, so the handler can reach the control it
 * serves. The listeners keep references to the component, so it has to live as long as the
 * widgets, as it does with both under one root object.
 */
#include "content/garage/game_pause_settings_panel.h"

#include "content/garage/menu_kit.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_builder.h"
#include "ui/garage/game_pause_settings.h"

namespace ot::content {

namespace {
constexpr float kSteerSpeedMin = 4, kSteerSpeedMax = 30;  // the first run stores 14
constexpr Vec4 kPauseBackdrop{0.0f, 0.0f, 0.0f, 0.58f};   // as the race's other overlays
}  // namespace

GamePauseSettings& buildGamePauseSettings(Transform& parent) {
    // The layer dims the ride and keeps presses off the display below.
    Image& layer =
        uiPanel(parent.sceneObject(), "PauseSettings", UiPlace::fill(), kPauseBackdrop, 0);
    SceneObject& root = layer.sceneObject();
    GamePauseSettings& screen = root.addComponent<GamePauseSettings>();
    SceneObject& p =
        uiPanel(root, "Card", UiPlace::at({0.5f, 0.5f}, {0, 0}, {700, 540})).sceneObject();
    Text& title = uiLabel(p, "Title", UiPlace::at({0.5f, 0}, {0, 20}, {600, 60}), "SETTINGS",
                          ui_style::kTitleSize);
    title.bold = true;

    // The rows of the card start at y 104, 176, 248 and 320: a step of 72 with controls 56 high
    // leaves 16 between them.
    menu::caption(p, "SteerSpeedCaption", {28, 104}, 230, "Steer speed");
    Slider& speed = uiSlider(p, "SteerSpeed", UiPlace::at({0, 0}, {250, 104}, {320, 56}),
                             kSteerSpeedMin, kSteerSpeedMax, 14);
    // The listener drops the new value, since SetSteerSpeed takes no argument; the handler depends
    // on screen.steerSpeed, which must be set before the slider first reports a change.
    speed.onValueChanged.addListener("GamePauseSettings.SetSteerSpeed",
                                     [&screen](float) { screen.SetSteerSpeed(); });
    screen.steerSpeed = &speed;
    // Placed from the card's right edge: 700 - 28 - 90 puts its left side at 582, just past the
    // slider, which ends at 250 + 320 = 570.
    Text& value = uiLabel(p, "SteerValue", UiPlace::at({1, 0}, {-28, 104}, {90, 56}), "14",
                          ui_style::kBodySize, HAlign::Right);
    value.bold = true;
    screen.steerValueText = &value;

    // Options in the order of the stored values: tilt 0, buttons 1, wheel 2; auto 0, manual 1.
    menu::caption(p, "SteerModeCaption", {28, 176}, 230, "Steering");
    Dropdown& steer = uiDropdown(p, "SteerMode", UiPlace::at({0, 0}, {250, 176}, {300, 56}),
                                 {"Tilt", "Buttons", "Wheel"}, 1);
    // As the option's index is the stored value, labels may be reworded but not moved; a new mode
    // belongs at the end of the list.
    steer.onValueChanged.addListener("GamePauseSettings.SelectSteerMode",
                                     [&screen](int) { screen.SelectSteerMode(); });
    screen.steerMode = &steer;

    menu::caption(p, "ThrottleModeCaption", {28, 248}, 230, "Throttle");
    Dropdown& throttle = uiDropdown(p, "ThrottleMode", UiPlace::at({0, 0}, {250, 248}, {300, 56}),
                                    {"Automatic", "Manual"}, 0);
    throttle.onValueChanged.addListener("GamePauseSettings.SelectThrottleMode",
                                        [&screen](int) { screen.SelectThrottleMode(); });
    screen.throttleMode = &throttle;

    Toggle& keyboard = uiToggle(p, "UseKeyboard", UiPlace::at({0, 0}, {28, 320}, {320, 56}),
                                "Use keyboard", false);
    keyboard.onValueChanged.addListener("GamePauseSettings.SetUseKeyboard",
                                        [&screen](bool) { screen.SetUseKeyboard(); });
    screen.useKeyboard = &keyboard;
    Toggle& music = uiToggle(p, "Music", UiPlace::at({0, 0}, {380, 320}, {300, 56}), "Music", true);
    music.onValueChanged.addListener("GamePauseSettings.ToggleMusic",
                                     [&screen](bool) { screen.ToggleMusic(); });
    screen.musicToggle = &music;

    Button& close = uiButton(p, "Back", UiPlace::at({0.5f, 1}, {0, -28}, {300, 70}), "BACK");
    close.onClick.addListener("GamePauseSettings.OnBtnClose", [&screen] { screen.OnBtnClose(); });

    return screen;
}

}  // namespace ot::content
