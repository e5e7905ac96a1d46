// Toasts: a short text bubble over the game, bottom centre, for a few seconds, and a log
// line ("Toast: <text>") for every one. Toasts asked for while one is up wait their turn,
// as on a phone. Timed on the wall clock, so they run out while the game is frozen.
//
// The bubble lives on the object "_Toast" (a canvas drawn over everything, adverts
// included, that takes no presses), kept across scene loads, made on first use:
//   _Toast        ToastView, UiCanvas
//     Bubble      rounded dark panel, bottom centre, as wide as its text
//       Text
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/scene/component.h"

namespace ot {

class Text;
class UiRect;

enum class ToastLength { Short, Long };  // 2 s and 3.5 s on the screen

// Shows TEXT as it stands; returns at once. Without an engine it is only logged.
void showToast(std::string_view text, ToastLength length = ToastLength::Long);

class ToastView : public Component {
  public:
    OT_COMPONENT(ToastView)

    static constexpr double kShortSeconds = 2.0;
    static constexpr double kLongSeconds = 3.5;
    static constexpr int kSortOrder = 1100;

    // The view of the current engine, made when there is none.
    static ToastView& ensure();

    void enqueue(std::string text, double seconds);
    // The toast on the screen now ("" when none).
    const std::string& currentText() const { return current_; }

    void awake() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    struct Pending {
        std::string text;
        double seconds;
    };
    void advance(double nowMs);
    void showView(bool visible);

    Ref<SceneObject> bubble_;
    Ref<UiRect> bubbleRect_;
    Ref<Text> label_;
    std::deque<Pending> queue_;
    std::string current_;
    bool showing_ = false;
    double untilMs_ = 0;  // wall clock when the current toast goes
};

}  // namespace ot
