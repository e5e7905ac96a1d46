/*
 * Builds one full-screen panel for rewarded adverts and one for interstitials, then shows or hides
 * them to match what the simulated network reports. The overlay decides nothing about an advert's
 * outcome: button presses go to the network, and the panels follow its answer. Each frame first
 * pumps the network and then redraws from its state, both on the wall clock, so adverts keep
 * counting while game time is stopped. The panels are built once and reused, so what is left over
 * from one advert is reset before the next.
 */
#include "platform/ads/ad_overlay.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ads/simulated_ad_network.h"
#include "platform/base/clock.h"
#include "platform/scene/engine.h"
#include "platform/ui/nav_group.h"
#include "platform/ui/ui_builder.h"

namespace ot::ads {
namespace {

// The overlay made by ensure(), which tests this handle so that repeated calls do not add a second
// "_Ads" object.
Ref<AdOverlay> g_overlay;

constexpr Vec4 kBackdrop{0.02f, 0.03f, 0.05f, 1.0f};
constexpr Vec4 kCard{0.10f, 0.36f, 0.55f, 1.0f};
constexpr Vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};

// The made-up advert both kinds show: a card with a headline, so it reads as an advert.
void buildCreative(SceneObject& panel) {
    Image& card = uiPanel(panel, "Card", UiPlace::at({0.5f, 0.5f}, {0, -30}, {760, 400}), kCard,
                          ui_style::kPanelRadius);
    // The card and its icon are only drawn; presses are left to the full-screen panel behind them
    // and to the buttons.
    card.raycastTarget = false;
    SceneObject& c = card.sceneObject();
    uiImage(c, "Icon", UiPlace::at({0.5f, 0}, {0, 90}, {110, 110}), kGold, Icon::Star)
        .raycastTarget = false;
    uiLabel(c, "Headline", UiPlace::at({0.5f, 0}, {0, 200}, {700, 60}), "SAMPLE ADVERT",
            ui_style::kTitleSize)
        .bold = true;
    uiLabel(c, "Tagline", UiPlace::at({0.5f, 0}, {0, 262}, {700, 40}),
            "Shown by the test advert network of this build", ui_style::kSmallSize)
        .color = ui_style::kTextDim;
    Text& badge = uiLabel(panel, "Badge", UiPlace::at({0, 0}, {90, 40}, {140, 40}), "ADVERT",
                          ui_style::kSmallSize, HAlign::Left);
    badge.bold = true;
    badge.color = kGold;
}

}  // namespace

void AdOverlay::ensure() {
    if (g_overlay || !Engine::exists()) return;
    Engine& engine = Engine::current();
    UiCanvas& canvas = uiCanvas(engine, "_Ads", kSortOrder);
    // Without this a scene load would take the object away, and with it the per-frame pump that
    // delivers the network's events.
    engine.dontDestroyOnLoad(&canvas.sceneObject());
    g_overlay = &canvas.sceneObject().addComponent<AdOverlay>();
}

void AdOverlay::awake() {
    build();
}

// Creates both panels under this component's object and keeps references to the parts that
// refresh() changes later.
void AdOverlay::build() {
    SceneObject& root = sceneObject();

    Image& r = uiPanel(root, "Rewarded", UiPlace::fill(), kBackdrop, 0);
    buildCreative(r.sceneObject());
    countdown = &uiLabel(r.sceneObject(), "Countdown", UiPlace::at({0.5f, 1}, {0, -120}, {600, 50}),
                         "Reward in 5", ui_style::kHeadingSize);
    countdown->bold = true;
    // Track and Progress share one rectangle, so the gold fill grows along the track.
    uiPanel(r.sceneObject(), "Track", UiPlace::at({0.5f, 1}, {0, -76}, {600, 14}), ui_style::kTrack,
            7)
        .raycastTarget = false;
    progress = &uiPanel(r.sceneObject(), "Progress", UiPlace::at({0.5f, 1}, {0, -76}, {600, 14}),
                        kGold, 7);
    progress->fillMethod = FillMethod::Horizontal;
    progress->raycastTarget = false;
    Button& skip = uiButton(r.sceneObject(), "Skip", UiPlace::at({1, 0}, {-110, 56}, {160, 60}),
                            "SKIP", ui_style::kSmallSize);
    skip.color = ui_style::kPanelLight;
    skip.onClick.addListener("AdOverlay.Skip", [this] { Skip(); });
    NavGroup& rewardedNav = r.sceneObject().addComponent<NavGroup>();
    rewardedNav.firstSelected = &skip;
    rewardedNav.back = &skip;
    rewarded = &r.sceneObject();

    Image& i = uiPanel(root, "Interstitial", UiPlace::fill(), kBackdrop, 0);
    buildCreative(i.sceneObject());
    Button& close = uiIconButton(i.sceneObject(), "Close", UiPlace::at({1, 0}, {-60, 56}, {72, 72}),
                                 Icon::Close);
    close.color = ui_style::kPanelLight;
    close.onClick.addListener("AdOverlay.Close", [this] { Close(); });
    closeButton = &close.sceneObject();
    closeCountdown = &uiLabel(i.sceneObject(), "CloseIn", UiPlace::at({1, 0}, {-40, 66}, {220, 52}),
                              "", ui_style::kBodySize, HAlign::Right);
    NavGroup& interstitialNav = i.sceneObject().addComponent<NavGroup>();
    interstitialNav.firstSelected = &close;
    interstitialNav.back = &close;
    interstitialNav.rememberSelection = false;
    interstitial = &i.sceneObject();

    // Matches the new panels to the network's state before the first update; with no advert up,
    // neither stays active.
    refresh();
}

