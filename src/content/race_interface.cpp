/*
 * Builds the whole in-ride interface as one template: a Hud canvas with the riding display and
 * controls, and an Overlays canvas for pause, settings, time over, revive and result. Each build
 * function creates its objects, ties its buttons to the component that handles them, and returns
 * that component or the parts others need. buildRaceInterface adds GameScene last and hands it
 * those references, so that is where display and overlays are joined. The figures written into the
 * labels are only starting texts.
 */
#include "content/race_interface.h"

#include "content/garage/game_pause_settings_panel.h"
#include "content/rider_controls.h"
#include "content/sounds/sound_bank.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "platform/audio/audio_source.h"
#include "platform/base/platform_caps.h"
#include "platform/scene/engine.h"
#include "platform/ui/nav_group.h"
#include "platform/ui/ui_builder.h"
#include "ui/garage/game_pause_settings.h"
#include "ui/race/game_pause.h"
#include "ui/race/game_result.h"
#include "ui/race/game_revive.h"
#include "ui/race/game_scene.h"
#include "ui/race/game_time_over.h"
#include "ui/race/score_animation.h"
#include "ui/race/starting_help.h"
#include "ui/race/watch_replay.h"
#include "ui/race/wheelie_widget.h"

namespace ot::content {
namespace {

// The race's colours beside the UI's palette: coins gold, seconds green, a crash red.
constexpr Vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};
constexpr Vec4 kGreen{0.42f, 0.93f, 0.5f, 1.0f};
// The low alpha keeps the road visible through the full-screen tint.
constexpr Vec4 kCrash{0.85f, 0.06f, 0.04f, 0.30f};
constexpr Vec4 kBackdrop{0.0f, 0.0f, 0.0f, 0.58f};
constexpr Vec4 kTimeOver{0.72f, 0.10f, 0.06f, 0.88f};
constexpr Vec4 kCard{0.07f, 0.08f, 0.10f, 1.0f};  // menu cards hide what lies under them

constexpr float kEdge = 24;  // margin of the display from the screen's edges

Text& label(SceneObject& parent, const char* name, const UiPlace& place, const char* text,
            float size, HAlign align = HAlign::Center, bool bold = false,
            Vec4 color = ui_style::kText) {
    Text& t = uiLabel(parent, name, place, text, size, align);
    t.bold = bold;
    t.color = color;
    return t;
}

// A full-screen dimmed layer with a centred card; returns the layer (the card is "Card").
Image& overlayLayer(SceneObject& parent, const char* name, Vec2 cardSize) {
    // The layer, not the card, carries the overlay's component and NavGroup, so backdrop, card and
    // logic are switched together through one object.
    Image& layer = uiPanel(parent, name, UiPlace::fill(), kBackdrop, 0);
    uiPanel(layer.sceneObject(), "Card", UiPlace::at({0.5f, 0.5f}, {0, 0}, cardSize), kCard);
    return layer;
}

// Works only on a layer from overlayLayer, which names the child "Card"; rename it there and this
// lookup has to follow.
SceneObject& card(Image& layer) {
    return layer.sceneObject().transform().find("Card")->sceneObject();
}

template <class Fn>
Button& menuButton(SceneObject& parent, const char* name, const UiPlace& place, const char* text,
                   const char* handler, Fn fn, bool primary = false) {
    // A primary button keeps the colour uiButton gave it; the others turn to the panel colour, so
    // one action stands out on each card. The handler string is the name the listener is
    // registered under.
    Button& b = uiButton(parent, name, place, text);
    if (!primary) b.color = ui_style::kPanelLight;
    b.onClick.addListener(handler, std::move(fn));
    return b;
}

// A number on the right of a caption: one row of the result card.
Text& figureRow(SceneObject& parent, const char* name, float y, const char* caption,
                Vec4 color = ui_style::kText) {
    // The caption gets its own object name, so "Coins" finds the figure and "CoinsCaption" its
    // caption. The temporary string lives until the label call ends, so the pointer from c_str
    // stays valid throughout it.
    label(parent, (std::string(name) + "Caption").c_str(), UiPlace::at({0, 0}, {48, y}, {260, 52}),
          caption, ui_style::kBodySize, HAlign::Left, false, ui_style::kTextDim);
    return label(parent, name, UiPlace::at({1, 0}, {-48, y}, {300, 52}), "0",
                 ui_style::kHeadingSize, HAlign::Right, true, color);
}

// --- the riding display --------------------------------------------------------------------------

struct HudParts {
    // Carries the parts buildHud made to buildRaceInterface, because the GameScene that needs them
    // does not exist yet while the display is being built.
    Ref<SceneObject> healthImage, timeTrialMenu, pauseButton, distancePanel;
    Ref<Text> speed, distance, seconds, hundredths, total, coinAward, timeAward;
    Ref<WheelieWidget> wheelie;
};

// Positions are margins from the anchored edge or corner, so a negative x or y moves a part
// inwards from the right or the bottom. Moving one part usually means moving its neighbours, since
// the gaps are worked out by hand.
HudParts buildHud(SceneObject& hud) {
    HudParts p;

    Image& crash = uiImage(hud, "HealthImage", UiPlace::fill(), kCrash);
    // The tint covers the whole display, so it must let pointer hits through to the pause button
    // and the rider controls.
    crash.raycastTarget = false;
    crash.sceneObject().setActive(false);  // up from a crash until the ride's end
    p.healthImage = &crash.sceneObject();

    // Top left: speed, and the distance under it.
    SceneObject& speed =
        uiPanel(hud, "Speed", UiPlace::at({0, 0}, {kEdge, kEdge}, {310, 84})).sceneObject();
    p.speed =
        &label(speed, "Value", UiPlace::fill(20, 0, 16, 0), "0.0 KMH", 42, HAlign::Left, true);
    // The speed panel ends at 24 + 84 = 108 and this one starts at 24 + 96 = 120, which leaves 12
    // px between them.
    SceneObject& distance =
        uiPanel(hud, "Distance", UiPlace::at({0, 0}, {kEdge, kEdge + 96}, {310, 58})).sceneObject();
    uiImage(distance, "Icon", UiPlace::at({0, 0.5f}, {14, 0}, {38, 38}), ui_style::kTextDim,
            Icon::Road)
        .raycastTarget = false;
    p.distancePanel = &distance;
    p.distance = &label(distance, "Value", UiPlace::fill(64, 0, 18, 0), "0 M",
                        ui_style::kHeadingSize, HAlign::Left, true);

    // Top centre: the countdown clock of the timed drive types.
    SceneObject& clock =
        uiPanel(hud, "TimeTrial", UiPlace::at({0.5f, 0}, {0, kEdge}, {236, 96})).sceneObject();
    uiImage(clock, "Icon", UiPlace::at({0, 0.5f}, {16, 0}, {46, 46}), kGreen, Icon::Clock)
        .raycastTarget = false;
    // The time is three labels, so the seconds can be much larger than the rest. The seconds are
    // right-aligned in a box from 70 to 162 and the hundredths left-aligned from 174, so both sit
    // close to the point between them whatever their digits.
    p.seconds = &label(clock, "Seconds", UiPlace::at({0, 0.5f}, {70, 0}, {92, 80}), "30", 64,
                       HAlign::Right, true);
    label(clock, "Point", UiPlace::at({0, 0.5f}, {160, 8}, {14, 50}), ".", ui_style::kHeadingSize,
          HAlign::Center, true);
    p.hundredths = &label(clock, "Hundredths", UiPlace::at({0, 0.5f}, {174, 8}, {50, 50}), "00",
                          ui_style::kHeadingSize, HAlign::Left, true, ui_style::kTextDim);
    p.timeTrialMenu = &clock;

    // Top right: the coin total and the pause button in the corner.
    SceneObject& coins =
        uiPanel(hud, "Coins", UiPlace::at({1, 0}, {-(kEdge + 84), kEdge + 6}, {230, 62}),
                ui_style::kPanel, 31)
            .sceneObject();
    uiImage(coins, "Icon", UiPlace::at({0, 0.5f}, {10, 0}, {44, 44}), kGold, Icon::Coin)
        .raycastTarget = false;
    p.total = &label(coins, "Total", UiPlace::fill(62, 0, 20, 0), "0", ui_style::kHeadingSize,
                     HAlign::Right, true);
    // The button covers 24 to 96 px from the right edge and the coin panel ends at 24 + 84 = 108,
    // again a gap of 12 px.
    Button& pause = uiIconButton(hud, "PauseButton", UiPlace::at({1, 0}, {-kEdge, kEdge}, {72, 72}),
                                 Icon::Pause);
    pause.color = ui_style::kPanel;
    // Escape works as this button while riding. It is kept out of focus navigation, so it cannot
    // take the selection from the keys that steer.
    pause.keyBinding = Key::Escape;
    pause.navigable = false;
    p.pauseButton = &pause.sceneObject();

    // Award pop-ups: coins under the total, seconds under the clock.
    SceneObject& coinPop =
        uiObject(hud, "CoinAward", UiPlace::at({1, 0}, {-(kEdge + 84), kEdge + 76}, {230, 56}));
    // Same right edge and width as the coin panel, 8 px under it: the panel ends at 30 + 62 = 92
    // and the pop-up starts at 100.
    p.coinAward = &label(coinPop, "Label", UiPlace::fill(), "+5", ui_style::kTitleSize,
                         HAlign::Right, true, kGold);
    // The centre column is stacked without overlap: the clock ends at 120, this pop-up runs from
    // 146 to 202, and the wheelie counter starts at 208.
    SceneObject& timePop = uiObject(hud, "TimeAward", UiPlace::at({0.5f, 0}, {0, 146}, {320, 56}));
    Text& timeLabel = label(timePop, "Label", UiPlace::fill(), "TIME +5S", ui_style::kTitleSize,
                            HAlign::Center, true, kGreen);
    // The animation sits on the label itself, which is also the object handed to GameScene as
    // awardTimeLab.
    timeLabel.sceneObject().addComponent<ScoreAnimation>().value = 8;
    p.timeAward = &timeLabel;

    // The wheelie counter, under the clock.
    Image& wheeliePanel = uiPanel(hud, "Wheelie", UiPlace::at({0.5f, 0}, {0, 208}, {300, 116}));
    SceneObject& w = wheeliePanel.sceneObject();
    WheelieWidget& widget = w.addComponent<WheelieWidget>();
    label(w, "Caption", UiPlace::at({0, 0}, {20, 8}, {200, 30}), "WHEELIE", ui_style::kSmallSize,
          HAlign::Left, true, ui_style::kTextDim);
    // The widget lives on the panel and is given its labels and bar here, so each one added to the
    // counter needs its pointer set as well.
    widget.timeLab = &label(w, "Time", UiPlace::at({0, 0}, {20, 36}, {150, 50}), "0.0S",
                            ui_style::kTitleSize, HAlign::Left, true);
    uiImage(w, "CoinIcon", UiPlace::at({1, 0}, {-90, 44}, {34, 34}), kGold, Icon::Coin)
        .raycastTarget = false;
    widget.scoreLab = &label(w, "Score", UiPlace::at({1, 0}, {-20, 36}, {66, 50}), "0",
                             ui_style::kHeadingSize, HAlign::Right, true, kGold);
    Scrollbar& bar =
        uiScrollbar(w, "RotationBar", UiPlace::at({0.5f, 1}, {0, -14}, {260, 16}), 0, 0);
    // The bar only shows a value: the player can neither drag it nor move the focus to it.
    bar.interactable = false;
    bar.transition = Transition::None;  // a meter, not a disabled control
    bar.navigable = false;
    bar.handleColor = kGreen;
    widget.rotationBar = &bar;
    p.wheelie = &widget;

    // First-ride help, low in the middle between the thumbs' controls, where the menus
    // cover it when a ride ends with the help still up.
    Image& help = uiPanel(hud, "Help", UiPlace::at({0.5f, 1}, {0, -126}, {520, 150}));
    // The panel lies in the riding area, so pointer hits must pass through it to whatever is
    // below.
    help.raycastTarget = false;
    SceneObject& h = help.sceneObject();
    h.addComponent<StartingHelp>();
    label(h, "Heading", UiPlace::at({0.5f, 0}, {0, 10}, {480, 36}), "HOW TO RIDE",
          ui_style::kSmallSize, HAlign::Center, true, kGold);
    label(h, "Steer", UiPlace::at({0.5f, 0}, {0, 46}, {480, 30}),
          "Steer with the arrows, the buttons or a tilt", ui_style::kSmallSize);
    label(h, "Overtake", UiPlace::at({0.5f, 0}, {0, 78}, {480, 30}),
          "Pass cars close and fast for a reward", ui_style::kSmallSize);
    label(h, "Wheelie", UiPlace::at({0.5f, 0}, {0, 110}, {480, 30}),
          "Hold a wheelie: 5 coins a second", ui_style::kSmallSize);

    // The controls join the Hud canvas, so its switched-off navigation covers them too.
    buildRiderControls(hud.transform());
    return p;
}

// --- the overlays
// ----------------------------------------------------------------------------------

GamePause& buildPause(SceneObject& overlays) {
    // The card's height follows from its buttons: the fourth starts at 110 + 3 * 84 = 362 and ends
    // at 432, leaving 38 px at the foot of 470. A fifth button needs a card 84 px taller.
    Image& layer = overlayLayer(overlays, "Pause", {460, 470});
    GamePause& pause = layer.sceneObject().addComponent<GamePause>();
    SceneObject& c = card(layer);
    label(c, "Title", UiPlace::at({0.5f, 0}, {0, 26}, {400, 60}), "PAUSED", ui_style::kTitleSize,
          HAlign::Center, true);
    // The handlers outlive this function, so they capture a Ref by value instead of the local
    // reference. Each one checks get() first, and a click that finds the component gone does
    // nothing.
    Ref<GamePause> ref(&pause);
    const float x = 0, y0 = 110, step = 84;
    Button& resume = menuButton(
        c, "Resume", UiPlace::at({0.5f, 0}, {x, y0}, {360, 70}), "RESUME", "GamePause.Resume",
        [ref] {
            if (GamePause* p = ref.get()) p->Resume();
        },
        true);
    // Escape and the pad's B resume, as the pause key went in.
    NavGroup& nav = layer.sceneObject().addComponent<NavGroup>();
    nav.firstSelected = &resume;
    nav.back = &resume;
    // Every opening starts on Resume again, not on the button used last time, so a quick confirm
    // cannot repeat an earlier Retry or Exit.
    nav.rememberSelection = false;
    menuButton(c, "Retry", UiPlace::at({0.5f, 0}, {x, y0 + step}, {360, 70}), "RETRY",
               "GamePause.Retry", [ref] {
                   if (GamePause* p = ref.get()) p->Retry();
               });
    menuButton(c, "Settings", UiPlace::at({0.5f, 0}, {x, y0 + 2 * step}, {360, 70}), "SETTINGS",
               "GamePause.OnBtnSettings", [ref] {
                   if (GamePause* p = ref.get()) p->OnBtnSettings();
               });
    menuButton(c, "Exit", UiPlace::at({0.5f, 0}, {x, y0 + 3 * step}, {360, 70}), "GARAGE",
               "GamePause.Exit", [ref] {
                   if (GamePause* p = ref.get()) p->Exit();
               });
    return pause;
}

GameTimeOver& buildTimeOver(SceneObject& overlays) {
    // A band instead of a dimmed layer: it has no card, no buttons and no NavGroup, so it only
    // informs and something else has to take it down.
    Image& band = uiPanel(overlays, "TimeOver", UiPlace::at({0.5f, 0.5f}, {0, -70}, {1280, 170}),
                          kTimeOver, 0);
    band.raycastTarget = false;  // the bike still coasts under it
    GameTimeOver& timeOver = band.sceneObject().addComponent<GameTimeOver>();
    label(band.sceneObject(), "Title", UiPlace::at({0.5f, 0.5f}, {0, -16}, {900, 90}), "TIME OVER",
          80, HAlign::Center, true);
    label(band.sceneObject(), "Subtitle", UiPlace::at({0.5f, 0.5f}, {0, 50}, {900, 36}),
          "The countdown ran out", ui_style::kBodySize, HAlign::Center, false, ui_style::kText);
    return timeOver;
}

GameRevive& buildRevive(SceneObject& overlays) {
    Image& layer = overlayLayer(overlays, "Revive", {560, 560});
    SceneObject& panel = layer.sceneObject();
    GameRevive& revive = panel.addComponent<GameRevive>();
    revive.delayTime = 5;
    revive.maxReviveTimes = 3;
    // The handler sits on the full-screen layer, not on the card, which is what the hint about
    // tapping elsewhere relies on. No listener is added here. Left navigable, it would be a third
    // stop for the focus beside the two buttons.
    PointerHandler& press = panel.addComponent<PointerHandler>();
    press.navigable = false;

    SceneObject& c = card(layer);
    label(c, "Title", UiPlace::at({0.5f, 0}, {0, 24}, {500, 60}), "RIDE ON?", ui_style::kTitleSize,
          HAlign::Center, true);
    // A corner radius of 75 on a 150 px square makes a full circle; change both together.
    Image& ring = uiPanel(c, "Countdown", UiPlace::at({0.5f, 0}, {0, 96}, {150, 150}),
                          ui_style::kPanelLight, 75);
    ring.raycastTarget = false;
    // The starting text matches delayTime, so change the two together or the first moment shows
    // the wrong number.
    revive.timeoutLab = &label(ring.sceneObject(), "Seconds", UiPlace::fill(), "5", 84,
                               HAlign::Center, true, kGold);
    label(c, "Offer", UiPlace::at({0.5f, 0}, {0, 262}, {500, 40}),
          "Watch an advert to ride on from here", ui_style::kBodySize);
    Ref<GameRevive> ref(&revive);
    Button& watch = menuButton(
        c, "WatchAd", UiPlace::at({0.5f, 0}, {0, 322}, {380, 84}), "WATCH AD",
        "GameRevive.OnBtnRevive",
        [ref] {
            if (GameRevive* r = ref.get()) r->OnBtnRevive();
        },
        true);
    uiImage(watch.sceneObject(), "Icon", UiPlace::at({0, 0.5f}, {22, 0}, {44, 44}),
            ui_style::kWhite, Icon::Ad)
        .raycastTarget = false;
    // Declining ends the ride now rather than when the offer runs out; Escape and the pad's
    // B press it.
    Button& decline = menuButton(c, "NoThanks", UiPlace::at({0.5f, 0}, {0, 420}, {300, 60}),
                                 "NO THANKS", "GameRevive.GameOver", [ref] {
                                     if (GameRevive* r = ref.get()) r->GameOver();
                                 });
    NavGroup& nav = panel.addComponent<NavGroup>();
    // Confirming at once takes the offer and backing out declines it. As the selection is not
    // remembered, a later offer starts on this button again.
    nav.firstSelected = &watch;
    nav.back = &decline;
    nav.rememberSelection = false;
    label(c, "Hint", UiPlace::at({0.5f, 1}, {0, -22}, {500, 34}), "Tap anywhere else to hurry on",
          ui_style::kSmallSize, HAlign::Center, false, ui_style::kTextDim);
    return revive;
}

GameResult& buildResult(SceneObject& overlays) {
    // Taller by the "Watch replay" row where replays can be watched.
    Image& layer = overlayLayer(overlays, "Result", {660, kCanWatchReplays ? 540.0f : 480.0f});
    GameResult& result = layer.sceneObject().addComponent<GameResult>();
    SceneObject& c = card(layer);
    label(c, "Title", UiPlace::at({0.5f, 0}, {0, 24}, {560, 60}), "RIDE OVER", ui_style::kTitleSize,
          HAlign::Center, true);
    // Rows are 62 px apart and 52 high, so the last ends at 290 + 52 = 342. On the 540 px card the
    // bottom buttons begin at 540 - 40 - 76 = 424, below the replay button's end at 414. On the
    // 480 px card they begin at 364, which is why the replay button must be hidden there.
    result.gameScore = &figureRow(c, "Coins", 104, "Coins won", kGold);
    result.distanceText = &figureRow(c, "Distance", 166, "Distance");
    result.overtakeCarTimesText = &figureRow(c, "Overtakes", 228, "Overtakes");
    result.WheelieSecText = &figureRow(c, "Wheelie", 290, "Wheelie");

    // Retry or the garage: a ride that is over cannot be resumed (it would leave the player
    // over a fallen bike with no menu); the revive offer is the way to ride on.
    Ref<GameResult> ref(&result);
    // The two buttons are 280 wide and centred 150 to either side of the middle, so 20 px stay
    // free between them.
    Button& retry = menuButton(
        c, "Retry", UiPlace::at({0.5f, 1}, {-150, -40}, {280, 76}), "RETRY",
        "GameResult.OnBtnRetry",
        [ref] {
            if (GameResult* r = ref.get()) r->OnBtnRetry();
        },
        true);
    Button& exit = menuButton(c, "Exit", UiPlace::at({0.5f, 1}, {150, -40}, {280, 76}), "GARAGE",
                              "GameResult.OnBtnExit", [ref] {
                                  if (GameResult* r = ref.get()) r->OnBtnExit();
                              });
    // The ride just ended, again, from its start.
    WatchReplay& watch = c.addComponent<WatchReplay>();
    Ref<WatchReplay> watchRef(&watch);
    Button& watchButton = menuButton(c, "WatchReplay", UiPlace::at({0.5f, 0}, {0, 366}, {300, 48}),
                                     "Watch replay", "WatchReplay.OnBtnWatch", [watchRef] {
                                         if (WatchReplay* w = watchRef.get()) w->OnBtnWatch();
                                     });
    // The button is built either way and only switched off where replays cannot be watched, so the
    // card's objects are the same on every platform.
    watchButton.sceneObject().setActive(kCanWatchReplays);
    NavGroup& nav = layer.sceneObject().addComponent<NavGroup>();
    nav.firstSelected = &retry;
    // Backing out of a finished ride goes to the garage, since there is no ride to return to.
    nav.back = &exit;
    nav.rememberSelection = false;
    return result;
}

}  // namespace

