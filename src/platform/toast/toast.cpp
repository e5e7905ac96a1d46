/*
 * Shows short messages one at a time in a bubble, through a view made on first need and found
 * again through g_view. enqueue() and the per-frame update() both end in advance(), which alone
 * decides when a toast starts or ends. showView() then brings the label, bubble width and
 * visibility in line with that state.
 */
#include "platform/toast/toast.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_builder.h"

namespace ot {
namespace {
Ref<ToastView> g_view;
}  // namespace

void showToast(std::string_view text, ToastLength length) {
    logInfo("Toast: " + std::string(text));
    if (!Engine::exists()) return;
    ToastView::ensure().enqueue(std::string(text), length == ToastLength::Long
                                                       ? ToastView::kLongSeconds
                                                       : ToastView::kShortSeconds);
}

ToastView& ToastView::ensure() {
    if (ToastView* view = g_view.get()) return *view;
    Engine& engine = Engine::current();
    SceneObject& root = uiCanvas(engine, "_Toast", kSortOrder).sceneObject();
    engine.dontDestroyOnLoad(&root);
    ToastView& view = root.addComponent<ToastView>();
    g_view = &view;
    return view;
}

void ToastView::awake() {
    Image& bubble = uiPanel(sceneObject(), "Bubble", UiPlace::at({0.5f, 1}, {0, -52}, {400, 60}),
                            Vec4(0.08f, 0.09f, 0.11f, 0.92f), 32);
    bubble.raycastTarget = false;  // a toast never takes a press
    Text& text =
        uiLabel(bubble.sceneObject(), "Text", UiPlace::fill(28, 0, 28, 0), "", ui_style::kBodySize);
    bubble_ = &bubble.sceneObject();
    bubbleRect_ = bubble.sceneObject().getComponent<UiRect>();
    label_ = &text;
    showView(showing_);
}

void ToastView::enqueue(std::string text, double seconds) {
    queue_.push_back(Pending{std::move(text), seconds});
    advance(wallClockMs());  // up at once when none is showing
}

void ToastView::update() {
    advance(wallClockMs());
}

void ToastView::advance(double nowMs) {
    // A toast's time runs from when it appears, not from when it was queued: a short one shown at
    // 10000 ms holds until 12000 ms, and the first call from then on replaces or hides it.
    if (showing_ && nowMs < untilMs_) return;
    if (queue_.empty()) {
        if (showing_) {
            showing_ = false;
            current_.clear();
            showView(false);
        }
        return;
    }
    showing_ = true;
    current_ = std::move(queue_.front().text);
    untilMs_ = nowMs + queue_.front().seconds * 1000.0;
    queue_.pop_front();
    showView(true);
}

void ToastView::showView(bool visible) {
    if (Text* t = label_.get()) {
        t->text = current_;
        // The 56 matches the label's two 28 side insets from awake(): text 300 wide gives a bubble
        // of 356, and 1200 is the cap.
        if (UiRect* r = bubbleRect_.get())
            r->sizeDelta.x = std::min(measureText(current_, t->fontSize).x + 56, 1200.0f);
    }
    // Only the child bubble is switched off; this component's own object is left active, so
    // update() keeps running.
    if (SceneObject* b = bubble_.get(); b && b->activeSelf() != visible) b->setActive(visible);
}

void ToastView::dumpFields(nlohmann::json& fields) const {
    fields["text"] = current_;
    fields["queued"] = queue_.size();
}

}  // namespace ot