// Only tells the network. The panel itself goes at the first refresh() that finds the advert no
// longer shown.
void AdOverlay::Skip() {
    SimulatedAdNetwork::instance().closeShownAd();
}
void AdOverlay::Close() {
    SimulatedAdNetwork::instance().closeShownAd();
}

// The pump comes first so that an advert it starts or ends is drawn or hidden in the same frame.
void AdOverlay::update() {
    SimulatedAdNetwork::instance().pump(wallClockMs());
    refresh();
}

void AdOverlay::refresh() {
    const ShownAd shown = SimulatedAdNetwork::instance().shown(wallClockMs());
    const bool isRewarded = shown.kind == ShownAd::Kind::Rewarded;
    const bool isInterstitial = shown.kind == ShownAd::Kind::Interstitial;
    if (SceneObject* o = rewarded.get(); o && o->activeSelf() != isRewarded)
        o->setActive(isRewarded);
    const double now = wallClockMs();
    // Acts only when the panel's state changes, so the start time is stamped once as the advert
    // appears and not on every frame. Hiding stamps it too, harmlessly, as it is read only while
    // an interstitial is shown.
    if (SceneObject* o = interstitial.get(); o && o->activeSelf() != isInterstitial) {
        o->setActive(isInterstitial);
        interstitialStartMs = now;
    }
    if (isInterstitial) {
        // An interstitial opened at 10000 ms has 3 - 1.2 = 1.8 seconds left at 11200 ms, shown as
        // "Close in 2"; from 13000 ms on, the Close button is active.
        const double left = kCloseAfterSeconds - (now - interstitialStartMs) / 1000.0;
        if (SceneObject* b = closeButton.get(); b && b->activeSelf() != (left <= 0))
            b->setActive(left <= 0);
        if (Text* t = closeCountdown.get(); t && left > 0) {
            // Rounds up so the label does not reach 0 early. The tiny subtraction keeps a rounding
            // error such as 2.0000000001 from reading as 3.
            const int whole = static_cast<int>(std::ceil(left - 1e-9));
            if (whole != closeShownSeconds) {
                t->text = "Close in " + std::to_string(whole);
                closeShownSeconds = whole;
            }
        }
        // The label sits in the same corner as the Close button, so it is emptied once the button
        // appears.
        if (Text* t = closeCountdown.get(); t && left <= 0 && !t->text.empty()) t->text.clear();
    } else {
        // -1 matches no countdown value, so the next interstitial writes its label whatever number
        // the last one ended on.
        closeShownSeconds = -1;
    }
    if (!isRewarded) return;
    if (Text* t = countdown.get()) {
        const int left = static_cast<int>(std::ceil(shown.secondsLeft - 1e-9));
        t->text = left > 0 ? "Reward in " + std::to_string(left) : "Reward earned";
    }
    // The bar fills as time runs out: 2 seconds left of 5 gives 1 - 0.4 = 0.6. A length of 0 shows
    // a full bar and avoids dividing by zero.
    if (Image* p = progress.get())
        p->fillAmount =
            shown.length > 0 ? static_cast<float>(1 - shown.secondsLeft / shown.length) : 1.0f;
}

// Asks the network directly and not the panels, so the dump does not depend on when refresh() last
// ran.
void AdOverlay::dumpFields(nlohmann::json& fields) const {
    const ShownAd shown = SimulatedAdNetwork::instance().shown(wallClockMs());
    const char* kind = shown.kind == ShownAd::Kind::Rewarded       ? "rewarded"
                       : shown.kind == ShownAd::Kind::Interstitial ? "interstitial"
                                                                   : "none";
    fields["showing"] = kind;
    fields["secondsLeft"] = shown.secondsLeft;
    fields["mode"] = answerModeName(SimulatedAdNetwork::instance().mode());
}

}  // namespace ot::ads