// Needs no arguments beyond the engine, so it can serve directly as the template's build function.
// The order matters: the display and overlays come first, then GameScene, then the pause listener
// that needs it.
SceneObject& buildRaceInterface(Engine& engine) {
    SceneObject& root = engine.createObject(kRaceInterfaceTemplate);

    // The click source sits on the root, outside both canvases, so hiding the display or an
    // overlay does not switch it off.
    AudioSource& click = root.addComponent<AudioSource>();
    click.clip = sound("click");

    SceneObject& hud = engine.createObject("Hud", &root.transform());
    UiCanvas& hudCanvas = hud.addComponent<UiCanvas>();
    hudCanvas.navigation = false;  // the arrow keys steer
    HudParts parts = buildHud(hud);

    SceneObject& overlays = engine.createObject("Overlays", &root.transform());
    // The menus need a canvas of their own, because the Hud canvas has navigation off while these
    // are worked by keys and pad through their NavGroups. The sort order puts them over the
    // display.
    overlays.addComponent<UiCanvas>().sortOrder = 10;
    GamePause& pause = buildPause(overlays);
    // Built elsewhere and known here only as a Component, so its back button is looked up by the
    // path "Card/Back". If that path finds nothing, the overlay simply gets no NavGroup.
    Component& settings = buildGamePauseSettings(overlays.transform());
    // The in-race settings keep the keys to themselves; Escape is their back button.
    if (Transform* back = settings.sceneObject().transform().find("Card/Back"))
        settings.sceneObject().addComponent<NavGroup>().back =
            back->sceneObject().getComponent<Selectable>();
    GameTimeOver& timeOver = buildTimeOver(overlays);
    GameRevive& revive = buildRevive(overlays);
    GameResult& result = buildResult(overlays);

    // Last, so that every part above has started when it hides the overlays: the in-race
    // settings overlay applies the stored settings when it starts.
    GameScene& scene = root.addComponent<GameScene>();
    // These fields are set after addComponent has returned, so GameScene cannot use them in its
    // constructor. A new part of the display needs a member in HudParts, a value in buildHud and a
    // line here.
    scene.btnClickAudio = &click;
    scene.gameBGClip = sound("music_race");
    scene.healthImage = parts.healthImage;
    scene.timeTrialMenu = parts.timeTrialMenu;
    scene.totalScoreText = parts.total;
    scene.currentSpeedText = parts.speed;
    scene.distanceText = parts.distance;
    scene.distancePanel = parts.distancePanel;
    scene.timeSecText = parts.seconds;
    // Despite the field's name this is the two-digit label after the point, which starts as "00"
    // and shows hundredths.
    scene.timeMillSecText = parts.hundredths;
    scene.awardTimeLab = parts.timeAward;
    scene.awardCoinLab = parts.coinAward;
    scene.gamePause = &pause;
    scene.gameRevive = &revive;
    scene.gamePauseSettings = &settings;
    scene.gameResult = &result;
    scene.gameTimeOver = &timeOver;
    scene.wheelieWidget = parts.wheelie;
    scene.pauseButton = parts.pauseButton;

    Ref<GameScene> ref(&scene);
    // The listener is added here and not in buildHud, since there is no GameScene to refer to
    // until now. HudParts keeps the button's object, so the Button is fetched from it again.
    if (Button* b = parts.pauseButton->getComponent<Button>())
        b->onClick.addListener("GameScene.OnBtnPause", [ref] {
            if (GameScene* s = ref.get()) s->OnBtnPause();
        });
    return root;
}

// Must run before a level is built: buildLevel looks for the race interface template at that
// moment and, without it, creates rider controls of its own.
void registerRaceInterface(Engine& engine) {
    engine.registerTemplate(kRaceInterfaceTemplate, buildRaceInterface);
}

}  // namespace ot::content
