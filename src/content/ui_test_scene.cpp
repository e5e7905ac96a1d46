/*
 * Lays out a demonstration screen in two panels and wires its controls to a UiTestScreen component
 * on the canvas object. A control's event runs a small lambda that calls the matching handler; the
 * handler turns the value into words and passes them to show, which keeps the bare text in
 * lastEvent and writes it to the status line. The builder fills in the component's label pointers
 * as it creates the labels, so the handlers test them for null before use.
 */
#include "content/ui_test_scene.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"
#include "platform/ui/toggle_group.h"
#include "platform/ui/ui_builder.h"

namespace ot::content {
namespace {

std::string fixed(float v, int decimals) {
    char buf[32];
    // snprintf never writes past buf, so a result longer than 31 characters is cut short. 0.7 with
    // two decimals gives "0.70".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

// A caption on the left of a settings row; the control takes the right part.
Text& testRowCaption(SceneObject& panel, const std::string& name, float y,
                     const std::string& text) {
    Text& t = uiLabel(panel, name, UiPlace::at({0, 0}, {32, y}, {200, 56}), text,
                      ui_style::kBodySize, HAlign::Left);
    t.color = ui_style::kTextDim;
    return t;
}

UiPlace rowControl(float y, float width = 300) {
    // The caption runs from x 32 to 232, so a control at 236 clears it by 4. The default width
    // ends at 536, inside the 580-wide panel.
    return UiPlace::at({0, 0}, {236, y}, {width, 56});
}

}  // namespace

void UiTestScreen::show(std::string text) {
    // Recorded even when there is no status label, and without the "Last: " prefix, so a dump
    // holds just the event's own words.
    lastEvent = text;
    if (status) status->text = "Last: " + text;
}

void UiTestScreen::OnApply() {
    show("Apply clicked");
}
void UiTestScreen::OnPause() {
    show("Pause clicked");
}
void UiTestScreen::OnEffects(bool on) {
    show(std::string("Effects ") + (on ? "on" : "off"));
}
void UiTestScreen::OnVibrate(bool on) {
    show(std::string("Vibrate ") + (on ? "on" : "off"));
}
void UiTestScreen::OnMusic(float v) {
    // Two decimals, the same form as the label's starting text "0.70", so the readout keeps its
    // shape when the slider moves.
    if (musicValue) musicValue->text = fixed(v, 2);
    show("Music " + fixed(v, 2));
}
void UiTestScreen::OnSteerSpeed(float v) {
    if (steerValue) steerValue->text = fixed(v, 0);
    show("Steer speed " + fixed(v, 0));
}
void UiTestScreen::OnQuality(int i) {
    show("Quality " + std::to_string(i));
}
void UiTestScreen::OnCode(const std::string& code) {
    // The quotes keep an empty code visible: it is reported as Code "".
    show("Code \"" + code + "\"");
}
void UiTestScreen::OnScroll(float v) {
    show("Scroll " + fixed(v, 2));
}
void UiTestScreen::OnHold(const std::string& what, bool down) {
    // Serves all the hold buttons; the button's object name comes first, as in "Throttle down" and
    // then "Throttle up".
    show(what + (down ? " down" : " up"));
}

void UiTestScreen::dumpFields(nlohmann::json& f) const {
    // Empty until the first event, although the status line already reads "Last: none" by then.
    f["lastEvent"] = lastEvent;
}

void buildUiTestScene(Engine& engine) {
    UiCanvas& canvas = uiCanvas(engine, "Canvas");
    SceneObject& root = canvas.sceneObject();
    // The lambdas below capture this component by reference, so it has to outlive any control that
    // can still raise an event.
    UiTestScreen& screen = root.addComponent<UiTestScreen>();

    // Something to see the panels over: a sky and a road.
    uiImage(root, "Sky", UiPlace::fill(0, 0, 0, 300), Vec4(0.36f, 0.55f, 0.78f, 1)).raycastTarget =
        false;
    // The insets of 300 below the sky and 420 above the ground meet without gap or overlap on a
    // canvas 720 high. Neither image is a raycast target, so the backdrop takes no pointer hits.
    uiImage(root, "Ground", UiPlace::fill(0, 420, 0, 0), Vec4(0.22f, 0.23f, 0.25f, 1))
        .raycastTarget = false;

    // Top bar: title, coins, pause.
    uiLabel(root, "Title", UiPlace::at({0, 0}, {40, 18}, {500, 60}), "UI TEST",
            ui_style::kTitleSize, HAlign::Left)
        .bold = true;
    Image& coinBack =
        uiPanel(root, "Coins", UiPlace::at({1, 0}, {-140, 22}, {240, 56}), ui_style::kPanel, 28);
    uiImage(coinBack.sceneObject(), "Icon", UiPlace::at({0, 0.5f}, {10, 0}, {40, 40}),
            Vec4(1.0f, 0.82f, 0.2f, 1), Icon::Coin);
    // The left inset of 60 keeps the number clear of the coin icon, which ends at 10 + 40 = 50.
    uiLabel(coinBack.sceneObject(), "Amount", UiPlace::fill(60, 0, 16, 0), "12500",
            ui_style::kBodySize, HAlign::Right)
        .bold = true;
    Button& pause =
        uiIconButton(root, "Pause", UiPlace::at({1, 0}, {-40, 18}, {64, 64}), Icon::Pause);
    pause.onClick.addListener("UiTestScreen.OnPause", [&screen] { screen.OnPause(); });

    // Left: a settings panel.
    SceneObject& settings =
        uiPanel(root, "Settings", UiPlace::at({0, 0}, {40, 100}, {580, 590})).sceneObject();
    uiLabel(settings, "Heading", UiPlace::at({0, 0}, {32, 16}, {400, 50}), "SETTINGS",
            ui_style::kHeadingSize, HAlign::Left)
        .bold = true;

    Toggle& effects =
        uiToggle(settings, "Effects", UiPlace::at({0, 0}, {32, 80}, {250, 56}), "Effects", true);
    effects.onValueChanged.addListener("UiTestScreen.OnEffects",
                                       [&screen](bool on) { screen.OnEffects(on); });
    Toggle& vibrate =
        uiToggle(settings, "Vibrate", UiPlace::at({0, 0}, {300, 80}, {250, 56}), "Vibrate", false);
    vibrate.style = ToggleStyle::Checkbox;
    // A checkbox needs its label moved to the right of the box, here by 60. This requires uiToggle
    // to have made a child called "Label" that carries a UiRect; the chain has no fallback if
    // either is absent.
    vibrate.sceneObject().transform().find("Label")->sceneObject().getComponent<UiRect>()->stretch(
        60, 0, 0, 0);
    vibrate.onValueChanged.addListener("UiTestScreen.OnVibrate",
                                       [&screen](bool on) { screen.OnVibrate(on); });

    // From here the settings rows are 70 apart and 56 high, which leaves 14 between them. A
    // caption and its control must be given the same y to line up.
    testRowCaption(settings, "MusicCaption", 150, "Music");
    // Narrower than the default 300 to make room for the readout: 236 + 230 = 466, and the value
    // label starts at 476.
    Slider& music = uiSlider(settings, "Music", rowControl(150, 230), 0, 1, 0.7f);
    music.onValueChanged.addListener("UiTestScreen.OnMusic",
                                     [&screen](float v) { screen.OnMusic(v); });
    // Assigned after the listener is added. A change event before this point would still reach the
    // status text, because OnMusic skips a null label.
    screen.musicValue = &uiLabel(settings, "MusicValue", UiPlace::at({0, 0}, {476, 150}, {80, 56}),
                                 "0.70", ui_style::kBodySize, HAlign::Right);

    testRowCaption(settings, "SteerCaption", 220, "Steer speed");
    Slider& steer = uiSlider(settings, "SteerSpeed", rowControl(220, 230), 0, 10, 4, true);
    steer.onValueChanged.addListener("UiTestScreen.OnSteerSpeed",
                                     [&screen](float v) { screen.OnSteerSpeed(v); });
    screen.steerValue = &uiLabel(settings, "SteerValue", UiPlace::at({0, 0}, {476, 220}, {80, 56}),
                                 "4", ui_style::kBodySize, HAlign::Right);

    testRowCaption(settings, "QualityCaption", 290, "Quality");
    Dropdown& quality =
        uiDropdown(settings, "Quality", rowControl(290), {"Low", "Medium", "High"}, 1);
    quality.onValueChanged.addListener("UiTestScreen.OnQuality",
                                       [&screen](int i) { screen.OnQuality(i); });

    testRowCaption(settings, "CodeCaption", 360, "Code");
    InputField& code = uiInputField(settings, "Code", rowControl(360), "Developer code");
    code.onEndEdit.addListener("UiTestScreen.OnCode",
                               [&screen](const std::string& s) { screen.OnCode(s); });

    Button& apply = uiButton(settings, "Apply", UiPlace::at({0, 0}, {32, 450}, {250, 80}), "APPLY");
    apply.onClick.addListener("UiTestScreen.OnApply", [&screen] { screen.OnApply(); });
    Button& locked =
        uiButton(settings, "Locked", UiPlace::at({0, 0}, {300, 450}, {250, 80}), "LOCKED");
    // Has no listener: it is there to show the disabled look beside the working Apply button.
    locked.interactable = false;

    // Right: the riding display's pieces.
    SceneObject& hud =
        uiPanel(root, "Hud", UiPlace::at({0, 0}, {660, 100}, {580, 590})).sceneObject();
    uiLabel(hud, "Heading", UiPlace::at({0, 0}, {32, 16}, {400, 50}), "RIDE",
            ui_style::kHeadingSize, HAlign::Left)
        .bold = true;
    // Fixed sample text, like the distance beside it; no pointer to either label is kept, so no
    // handler changes them.
    uiLabel(hud, "Speed", UiPlace::at({0, 0}, {32, 70}, {300, 70}), "42.5 KMH",
            ui_style::kTitleSize, HAlign::Left)
        .bold = true;
    uiLabel(hud, "Distance", UiPlace::at({1, 0}, {-32, 70}, {220, 70}), "1234 M",
            ui_style::kHeadingSize, HAlign::Right);

    Text& fuelCaption = testRowCaption(hud, "FuelCaption", 150, "Fuel");
    (void)fuelCaption;
    uiPanel(hud, "FuelTrack", UiPlace::at({0, 0}, {236, 168}, {310, 20}), ui_style::kTrack, 10);
    // Takes exactly the track's rectangle, so the uncovered part of the track shows how much is
    // missing. At 0.65 the fill covers 201.5 of the 310 units. A change to the position or size of
    // one must be made to the other.
    Image& fuel =
        uiPanel(hud, "FuelFill", UiPlace::at({0, 0}, {236, 168}, {310, 20}), ui_style::kAccent, 10);
    fuel.fillMethod = FillMethod::Horizontal;
    fuel.fillAmount = 0.65f;

    testRowCaption(hud, "WheelieCaption", 210, "Wheelie 2.4S");
    Scrollbar& band =
        uiScrollbar(hud, "RotationBar", UiPlace::at({0, 0}, {236, 224}, {310, 28}), 0, 0.4f);
    band.interactable = false;
    band.transition = Transition::None;  // a meter, not a disabled control
    band.handleColor = Vec4(0.3f, 0.85f, 0.4f, 1);

    testRowCaption(hud, "ScrollCaption", 270, "Scroll");
    Scrollbar& scroll =
        uiScrollbar(hud, "Scroll", UiPlace::at({0, 0}, {236, 284}, {310, 28}), 0.3f, 0.25f);
    scroll.onValueChanged.addListener("UiTestScreen.OnScroll",
                                      [&screen](float v) { screen.OnScroll(v); });

    testRowCaption(hud, "LoadingCaption", 330, "Loading");
    Slider& loading =
        uiSlider(hud, "LoadingBar", UiPlace::at({0, 0}, {236, 344}, {310, 28}), 0, 100, 35);
    // A slider used as a progress bar: no input, no handle, no listener. Without a transition it
    // does not take on a disabled look, and 35 in a range of 0 to 100 shows as about a third.
    loading.interactable = false;
    loading.showHandle = false;
    loading.transition = Transition::None;

    // Hold buttons, as the steer and throttle buttons of the ride (arrow keys work them too).
    struct Hold {
        const char* name;
        Icon icon;
        Key key;
        float x;
    };
    // With buttons 108 wide, the steer pair spans 32 to 140 and 152 to 260, while the throttle
    // ends at 548, which leaves the same margin of 32 at the right edge of the panel.
    for (const Hold& h : {Hold{"SteerLeft", Icon::ArrowLeft, Key::LeftArrow, 32},
                          Hold{"SteerRight", Icon::ArrowRight, Key::RightArrow, 152},
                          Hold{"Throttle", Icon::ArrowUp, Key::UpArrow, 440}}) {
        PointerHandler& p =
            uiHoldButton(hud, h.name, UiPlace::at({0, 0}, {h.x, 400}, {108, 108}), h.icon, h.key);
        // The lambdas outlive the loop, and h refers to an element of a temporary list that ends
        // with it. Each lambda therefore captures its own copy of the name; capturing h by
        // reference would leave it dangling.
        const std::string what = h.name;
        p.onPointerDown.addListener("UiTestScreen.OnHold",
                                    [&screen, what] { screen.OnHold(what, true); });
        p.onPointerUp.addListener("UiTestScreen.OnHold",
                                  [&screen, what] { screen.OnHold(what, false); });
    }

    // Every built-in icon, in a row.
    SceneObject& icons = uiObject(hud, "Icons", UiPlace::at({0, 0}, {32, 530}, {516, 40}));
    // Starts at 1, passing over the enum's value 0, and includes Icon::Ad. An icon added after Ad
    // would not appear until this bound is changed. Steps of 27 leave 3 between icons 24 wide, so
    // the row of 516 holds 19 of them: the last would end at 18 x 27 + 24 = 510.
    for (int i = 1; i < static_cast<int>(Icon::Ad) + 1; ++i) {
        const Icon icon = static_cast<Icon>(i);
        uiImage(icons, std::string(ui_style::iconName(icon)),
                UiPlace::at({0, 0}, {static_cast<float>(i - 1) * 27.0f, 8}, {24, 24}),
                ui_style::kText, icon)
            .raycastTarget = false;
    }

    // Spans both panels along the bottom edge of the canvas. Until this pointer is set, show only
    // records the event in lastEvent.
    screen.status = &uiLabel(root, "Status", UiPlace::at({0.5f, 1}, {0, -4}, {1200, 26}),
                             "Last: none", ui_style::kSmallSize);
    screen.status->color = ui_style::kTextDim;
}

}  // namespace ot::content
