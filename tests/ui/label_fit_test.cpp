// The figures the game shows fit their boxes at every value it can reach: drawn, each stays
// inside its label's rectangle and clear of every other text and icon on the screen (the best
// distance once ran into its caption, "BEST10000M", and a long balance into the coin icon).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/test_support.h"
#include "content/garage/garage_scene.h"
#include "content/race_interface.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/canvas2d.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "ride/game_manager.h"
#include "services/ads_mgr.h"
#include "services/protocol_ads.h"
#include "ui/race/game_result.h"

namespace ot::test {
namespace {

bool overlaps(const Rect& a, const Rect& b) {
    const float slack = 0.5f;
    return a.x + a.w - slack > b.x && b.x + b.w - slack > a.x && a.y + a.h - slack > b.y &&
           b.y + b.h - slack > a.y;
}

// Where a text command's glyphs land: its measured line, placed as the command aligns it.
Rect extentOf(const Canvas2D::Command& c, std::string_view text) {
    const Vec2 size = measureText(text, c.fontSize, c.bold);
    float x = c.rect.x;
    if (c.halign == HAlign::Right) x = c.rect.x + c.rect.w - size.x;
    if (c.halign == HAlign::Center) x = c.rect.x + (c.rect.w - size.x) * 0.5f;
    return Rect{x, c.rect.y + (c.rect.h - size.y) * 0.5f, size.x, size.y};
}

class LabelFit : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPrefsInMemory();
        AdsMgr::GetInstance().SetProtocol(std::make_unique<ProtocolAds>());
        engine.addSystem(&input);
        ui = std::make_unique<UiSystem>(engine);
        content::registerGarageScene(engine);
        content::registerRaceInterface(engine);
        // This only stores the recipe. It runs at every load of "Level1", so each load gets a new
        // manager and a new interface.
        engine.registerScene("Level1", [](Engine& e) {
            e.createObject("GameManager").addComponent<GameManager>();
            e.instantiate(content::kRaceInterfaceTemplate, {0, 0, 0}, {1, 0, 0, 0});
        });
    }
    // The time scale, the advert protocol and the preferences are shared by the whole process, so
    // they are put back here or the next test would inherit them.
    void TearDown() override {
        ui.reset();
        Time::setTimeScale(1);
        AdsMgr::GetInstance().SetProtocol(nullptr);
        resetPrefsInMemory();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1 / 60.0f);
    }

    // The label at `path`, drawn: inside its box, clear of every other text and icon.
    void expectFits(const std::string& path, const std::string& value) {
        // The value only names the case in a failure message. What gets measured is the label's
        // own text, with any unit it carries.
        SCOPED_TRACE(path + " at " + value);
        SceneObject* o = engine.findByPath(path);
        // A fatal assertion leaves this helper only; the calling test goes on to its next label.
        ASSERT_NE(o, nullptr);
        const Text& label = *o->getComponent<Text>();
        const Rect box = uiRectOf(*o);
        Canvas2D canvas;
        ui->record(canvas);
        const Canvas2D::Command* mine = nullptr;
        // Several labels can show the same figure at once, so the text alone does not pick out the
        // command. Its box has to start where the label's does as well.
        for (const Canvas2D::Command& c : canvas.commands())
            if (c.kind == Canvas2D::Command::Text && canvas.textOf(c) == label.text &&
                std::abs(c.rect.x - box.x) < 0.5f && std::abs(c.rect.y - box.y) < 0.5f)
                mine = &c;
        ASSERT_NE(mine, nullptr) << "not drawn: \"" << label.text << "\"";
        const Rect ext = extentOf(*mine, label.text);
        // The alignment places the line within the box, so a width that fits also keeps both of
        // its ends inside.
        EXPECT_LE(ext.w, box.w + 0.5f) << "\"" << label.text << "\" is wider than its box";
        for (const Canvas2D::Command& c : canvas.commands()) {
            // Skipped by address, not by text, so another label with the same words is still
            // checked.
            if (&c == mine) continue;
            if (c.kind == Canvas2D::Command::Text) {
                // Another text counts by its glyphs, not its box, so empty space in a neighbour's
                // box may be crossed. An icon counts by its full rectangle, and other kinds of
                // command, such as the panels behind a label, are ignored.
                EXPECT_FALSE(overlaps(ext, extentOf(c, canvas.textOf(c))))
                    << "\"" << label.text << "\" runs into \"" << canvas.textOf(c) << "\"";
            } else if (c.kind == Canvas2D::Command::Icon) {
                EXPECT_FALSE(overlaps(ext, c.rect)) << "\"" << label.text << "\" runs into an icon";
            }
        }
    }

    // The input and the UI system are built on the engine, so it is declared first and destroyed
    // last.
    Engine engine;
    Input input{engine};
    std::unique_ptr<UiSystem> ui;
};

// 9999 and 10000 straddle the step to a fifth digit, and the last value is the largest 32-bit int,
// ten digits wide.
const int kValues[] = {0, 9999, 10000, 123456, 2147483647};

TEST_F(LabelFit, TheGarageBarFitsEveryBalanceAndBestDistance) {
    for (int v : kValues) {
        writePref(PrefKey::FirstRun, 3);  // no starting coins added
        writePref(PrefKey::Coins, v);
        // The distance is a float, so 2147483647 becomes 2147483648, which is still ten digits.
        writePref(PrefKey::MaxDistance, static_cast<float>(v));
        engine.loadSceneNow("Garage");
        frames(2);
        expectFits("GarageMenu/TopBar/Coins/Amount", std::to_string(v));
        expectFits("GarageMenu/TopBar/Best/Distance", std::to_string(v));
    }
}

TEST_F(LabelFit, TheRideAndItsResultFitEveryFigure) {
    using Event = Constants::EventName;
    for (int v : kValues) {
        engine.loadSceneNow("Level1");
        frames(2);
        // Fetched again after each load, because the previous round's manager went with its scene.
        GameManager& gm = *GameManager::Instance;
        gm.OnStartGame();
        NotificationCenter::GetInstance().Emit(Event::OnUpdateGameScore, {v});
        gm.Distance(static_cast<float>(v));
        frames(1);
        expectFits("RaceInterface/Hud/Coins/Total", std::to_string(v));
        expectFits("RaceInterface/Hud/Distance/Value", std::to_string(v));

        // The round's figures go in before the event below, which opens the result screen without
        // passing through the revive offer.
        gm.CurRoundScore(v);
        gm.OvertakeCarTimes(v);
        gm.Distance(static_cast<float>(v));
        NotificationCenter::GetInstance().Emit(Event::GameReviveTimeOut, {});
        frames(1);
        for (const char* figure : {"Coins", "Distance", "Overtakes", "Wheelie"})
            expectFits(std::string("RaceInterface/Overlays/Result/Card/") + figure,
                       std::to_string(v));
    }
}

}  // namespace
}  // namespace ot::test
