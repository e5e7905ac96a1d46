/*
 * Builds the garage's user interface as object trees: one canvas with the top bar, the main panel
 * and the bike, level, mode and two settings panels, and separate canvases for the coin shop
 * window and the loading screen. A panel's builder makes its widgets, binds their events to a
 * component on the panel, and gives that component pointers to the widgets it works with. MainMenu
 * moves between panels by hiding one object and showing another. The order of building counts,
 * because later builders look up buttons and panels by name and dereference the result, so what
 * they look for must exist by then.
 */
#include "content/garage/garage_menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "content/garage/garage_bikes.h"
#include "content/garage/menu_kit.h"
#include "core/pref_keys.h"
#include "platform/app/screen.h"
#include "platform/audio/audio_source.h"
#include "platform/base/platform_caps.h"
#include "platform/render/canvas2d.h"
#include "platform/scene/engine.h"
#include "platform/ui/nav_group.h"
#include "ui/garage/bike_select.h"
#include "ui/garage/garage_settings.h"
#include "ui/garage/level_select.h"
#include "ui/garage/level_type.h"
#include "ui/garage/main_menu.h"
#include "ui/garage/settings.h"
#include "ui/garage/settings_menu.h"
#include "ui/race/watch_replay.h"

namespace ot::content {
namespace {

using namespace menu;

// Which panel a menu button opens, and the main panel it hides.
void opens(Button& button, MainMenu& menu, SceneObject& panel, SceneObject& from) {
    // The captures refer to the menu and the panels themselves, not to this function's parameters,
    // so they stay good after it returns. They would dangle if one of these objects were destroyed
    // while the button could still be clicked.
    button.onClick.addListener("MainMenu.SetFalse", [&menu, &from] { menu.SetFalse(&from); });
    button.onClick.addListener("MainMenu.SetTrue", [&menu, &panel] { menu.SetTrue(&panel); });
}

// What the panel builders share. buildGarageMenu fills the pointers step by step, and the builders
// dereference them unchecked, so menu, root and mainPanel must be set before buildBikePanel is
// called.
struct Built {
    MainMenu* menu = nullptr;
    SceneObject* root = nullptr;
    SceneObject* mainPanel = nullptr;
    SceneObject* coinShop = nullptr;
};

// Keyboard and gamepad navigation keeps to the panel; `back` is what Escape and the pad's B
// press, `first` what is selected when the panel opens (null: its first control).
NavGroup& navPanel(SceneObject& panel, Selectable* first, Selectable* back) {
    NavGroup& g = panel.addComponent<NavGroup>();
    g.firstSelected = first;
    g.back = back;
    // Handed back so that a caller can change the first selection later, as the bike panel does
    // each time its menu button is clicked.
    return g;
}

// Gives null when the path leads nowhere or the object holds no Selectable. navPanel accepts null,
// so a renamed child does not crash here: the group falls back to its first control, or has no
// back button.
Selectable* control(SceneObject& root, const char* path) {
    Transform* t = root.transform().find(path);
    return t ? t->sceneObject().getComponent<Selectable>() : nullptr;
}

// The pills at the right are placed from the right edge with negative offsets. The coin pill is
// 260 wide, so the best-distance pill is moved a further 276 to the left, which leaves 16 pixels
// between them. The amount and distance labels go to MainMenu, and the texts set here are
// placeholders.
void buildTopBar(SceneObject& root, MainMenu& menu, SceneObject& coinShop) {
    SceneObject& bar = uiObject(root, "TopBar", UiPlace::at({0, 0}, {0, 0}, {1280, kTopBarHeight}));
    Text& title = uiLabel(bar, "Title", UiPlace::at({0, 0}, {kMargin, 6}, {420, 58}), "OVERTAKE",
                          ui_style::kTitleSize, HAlign::Left);
    title.bold = true;
    Text& sub = uiLabel(bar, "Subtitle", UiPlace::at({0, 0}, {kMargin + 3, 58}, {420, 26}),
                        "GARAGE", ui_style::kSmallSize, HAlign::Left);
    sub.color = ui_style::kAccent;
    sub.bold = true;

    // Coins, with a button that opens the coin shop window.
    Image& coins =
        uiPanel(bar, "Coins", UiPlace::at({1, 0}, {-kMargin, 18}, {260, 56}), ui_style::kPanel, 28);
    uiImage(coins.sceneObject(), "Icon", UiPlace::at({0, 0.5f}, {12, 0}, {40, 40}), kGold,
            Icon::Coin)
        .raycastTarget = false;
    // The insets keep the amount clear of its neighbours: the icon ends at 12 + 40 = 52 and the
    // text starts at 60, while the button takes 52 + 6 = 58 from the right and the text stops at
    // 70.
    Text& amount = uiLabel(coins.sceneObject(), "Amount", UiPlace::fill(60, 0, 70, 0), "0",
                           ui_style::kBodySize, HAlign::Right);
    amount.bold = true;
    menu.totalCoins = &amount;
    Button& more = uiIconButton(coins.sceneObject(), "GetCoins",
                                UiPlace::at({1, 0.5f}, {-6, 0}, {52, 44}), Icon::Ad);
    more.cornerRadius = 22;
    // No panel is hidden here, unlike in opens(): the window lies over whichever panel is showing,
    // and closing it uncovers that same panel.
    more.onClick.addListener("MainMenu.SetTrue", [&menu, &coinShop] { menu.SetTrue(&coinShop); });

    // Best distance.
    Image& best = uiPanel(bar, "Best", UiPlace::at({1, 0}, {-kMargin - 276, 18}, {250, 56}),
                          ui_style::kPanel, 28);
    uiImage(best.sceneObject(), "Icon", UiPlace::at({0, 0.5f}, {12, 0}, {40, 40}),
            ui_style::kAccent, Icon::Road)
        .raycastTarget = false;
    // The caption and the distance side by side, each in its own box, so that a long
    // distance shrinks rather than running into the caption.
    const float captionWidth = measureText("BEST", ui_style::kSmallSize).x + 10;
    Text& bestCaption =
        uiLabel(best.sceneObject(), "Caption", UiPlace::at({0, 0}, {60, 0}, {captionWidth, 56}),
                "BEST", ui_style::kSmallSize, HAlign::Left);
    bestCaption.color = ui_style::kTextDim;
    // The box starts where the measured caption ends, so changing the caption's wording or size
    // moves it along, provided measureText above is given the same text and size.
    Text& distance =
        uiLabel(best.sceneObject(), "Distance", UiPlace::fill(60 + captionWidth, 0, 18, 0), "0M",
                ui_style::kBodySize, HAlign::Right);
    distance.bold = true;
    menu.maxDistanceText = &distance;
}

// Makes the column of menu buttons but binds just Quit and the best ride. The other buttons get
// their listeners from the builder of the panel they open, or from buildGarageMenu for the free
// coins.
SceneObject& buildMainPanel(SceneObject& root, MainMenu& menu) {
    Image& panel = uiPanel(root, "MainPanel", UiPlace::at({0, 0}, {kMargin, 110}, {380, 580}));
    SceneObject& p = panel.sceneObject();
    struct Entry {
        const char* name;
        Icon icon;
        const char* label;
        bool primary;
    };
    // The names are lookup keys as well as object names: later code finds the buttons by "Play",
    // "Bikes", "Levels" and so on without checking for null. Renaming one here means renaming it
    // there too.
    const Entry entries[] = {
        {"Play", Icon::Play, "PLAY", true},          {"Bikes", Icon::Bike, "BIKES", false},
        {"Levels", Icon::Road, "LEVELS", false},     {"Modes", Icon::Clock, "DRIVE MODES", false},
        {"Settings", Icon::Gear, "SETTINGS", false}, {"FreeCoins", Icon::Ad, "FREE COINS", false},
        {"Quit", Icon::Close, "QUIT", false},
    };
    // Buttons stack downwards with 12 pixels between them: PLAY at 20 is 84 high, so BIKES comes
    // at 116, and the rest follow 76 apart. QUIT at 496 ends at 560, which leaves 20 below it in
    // the panel's 580. Another entry would need a taller panel.
    float y = 20;
    for (const Entry& e : entries) {
        const float h = e.primary ? 84 : 64;
        Button& b = iconLabelButton(p, e.name, UiPlace::at({0, 0}, {20, y}, {340, h}), e.icon,
                                    e.label, e.primary ? ui_style::kAccent : ui_style::kPanelLight);
        // The label is a child object of the button, so its size has to be changed through the
        // child named "Label".
        if (e.primary)
            b.sceneObject()
                .transform()
                .find("Label")
                ->sceneObject()
                .getComponent<Text>()
                ->fontSize = ui_style::kHeadingSize;
        y += h + 12;
    }
    Button& quit = *p.transform().find("Quit")->sceneObject().getComponent<Button>();
    quit.onClick.addListener("MainMenu.Exit", [&menu] { menu.Exit(); });
    // Where the platform cannot quit, the button is built but hidden. It is the last in the
    // column, so no gap is left between the others.
    quit.sceneObject().setActive(kCanQuit);
    // The best ride kept, watched again: beside the panel, shown with it.
    WatchReplay& best = p.addComponent<WatchReplay>();
    best.best = true;
    // The panel is 380 wide, so x 400 puts this button 20 pixels outside its right edge. Being a
    // child of the panel, it still disappears when the panel is hidden.
    Button& watch = iconLabelButton(p, "BestRide", UiPlace::at({0, 1}, {400, -20}, {300, 64}),
                                    Icon::Play, "BEST RIDE", ui_style::kPanelLight);
    watch.onClick.addListener("WatchReplay.OnBtnWatch", [&best] { best.OnBtnWatch(); });
    watch.sceneObject().setActive(kCanWatchReplays);
    // The free coins icon in gold, as everywhere coins are concerned.
    p.transform().find("FreeCoins/Icon")->sceneObject().getComponent<Image>()->color = kGold;
    return p;
}

// Hides `panel` and shows `to`. The button is returned so that the caller can add a further step
// on leaving, as the bike panel does, or make it the target of Escape.
Button& backButton(SceneObject& panel, SceneObject& to, MainMenu& menu) {
    Button& b = iconLabelButton(panel, "Back", UiPlace::at({0, 0}, {kMargin, 110}, {170, 60}),
                                Icon::ArrowLeft, "BACK", ui_style::kPanelLight);
    b.onClick.addListener("MainMenu.SetFalse", [&menu, &panel] { menu.SetFalse(&panel); });
    b.onClick.addListener("MainMenu.SetTrue", [&menu, &to] { menu.SetTrue(&to); });
    return b;
}

Text& panelHeading(SceneObject& panel, const std::string& text) {
    Image& back = uiPanel(panel, "HeadingBack", UiPlace::at({0, 0}, {230, 110}, {520, 60}),
                          ui_style::kPanel, 30);
    // The plate is decoration, so it must not catch the pointer.
    back.raycastTarget = false;
    Text& t = uiLabel(back.sceneObject(), "Heading", UiPlace::fill(24, 0, 24, 0), text,
                      ui_style::kHeadingSize, HAlign::Left);
    t.bold = true;
    return t;
}

// Fills BikeSelect with the labels, bars and tile parts it works with. The lists of rings and
// locks are filled in bike order, so that entry i of either belongs to bike i.
void buildBikePanel(Built& b) {
    SceneObject& panel = uiObject(*b.root, "BikePanel", UiPlace::fill());
    BikeSelect& shop = panel.addComponent<BikeSelect>();
    panelHeading(panel, "CHOOSE YOUR BIKE");
    Button& back = backButton(panel, *b.mainPanel, *b.menu);
    // Leaving the shop puts the bike that will be ridden back on the stand.
    back.onClick.addListener("BikeSelect.OnBtnSelectBike",
                             [&shop] { shop.OnBtnSelectBike(readPref(PrefKey::CurrentBike)); });

    // The selected bike's card.
    Image& info = uiPanel(panel, "Info", UiPlace::at({1, 0}, {-kMargin, 110}, {440, 420}));
    SceneObject& card = info.sceneObject();
    Text& name = uiLabel(card, "Name", UiPlace::at({0, 0}, {24, 14}, {392, 52}), "",
                         ui_style::kHeadingSize, HAlign::Left);
    name.bold = true;
    shop.currentBikeNameLab = &name;
    // The last two members are references to BikeSelect's own fields, so assigning through them in
    // the loop below sets up the component directly.
    struct Figure {
        const char* name;
        const char* caption;
        Ref<Text>& label;
        Ref<Image>& bar;
    };
    Figure figures[] = {
        {"Acceleration", "ACCELERATION", shop.currentBikeAccLab, shop.currentBikeAccBar},
        {"TopSpeed", "TOP SPEED", shop.currentBikeMaxSpeedLab, shop.currentBikeMaxSpeedBar},
        {"Handling", "HANDLING", shop.currentBikeSideAccLab, shop.currentBikeSideAccBar},
    };
    // The rows start at 78, 146 and 214. In each the caption and the value take 34 pixels, the bar
    // lies from 40 to 52, and 16 pixels are left before the next row. The last row's space ends at
    // 282, just above the price at 286.
    float y = 78;
    for (Figure& f : figures) {
        // caption() sets a height of its own, so it is cut to 34 here to line up with the value at
        // the right.
        caption(card, std::string(f.name) + "Caption", {24, y}, 260, f.caption,
                ui_style::kSmallSize)
            .sceneObject()
            .getComponent<UiRect>()
            ->sizeDelta.y = 34;
        Text& value = uiLabel(card, f.name, UiPlace::at({1, 0}, {-24, y}, {120, 34}), "",
                              ui_style::kBodySize, HAlign::Right);
        value.bold = true;
        f.label = &value;
        f.bar = &valueBar(card, std::string(f.name) + "Bar",
                          UiPlace::at({0, 0}, {24, y + 40}, {392, 12}));
        y += 68;
    }
    shop.currentBikePrice =
        &coinTag(card, "Price", UiPlace::at({0, 0}, {24, 286}, {392, 44}), "", 30);
    // Buy is given the same box further down and added later, so it covers this text while it is
    // shown. Nothing here switches the text itself: hiding the buy button is enough to reveal it.
    Text& owned = uiLabel(card, "Owned", UiPlace::at({0, 0}, {24, 338}, {392, 64}),
                          "IN YOUR GARAGE", ui_style::kBodySize, HAlign::Center);
    owned.color = Vec4(0.45f, 0.85f, 0.50f, 1);
    owned.bold = true;
    Button& buy =
        iconLabelButton(card, "Buy", UiPlace::at({0, 0}, {24, 338}, {392, 64}), Icon::Coin, "BUY");
    buy.onClick.addListener("BikeSelect.OnBtnBuyBike", [&shop] { shop.OnBtnBuyBike(); });
    // The shop gets the whole object rather than the Button, so that it can be shown and hidden.
    shop.buyButton = &buy.sceneObject();

    // The description, across the screen above the bike list.
    Image& descBack = uiPanel(panel, "Description", UiPlace::at({0.5f, 1}, {0, -128}, {1200, 50}),
                              ui_style::kPanel, 25);
    descBack.raycastTarget = false;
    Text& desc = uiLabel(descBack.sceneObject(), "Text", UiPlace::fill(24, 0, 24, 0), "",
                         ui_style::kSmallSize);
    desc.color = ui_style::kTextDim;
    shop.currentBikeDecLab = &desc;

    // One tile per bike, in bike order.
    std::vector<Ref<Selectable>> tileButtons;
    // The strip is as wide as eight tiles need: the last ring starts at 7 * 148 = 1036 and ends at
    // 1188. Its height is a tile's 84 plus 6 above and below. A ninth bike would need narrower
    // steps.
    SceneObject& tiles = uiObject(panel, "Tiles", UiPlace::at({0.5f, 1}, {0, -20}, {1188, 96}));
    for (int i = 0; i < kGarageBikeCount; ++i) {
        const float x = 6 + static_cast<float>(i) * 148.0f;
        const std::string n = std::to_string(i);
        // The ring is 6 pixels larger than the tile on every side and is added before it, so the
        // tile covers its middle and just a rim shows. Its corner radius grows by the same 6 to
        // keep the rim even.
        Image& ring = uiPanel(tiles, "Ring" + n, UiPlace::at({0, 0}, {x - 6, 0}, {152, 96}),
                              ui_style::kAccent, ui_style::kButtonRadius + 6);
        ring.raycastTarget = false;
        shop.selectionIcons.push_back(&ring.sceneObject());
        Button& tile = uiButton(tiles, "BikeTile" + n, UiPlace::at({0, 0}, {x, 6}, {140, 84}), "");
        tile.color = kCard;
        SceneObject& t = tile.sceneObject();
        // uiButton makes a label of its own. The icon and the number take its place, so it is
        // hidden.
        t.transform().find("Label")->sceneObject().setActive(false);
        uiImage(t, "Icon", UiPlace::at({0.5f, 0}, {0, 4}, {96, 56}), garageBikeColor(i), Icon::Bike)
            .raycastTarget = false;
        // Bikes count from 0 in the code and from 1 for the player: tile 0 reads "1".
        Text& number = uiLabel(t, "Number", UiPlace::at({0.5f, 1}, {0, -2}, {120, 30}),
                               std::to_string(i + 1), ui_style::kSmallSize);
        number.bold = true;
        Image& lock =
            uiPanel(t, "Lock", UiPlace::at({1, 0}, {-4, 4}, {32, 32}), Vec4(0, 0, 0, 0.6f), 16);
        lock.raycastTarget = false;
        uiImage(lock.sceneObject(), "Icon", UiPlace::fill(6, 6, 6, 6), kGold, Icon::Lock)
            .raycastTarget = false;
        shop.locks.push_back(&lock.sceneObject());
        // The index is captured by value. A reference would point at the loop's counter, which is
        // gone by the time the tile is clicked.
        tile.onClick.addListener("BikeSelect.OnBtnSelectBike",
                                 [&shop, i] { shop.OnBtnSelectBike(i); });
        tileButtons.emplace_back(&tile);
    }
    // Hidden until the main panel's BIKES button shows it. The objects are still reachable by name
    // and pointer while they are inactive.
    panel.setActive(false);
    Button& bikes = *b.mainPanel->transform().find("Bikes")->sceneObject().getComponent<Button>();
    opens(bikes, *b.menu, panel, *b.mainPanel);
    // The shop opens on the tile of the bike that will be ridden (and comes back from the
    // coin window to where it was).
    NavGroup& nav = navPanel(panel, nullptr, &back);
    // The stored bike is read at the click, not while building, because it can change during a
    // visit to the garage. The list moves into the listener, so tileButtons must not be used after
    // this. It holds kGarageBikeCount tiles, the same count that readIndexPref is given, and is
    // indexed without a check.
    bikes.onClick.addListener("NavGroup.firstSelected", [&nav, tiles = std::move(tileButtons)] {
        nav.firstSelected = tiles[readIndexPref(PrefKey::CurrentBike, kGarageBikeCount)];
        nav.forgetSelection();
    });
}

// The fixed texts, icon and colour of one card. The description is split into two lines by hand,
// so each part has to fit the card's width.
struct CardText {
    const char* title;
    const char* line1;
    const char* line2;
    Icon icon;
    uint32_t color;  // picture colour, sRGB
};

// Splits 0xRRGGBB into bytes and scales them to 0 .. 1, with full opacity: 0x2E7D5B gives 46, 125
// and 91, so about 0.18, 0.49 and 0.36. The values stay in sRGB, with no conversion to linear
// light.
Vec4 srgb(uint32_t rgb) {
    return Vec4(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1);
}

// A small picture of a level: its sky and light, its ground and what lines its road
// (a clear midday highway, a desert at sunset, a city at night, a snowy forest).
void levelPicture(SceneObject& pic, int level, Vec2 size) {
    // The picture is painted from back to front: sky, then the level's shapes, then the ground
    // over their lower parts, then the road. The shapes rely on this, since many reach below the
    // horizon and are cut off by the ground. The horizon is rounded so that this cut falls on a
    // whole pixel.
    const float w = size.x, h = size.y, horizon = std::round(h * 0.55f);
    // Gives the pieces distinct names: "Shape0", "Shape1" and so on, in painting order.
    int n = 0;
    auto rect = [&](float x, float y, float rw, float rh, uint32_t color, float radius = 0) {
        uiPanel(pic, "Shape" + std::to_string(n++), UiPlace::at({0, 0}, {x, y}, {rw, rh}),
                srgb(color), radius)
            .raycastTarget = false;
    };
    // A disc is a square whose corner radius is half its side. cx and cy are its centre, whereas
    // rect takes the top left corner.
    auto disc = [&](float cx, float cy, float r, uint32_t color) {
        rect(cx - r, cy - r, 2 * r, 2 * r, color, r);
    };
    struct Look {
        uint32_t skyTop, skyLow, ground;
    };
    const Look looks[4] = {
        {0x2D6CD2, 0xBCD9F2, 0x4F8F3A},
        {0x2E2563, 0xFF9350, 0xD9A05B},
        {0x03050D, 0x231D3A, 0x26262E},
        {0x8EA3BA, 0xE1E8EF, 0xF2F5F8},
    };
    // Clamped so that the table is not read outside its four entries. A level above 3 gets the
    // last look, which agrees with the switch below, where it falls to the default case.
    const Look& look = looks[std::clamp(level, 0, 3)];
    // The sky is two flat bands that meet halfway to the horizon. The lower one runs a pixel past
    // it, under the ground, so no seam shows: with a height of 100 the bands cover 0 to 27.5 and
    // 27.5 to 56, and the ground starts at 55.
    rect(0, 0, w, horizon * 0.5f, look.skyTop);
    rect(0, horizon * 0.5f, w, horizon * 0.5f + 1, look.skyLow);
    switch (level) {
    case 0:  // the sun high, bushes along the verge
        disc(w * 0.8f, 22, 13, 0xFFF2A8);
        // The centres lie 2 pixels above the horizon with a radius of 9, so the ground hides the
        // lowest 7 pixels and rounded tops are left.
        for (int i = 0; i < 6; ++i) disc(12 + i * 46.0f, horizon - 2, 9, 0x3B7A2E);
        break;
    case 1:  // the sun low ahead, half set, dunes under it
        // With a radius of 26 and its centre 2 above the horizon, the sun loses its lower 24
        // pixels to the ground. The dunes are added after it and so lie in front of it.
        disc(w * 0.5f, horizon - 2, 26, 0xFFC15E);
        rect(-20, horizon - 10, w * 0.55f, 30, 0xC88A48, 15);
        rect(w * 0.5f, horizon - 14, w * 0.6f, 34, 0xC07E3E, 17);
        break;
    case 2:  // a low moon over dark towers with lit windows
        disc(w * 0.16f, 22, 11, 0xE8E6D0);
        for (int i = 0; i < 8; ++i) {
            // A fixed pattern instead of random heights, so the skyline is the same at each visit.
            // The remainders for the eight towers are 0, 2, 4, 1, 3, 0, 2, 4, which gives heights
            // of 22, 40, 58, 31, 49, 22, 40 and 58.
            const float bw = 26, bh = 22.0f + static_cast<float>((i * 37) % 5) * 9;
            const float x = 4 + i * 31.0f;
            rect(x, horizon - bh, bw, bh + 1, 0x161826);
            // Even towers light rows 0 and 2, odd ones row 1. On the first tower, 22 high, row 2
            // would start 24 below the roof, which is already under the horizon, so the ground
            // painted later covers it.
            for (int row = 0; row < 3; ++row)
                if ((i + row) % 2 == 0) rect(x + 6, horizon - bh + 6 + row * 9, 5, 4, 0xFFD36B);
        }
        break;
    default:  // pines in the haze
        // Each tree stands 2 pixels below the horizon, so that the ground overlaps its foot. Its
        // tiers are 24, 17 and 10 wide and start 16, 26 and 36 above the base. Being 12 high, they
        // overlap by 2 and leave no gaps.
        for (int i = 0; i < 7; ++i) {
            const float cx = 16 + i * 37.0f, base = horizon + 2;
            rect(cx - 2, base - 8, 4, 8, 0x4A3626);
            for (int tier = 0; tier < 3; ++tier) {
                const float tw = 24 - tier * 7.0f;
                rect(cx - tw / 2, base - 16 - tier * 10.0f, tw, 12, 0x24452F, 4);
            }
        }
        break;
    }
    // Has to come after the shapes, because it trims their lower parts to the horizon.
    rect(0, horizon, w, h - horizon, look.ground);
    if (level == 2)  // the towers stand on the ground line
        rect(0, horizon, w, 2, 0x161826);
    // The road icon is a square a little larger than the ground. It starts 4 pixels above the
    // horizon and runs 6 past the bottom edge: with a height of 100 and the horizon at 55, the
    // side is 55 and it spans 51 to 106.
    const float side = h - horizon + 10;
    uiImage(pic, "Road", UiPlace::at({0, 0}, {(w - side) / 2, h - side + 6}, {side, side}),
            srgb(level == 2 ? 0x3A3D4A : 0x44464C), Icon::Road)
        .raycastTarget = false;
}

// The four cards of a shop panel; returns the cards in order.
std::vector<Card> cardRow(SceneObject& panel, const char* prefix, const CardText (&texts)[4],
                          bool levelPictures = false) {
    // The texts are taken as an array of exactly four, so a table of another length does not
    // compile. The cards start 300 pixels apart and are 280 wide, which leaves 20 between them.
    SceneObject& row = uiObject(panel, "Cards", UiPlace::at({0.5f, 0}, {0, 196}, {1180, 336}));
    std::vector<Card> cards;
    for (int i = 0; i < 4; ++i) {
        const float x = static_cast<float>(i) * 300.0f;
        const CardText& t = texts[i];
        PictureFn picture;
        // Stays empty for the drive modes. For levels it keeps its own copy of the index, so it
        // does not depend on the loop's counter whenever itemCard calls it.
        if (levelPictures)
            picture = [i](SceneObject& pic, Vec2 size) { levelPicture(pic, i, size); };
        cards.push_back(itemCard(row, prefix + std::to_string(i),
                                 UiPlace::at({0, 0}, {x + 6, 6}, {280, 324}), t.icon, srgb(t.color),
                                 t.title, t.line1, t.line2, picture));
    }
    return cards;
}

// Fills LevelSelect with the cards' parts and prices, and with the loading screen and its bar,
// which live on a canvas of their own and so must be built first.
void buildLevelPanel(Built& b, SceneObject& loadingScreen, Slider& loadingBar) {
    SceneObject& panel = uiObject(*b.root, "LevelPanel", UiPlace::fill());
    LevelSelect& shop = panel.addComponent<LevelSelect>();
    panelHeading(panel, "CHOOSE A LEVEL");
    // Back leads to the main panel, also when the player came here by way of the drive modes.
    backButton(panel, *b.mainPanel, *b.menu);
    const CardText texts[4] = {
        {"HIGHWAY", "Clear skies over", "the open road", Icon::Road, 0x2E7D5B},
        {"DESERT", "Sunset traffic", "across the sand", Icon::Road, 0xB5502A},
        {"CITY NIGHT", "The city's lights", "after dark", Icon::Road, 0x8A4FB0},
        {"SNOW FOREST", "Pines and haze", "on a winter road", Icon::Road, 0x2F5F9E},
    };
    std::vector<Card> cards = cardRow(panel, "Level", texts, true);
    // The four lists grow together, so that index i means the same level in each of them.
    // kLevelCount must not exceed the four cards that cardRow returns, and kLevelPrices needs an
    // entry for each level.
    for (int i = 0; i < kLevelCount; ++i) {
        shop.selectionIcons.push_back(cards[i].ring);
        shop.locks.push_back(cards[i].lock);
        shop.levelPriceTexts.push_back(cards[i].price);
        shop.levelPrices.push_back(kLevelPrices[i]);
        cards[i].button->onClick.addListener("LevelSelect.SelectLevel",
                                             [&shop, i] { shop.SelectLevel(i); });
    }
    // Buy and Ride stand side by side, 150 pixels either side of the middle. At 260 wide they
    // leave a gap of 40.
    Button& buy = iconLabelButton(panel, "Buy", UiPlace::at({0.5f, 0}, {-150, 560}, {260, 72}),
                                  Icon::Coin, "BUY", ui_style::kPanelLight);
    buy.sceneObject().transform().find("Icon")->sceneObject().getComponent<Image>()->color = kGold;
    buy.onClick.addListener("LevelSelect.BuySelectedLevel", [&shop] { shop.BuySelectedLevel(); });
    shop.buyButton = &buy.sceneObject();
    Button& start = iconLabelButton(panel, "Start", UiPlace::at({0.5f, 0}, {150, 560}, {260, 72}),
                                    Icon::Play, "RIDE");
    start.onClick.addListener("LevelSelect.StartLevel", [&shop] { shop.StartLevel(); });
    // Kept as a Button, while the buy button above is kept as an object.
    shop.startButton = &start;
    Text& starting = uiLabel(panel, "Loading", UiPlace::at({0.5f, 0}, {0, 644}, {400, 40}),
                             "STARTING...", ui_style::kBodySize);
    // Hidden from the start; LevelSelect holds the pointer to show it with.
    starting.sceneObject().setActive(false);
    shop.Loading = &starting.sceneObject();
    shop.LoadingScene = &loadingScreen;
    shop.LoadingBar = &loadingBar;
    panel.setActive(false);
    opens(*b.mainPanel->transform().find("Levels")->sceneObject().getComponent<Button>(), *b.menu,
          panel, *b.mainPanel);
}

// Built like the level panel, with LevelType in charge. It needs that panel to exist already,
// because it is stored below as the menu that follows.
void buildModePanel(Built& b, SceneObject& levelPanel) {
    SceneObject& panel = uiObject(*b.root, "ModePanel", UiPlace::fill());
    LevelType& shop = panel.addComponent<LevelType>();
    panelHeading(panel, "CHOOSE A DRIVE MODE");
    backButton(panel, *b.mainPanel, *b.menu);
    // Drive types in their stored order: 0 timed, 1 endless, 2 and 3 the same on an empty road.
    const CardText texts[4] = {
        {"TIMED", "Beat the clock;", "overtakes add time", Icon::Clock, 0x2F5F9E},
        {"ENDLESS", "No clock; 5 coins", "for every overtake", Icon::Road, 0x2E7D5B},
        {"TIMED FREE RIDE", "Beat the clock", "on an empty road", Icon::Clock, 0x5B4AA8},
        {"ENDLESS FREE RIDE", "Ride on and on", "on an empty road", Icon::Road, 0x1F7A80},
    };
    std::vector<Card> cards = cardRow(panel, "Mode", texts);
    // As with the levels, the lists share one index, here the stored drive type, so the order of
    // the texts above cannot be changed freely. kDriveTypeCount must not exceed four.
    for (int i = 0; i < kDriveTypeCount; ++i) {
        shop.selectionIcons.push_back(cards[i].ring);
        shop.locks.push_back(cards[i].lock);
        shop.itemPriceTexts.push_back(cards[i].price);
        shop.itemPrices.push_back(kDriveTypePrices[i]);
        cards[i].button->onClick.addListener("LevelType.SelectItem",
                                             [&shop, i] { shop.SelectItem(i); });
    }
    Button& buy = iconLabelButton(panel, "Buy", UiPlace::at({0.5f, 0}, {-150, 560}, {260, 72}),
                                  Icon::Coin, "BUY", ui_style::kPanelLight);
    buy.sceneObject().transform().find("Icon")->sceneObject().getComponent<Image>()->color = kGold;
    buy.onClick.addListener("LevelType.BuySelectedItem", [&shop] { shop.BuySelectedItem(); });
    shop.buyButton = &buy.sceneObject();
    Button& select = iconLabelButton(panel, "Select", UiPlace::at({0.5f, 0}, {150, 560}, {260, 72}),
                                     Icon::Check, "SELECT");
    select.onClick.addListener("LevelType.SelectDriveType", [&shop] { shop.SelectDriveType(); });
    shop.selectButton = &select;
    // This makes the way to a ride a chain: PLAY opens the drive modes, and the level panel is the
    // next menu after them.
    shop.nextMenu = &levelPanel;
    panel.setActive(false);
    MainMenu& menu = *b.menu;
    SceneObject& main = *b.mainPanel;
    opens(*main.transform().find("Modes")->sceneObject().getComponent<Button>(), menu, panel, main);
    // Play: first the drive mode, then the level.
    opens(*main.transform().find("Play")->sceneObject().getComponent<Button>(), menu, panel, main);
}

// The coin shop window: a modal canvas over everything but the loading screen.
SceneObject& buildCoinShop(Engine& engine, MainMenu& menu) {
    // The canvases are numbered 0 for the garage menu, 40 for this window and 60 for the loading
    // screen, which sets their order from bottom to top.
    UiCanvas& canvas = uiCanvas(engine, "CoinShop", 40);
    SceneObject& root = canvas.sceneObject();
    uiImage(root, "Scrim", UiPlace::fill(), kScrim);  // blocks the menu below
    Image& window = headedPanel(root, "Window", UiPlace::at({0.5f, 0.5f}, {0, 0}, {600, 400}),
                                "MORE COINS", kSolidPanel);
    SceneObject& w = window.sceneObject();
    uiImage(w, "Coin", UiPlace::at({0.5f, 0}, {0, 84}, {96, 96}), kGold, Icon::Coin).raycastTarget =
        false;
    uiLabel(w, "Line1", UiPlace::at({0.5f, 0}, {0, 196}, {540, 40}), "Watch a short advert",
            ui_style::kBodySize);
    // The amount is plain text here, so it has to be kept equal to what MainMenu.WatchAdsForMoney
    // pays.
    Text& l2 = uiLabel(w, "Line2", UiPlace::at({0.5f, 0}, {0, 236}, {540, 40}),
                       "and get 1000 coins", ui_style::kBodySize);
    l2.color = kGold;
    l2.bold = true;
    Button& watch = iconLabelButton(w, "WatchAd", UiPlace::at({0.5f, 1}, {-140, -28}, {260, 72}),
                                    Icon::Ad, "WATCH");
    watch.onClick.addListener("MainMenu.WatchAdsForMoney",
                              [&menu, &root] { menu.WatchAdsForMoney(&root); });
    Button& close =
        plainButton(w, "Close", UiPlace::at({0.5f, 1}, {140, -28}, {260, 72}), "NOT NOW");
    // Hiding the window is enough, since opening it hid nothing that would have to be shown again.
    close.onClick.addListener("MainMenu.SetFalse", [&menu, &root] { menu.SetFalse(&root); });
    root.setActive(false);
    return root;
}

// Returns the canvas's object and hands the bar out through the pointer passed by reference. The
// screen starts hidden, and its backdrop is fully opaque, so the menu does not show through.
SceneObject& buildLoadingScreen(Engine& engine, Slider*& bar) {
    UiCanvas& canvas = uiCanvas(engine, "LoadingScreen", 60);
    SceneObject& root = canvas.sceneObject();
    uiImage(root, "Backdrop", UiPlace::fill(), Vec4(0.05f, 0.06f, 0.08f, 1));
    uiImage(root, "Icon", UiPlace::at({0.5f, 0.5f}, {0, -90}, {120, 120}), ui_style::kAccent,
            Icon::Road)
        .raycastTarget = false;
    Text& title = uiLabel(root, "Title", UiPlace::at({0.5f, 0.5f}, {0, 10}, {600, 60}), "LOADING",
                          ui_style::kTitleSize);
    title.bold = true;
    Slider& slider =
        uiSlider(root, "LoadingBar", UiPlace::at({0.5f, 0.5f}, {0, 90}, {640, 24}), 0, 100, 0);
    // The slider serves purely as a progress display from 0 to 100: it takes no input, shows no
    // handle, has no state transition, and is skipped by keyboard and pad navigation.
    slider.interactable = false;
    slider.showHandle = false;
    slider.transition = Transition::None;
    slider.navigable = false;
    bar = &slider;
    root.setActive(false);
    return root;
}

// A settings row's caption.
Text& rowCaption(SceneObject& panel, const std::string& name, float y, const std::string& text) {
    // The caption starts at 28 and is 230 wide, so it ends at 258, just before the controls, which
    // start at 260 in the captioned rows.
    return caption(panel, name, {28, y}, 230, text);
}

// Rows are 68 pixels apart from 80 to 420 and 56 high, so the last ends at 476. The bottom buttons
// start at 580 - 24 - 64 = 492, which leaves no room for another row.
SceneObject& buildSettingsPanel(Built& b) {
    const GarageSettings& settings = GarageSettings::instance();
    Image& panelImage =
        headedPanel(*b.root, "SettingsPanel", UiPlace::at({0.5f, 0}, {0, 110}, {800, 580}),
                    "SETTINGS", kSolidPanel);
    SceneObject& panel = panelImage.sceneObject();
    Settings& screen = panel.addComponent<Settings>();

    Toggle& effects =
        uiToggle(panel, "Effects", UiPlace::at({0, 0}, {28, 80}, {340, 56}), "Sound effects", true);
    // The new value is dropped here and in the other handlers of this panel, because the screen's
    // methods take no argument. The widget pointers stored in the screen give it access to the
    // controls instead.
    effects.onValueChanged.addListener("Settings.Set_Effect",
                                       [&screen](bool) { screen.Set_Effect(); });
    screen.Effect = &effects;
    Toggle& shake = uiToggle(panel, "CameraShake", UiPlace::at({0, 0}, {400, 80}, {360, 56}),
                             "Camera shake", false);
    shake.onValueChanged.addListener("Settings.Set_CamVibrate",
                                     [&screen](bool) { screen.Set_CamVibrate(); });
    screen.camVibrate = &shake;

    rowCaption(panel, "QualityCaption", 148, "Quality");
    // The names are copied in their own order, so an option's index in the list is also the
    // quality level's index.
    std::vector<std::string> qualities(Screen::qualityNames().begin(),
                                       Screen::qualityNames().end());
    Dropdown& quality =
        uiDropdown(panel, "Quality", UiPlace::at({0, 0}, {260, 148}, {300, 56}), qualities);
    quality.onValueChanged.addListener("Settings.SetQualityLevel",
                                       [&screen](int) { screen.SetQualityLevel(); });
    screen.qualityDrop = &quality;

    rowCaption(panel, "MusicCaption", 216, "Music");
    Slider& music =
        uiSlider(panel, "Music", UiPlace::at({0, 0}, {260, 216}, {500, 56}), 0, 1, 0.7f);
    music.onValueChanged.addListener("Settings.Set_MusicVolume",
                                     [&screen](float) { screen.Set_MusicVolume(); });
    screen.musicVolume = &music;

    rowCaption(panel, "EffectsVolumeCaption", 284, "Effects volume");
    Slider& fx =
        uiSlider(panel, "EffectsVolume", UiPlace::at({0, 0}, {260, 284}, {500, 56}), 0, 1, 0.7f);
    fx.onValueChanged.addListener("Settings.Set_FXVolume",
                                  [&screen](float) { screen.Set_FXVolume(); });
    screen.fxVolume = &fx;

    // Options in the order of the stored values: tilt 0, buttons 1, wheel 2; auto 0, manual 1.
    rowCaption(panel, "SteeringCaption", 352, "Steering");
    // The last argument is the option selected at first: 1, Buttons. The stored settings are not
    // read here.
    Dropdown& steer = uiDropdown(panel, "Steering", UiPlace::at({0, 0}, {260, 352}, {300, 56}),
                                 {"Tilt", "Buttons", "Wheel"}, 1);
    steer.onValueChanged.addListener("Settings.SelectSteerMode",
                                     [&screen](int) { screen.SelectSteerMode(); });
    screen.steerMode = &steer;

    rowCaption(panel, "ThrottleCaption", 420, "Throttle");
    Dropdown& throttle = uiDropdown(panel, "Throttle", UiPlace::at({0, 0}, {260, 420}, {300, 56}),
                                    {"Automatic", "Manual"}, 0);
    throttle.onValueChanged.addListener("Settings.SelectThrottleMode",
                                        [&screen](int) { screen.SelectThrottleMode(); });
    screen.throttleMode = &throttle;

    // The developer code, only on a developer's build.
    InputField& code =
        uiInputField(panel, "Code", UiPlace::at({1, 0}, {-92, 16}, {260, 52}), "Code");
    code.onEndEdit.addListener("Settings.CheckCheat",
                               [&screen](const std::string&) { screen.CheckCheat(); });
    // The field is built and passed to the screen on any build, so cheatBox is set even where the
    // field is hidden.
    code.sceneObject().setActive(settings.developerEnabled);
    screen.cheatBox = &code;

    // Sits at the right end of the heading, 16 from the edge and 60 wide. The code field is
    // therefore moved in by 92, which leaves 16 pixels between the two.
    Button& close =
        uiIconButton(panel, "Close", UiPlace::at({1, 0}, {-16, 14}, {60, 56}), Icon::Close);
    close.color = ui_style::kPanelLight;
    MainMenu& menu = *b.menu;
    SceneObject& mainPanel = *b.mainPanel;
    close.onClick.addListener("MainMenu.SetFalse", [&menu, &panel] { menu.SetFalse(&panel); });
    close.onClick.addListener("MainMenu.SetTrue",
                              [&menu, &mainPanel] { menu.SetTrue(&mainPanel); });

    Button& rate = iconLabelButton(panel, "Rate", UiPlace::at({0, 1}, {28, -24}, {220, 64}),
                                   Icon::Star, "RATE US", ui_style::kPanelLight);
    // Copied into a local and then into the listener by value, so the click does not depend on
    // this function's variables, which are gone by then. The developer's id below is handled the
    // same way.
    const std::string appId = settings.appId;
    rate.onClick.addListener("MainMenu.OpenAPP", [&menu, appId] { menu.OpenAPP(appId); });
    Button& ours = iconLabelButton(panel, "MoreGames", UiPlace::at({0, 1}, {262, -24}, {280, 64}),
                                   Icon::Heart, "OUR GAMES", ui_style::kPanelLight);
    const std::string developerId = settings.developerId;
    ours.onClick.addListener("MainMenu.OpenDeveloper",
                             [&menu, developerId] { menu.OpenDeveloper(developerId); });
    // Has no listener yet: buildMoreSettingsPanel finds it by the name "More" and binds it,
    // because the panel it opens does not exist at this point.
    plainButton(panel, "More", UiPlace::at({1, 1}, {-28, -24}, {190, 64}), "MORE");

    panel.setActive(false);
    opens(*b.mainPanel->transform().find("Settings")->sceneObject().getComponent<Button>(), menu,
          panel, *b.mainPanel);
    return panel;
}

// The panel is a child of the root, beside the settings panel and not inside it. Inside, it would
// vanish as soon as "More" hides the settings panel.
void buildMoreSettingsPanel(Built& b, SceneObject& settingsPanel) {
    const GarageSettings& settings = GarageSettings::instance();
    Image& panelImage =
        headedPanel(*b.root, "MoreSettingsPanel", UiPlace::at({0.5f, 0}, {0, 110}, {800, 580}),
                    "MORE SETTINGS", kSolidPanel);
    SceneObject& panel = panelImage.sceneObject();
    SettingsMenu& screen = panel.addComponent<SettingsMenu>();
    // The codes work here only on a developer's build.
    screen.activateCheats = settings.developerEnabled;

    rowCaption(panel, "EngineCaption", 80, "Engine volume");
    Slider& engineVol =
        uiSlider(panel, "EngineVolume", UiPlace::at({0, 0}, {260, 80}, {500, 56}), 0, 1, 0.4f);
    engineVol.onValueChanged.addListener("SettingsMenu.SetEngineVolume",
                                         [&screen](float) { screen.SetEngineVolume(); });
    screen.engineVolume = &engineVol;

    rowCaption(panel, "MusicCaption", 148, "Music");
    Slider& music =
        uiSlider(panel, "Music", UiPlace::at({0, 0}, {260, 148}, {500, 56}), 0, 1, 0.7f);
    music.onValueChanged.addListener("SettingsMenu.SetMusicVolume",
                                     [&screen](float) { screen.SetMusicVolume(); });
    screen.musicVolume = &music;

    Toggle& distance = uiToggle(panel, "ShowDistance", UiPlace::at({0, 0}, {28, 216}, {340, 56}),
                                "Show distance", true);
    distance.onValueChanged.addListener("SettingsMenu.SetShowDistance",
                                        [&screen](bool) { screen.SetShowDistance(); });
    screen.showDistance = &distance;
    Toggle& coinSound = uiToggle(panel, "CoinSound", UiPlace::at({0, 0}, {400, 216}, {360, 56}),
                                 "Coin sound", true);
    coinSound.onValueChanged.addListener("SettingsMenu.SetCoinAudio",
                                         [&screen](bool) { screen.SetCoinAudio(); });
    screen.coinAudio = &coinSound;

    // Pausing when the window loses focus, and the frame-rate cap (its options name
    // themselves, so the row needs no caption).
    Toggle& away = uiToggle(panel, "PauseWhenAway", UiPlace::at({0, 0}, {28, 284}, {340, 56}),
                            "Pause when away", true);
    away.onValueChanged.addListener("SettingsMenu.SetPauseWhenAway",
                                    [&screen](bool) { screen.SetPauseWhenAway(); });
    screen.pauseWhenAway = &away;
    // The labels keep the order of frameRateOptions(), so the index chosen in the list is an index
    // into those options.
    std::vector<std::string> rates;
    for (const SettingsMenu::FrameRateOption& o : SettingsMenu::frameRateOptions())
        rates.emplace_back(o.label);
    Dropdown& rate =
        uiDropdown(panel, "FrameRate", UiPlace::at({0, 0}, {400, 284}, {360, 56}), rates, 0);
    rate.onValueChanged.addListener("SettingsMenu.SetFrameRate",
                                    [&screen](int) { screen.SetFrameRate(); });
    screen.frameRate = &rate;

    // One button of a row of three: its object name, its label and the number passed to the
    // setter. The two strings are borrowed pointers and must live until the row has been built.
    struct Choice {
        const char* name;
        const char* label;
        int value;
    };
    // Builds a row with a caption, the current choice in words and three buttons. The setter comes
    // as a pointer to a SettingsMenu method, so window size and quality share this code. `current`
    // is a reference to the screen's field, which is pointed at the new label.
    auto choiceRow = [&](const char* rowName, const char* captionText, float y,
                         const Choice(&choices)[3], Ref<Text>& current, const char* handler,
                         void (SettingsMenu::*set)(int)) {
        rowCaption(panel, std::string(rowName) + "Caption", y, captionText);
        Text& label = uiLabel(panel, std::string("Current") + rowName,
                              UiPlace::at({0, 0}, {230, y}, {130, 56}), "", ui_style::kBodySize);
        label.bold = true;
        label.color = ui_style::kAccent;
        current = &label;
        // The buttons start at 370, 505 and 640. At 125 wide they leave gaps of 10 and end at 765,
        // inside the panel's 800.
        for (int i = 0; i < 3; ++i) {
            const Choice& c = choices[i];
            Button& button = plainButton(
                panel, c.name, UiPlace::at({0, 0}, {370 + 135.0f * i, y}, {125, 56}), c.label);
            button.sceneObject()
                .transform()
                .find("Label")
                ->sceneObject()
                .getComponent<Text>()
                ->fontSize = ui_style::kSmallSize;
            // Copied out because `c` refers to the caller's array, which is gone when the button
            // is clicked. The listener keeps the number and the method pointer by value.
            const int value = c.value;
            button.onClick.addListener(handler, [&screen, set, value] { (screen.*set)(value); });
        }
    };
    // The window sizes and the quality levels by the names both settings screens show.
    const auto& sizes = SettingsMenu::resolutions();
    // The number passed on is the position in SettingsMenu::resolutions(), so label and value must
    // be taken from the same entry.
    const Choice resolutions[3] = {{"Res540", sizes[0].label, 0},
                                   {"Res720", sizes[1].label, 1},
                                   {"Res1080", sizes[2].label, 2}};
    choiceRow("Resolution", "Window size", 352, resolutions, screen.currentResolution,
              "SettingsMenu.SetResolution", &SettingsMenu::SetResolution);
    // These strings own the upper-case labels that the choices below point into, so they must be
    // complete before c_str() is taken and stay unchanged until choiceRow returns.
    std::string levelNames[3];
    // Three of the quality levels, by their index in Screen::qualityNames(), which therefore needs
    // at least six entries. The middle button passes 3, not its position 1.
    const int levels[3] = {0, 3, 5};
    // toupper is undefined for negative values other than EOF, and a plain char can be negative,
    // hence the cast to unsigned char first.
    for (int i = 0; i < 3; ++i)
        for (char c : Screen::qualityNames()[static_cast<size_t>(levels[i])])
            levelNames[i] += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Choice qualities[3] = {{"QualityLow", levelNames[0].c_str(), levels[0]},
                                 {"QualityMedium", levelNames[1].c_str(), levels[1]},
                                 {"QualityHigh", levelNames[2].c_str(), levels[2]}};
    choiceRow("Quality", "Quality", 420, qualities, screen.currentQuality,
              "SettingsMenu.SetQualityLevel", &SettingsMenu::SetQualityLevel);

    InputField& code =
        uiInputField(panel, "Code", UiPlace::at({1, 0}, {-28, 16}, {300, 52}), "Code");
    code.onEndEdit.addListener("SettingsMenu.EnterCheat",
                               [&screen](const std::string&) { screen.EnterCheat(); });
    code.sceneObject().setActive(settings.developerEnabled);
    screen.cheatBox = &code;

    Button& back = iconLabelButton(panel, "Back", UiPlace::at({0, 1}, {28, -24}, {200, 64}),
                                   Icon::ArrowLeft, "BACK", ui_style::kPanelLight);
    MainMenu& menu = *b.menu;
    // Back returns to the settings panel it was opened from, not to the main panel, so leaving the
    // settings altogether takes two steps.
    back.onClick.addListener("MainMenu.SetFalse", [&menu, &panel] { menu.SetFalse(&panel); });
    back.onClick.addListener("MainMenu.SetTrue",
                             [&menu, &settingsPanel] { menu.SetTrue(&settingsPanel); });
    panel.setActive(false);

    // Binds the button that buildSettingsPanel left without a listener. The lookup is not checked,
    // so the name must match the one given there.
    Button& more = *settingsPanel.transform().find("More")->sceneObject().getComponent<Button>();
    opens(more, menu, panel, settingsPanel);
}

}  // namespace

// Builds the pieces in order of need: the loading screen and the coin window first, since the top
// bar and the level panel take them as arguments, then the main panel, then the panels its buttons
// open. Navigation comes last, when the controls it names exist.
MainMenu& buildGarageMenu(Engine& engine, SceneObject& menuMusic) {
    Built b;
    UiCanvas& canvas = uiCanvas(engine, "GarageMenu", 0);
    b.root = &canvas.sceneObject();
    b.menu = &b.root->addComponent<MainMenu>();
    b.menu->startingScore = kGarageStartingScore;
    // Takes the AudioSource from the music object it is given; the object itself belongs to the
    // caller.
    b.menu->bgAudioSource = menuMusic.getComponent<AudioSource>();

    // buildLoadingScreen sets this through its reference parameter. It is dereferenced for the
    // level panel below, so the call must come before that.
    Slider* loadingBar = nullptr;
    SceneObject& loading = buildLoadingScreen(engine, loadingBar);
    b.coinShop = &buildCoinShop(engine, *b.menu);
    b.menu->shopWindow = b.coinShop;

    buildTopBar(*b.root, *b.menu, *b.coinShop);
    b.mainPanel = &buildMainPanel(*b.root, *b.menu);
    // Bound here and not through opens(), because the coin window lies over the main panel and
    // does not replace it.
    Button& freeCoins =
        *b.mainPanel->transform().find("FreeCoins")->sceneObject().getComponent<Button>();
    MainMenu& menu = *b.menu;
    SceneObject& shop = *b.coinShop;
    freeCoins.onClick.addListener("MainMenu.SetTrue", [&menu, &shop] { menu.SetTrue(&shop); });

    buildBikePanel(b);
    buildLevelPanel(b, loading, *loadingBar);
    // buildLevelPanel returns nothing, so its panel is fetched by name. This is why it has to run
    // before this line.
    buildModePanel(b, b.root->transform().find("LevelPanel")->sceneObject());
    SceneObject& settings = buildSettingsPanel(b);
    buildMoreSettingsPanel(b, settings);

    // Each screen is a navigation group, so the keys keep to the screen on top, and Escape
    // or the pad's B leaves it the way it was entered. The coin shop window and the loading
    // screen lie over everything.
    SceneObject& root = *b.root;
    // The main panel is the top of the menu, so it gets no back button and Escape has nothing to
    // press here.
    navPanel(*b.mainPanel, control(*b.mainPanel, "Play"), nullptr);
    // Panel name, the control selected first and the one that goes back; a null second entry means
    // the panel's first control. The bike panel is missing on purpose: buildBikePanel has already
    // given it a group, whose first selection changes with the stored bike.
    const char* const shops[][3] = {
        {"LevelPanel", "Start", "Back"},
        {"ModePanel", "Select", "Back"},
        {"SettingsPanel", nullptr, "Close"},
        {"MoreSettingsPanel", nullptr, "Back"},
    };
    for (const auto& s : shops) {
        // The panels are inactive by now, and the lookup finds them by name among the root's
        // children. The result is dereferenced unchecked, so the names must match those in the
        // builders.
        SceneObject& panel = root.transform().find(s[0])->sceneObject();
        navPanel(panel, s[1] ? control(panel, s[1]) : nullptr, control(panel, s[2]));
    }
    // The buttons are children of the window and not of the canvas's root, hence the two-part
    // paths.
    navPanel(*b.coinShop, control(*b.coinShop, "Window/WatchAd"),
             control(*b.coinShop, "Window/Close"));
    // There is nothing to select on the loading screen, as its bar is not navigable. It gets a
    // group all the same, so that the keys do not reach the panels underneath while it is on top.
    navPanel(loading, nullptr, nullptr);
    return *b.menu;
}

}  // namespace ot::content
