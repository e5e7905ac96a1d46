// Slider: a value between minValue and maxValue set by dragging along a track (volumes,
// steering speed) or shown as progress (a loading bar, with interactable off).
// Setting the value clamps it (and rounds it, with wholeNumbers) and calls onValueChanged
// when it changes, however it was set; setValueWithoutNotify does not call it.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_style.h"

namespace ot {

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
  public:
    OT_COMPONENT(Slider)

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SlideDirection direction = SlideDirection::LeftToRight;
    bool showHandle = true;  // off for progress bars
    Vec4 fillColor = ui_style::kAccent;
    Vec4 trackColor = ui_style::kTrack;
    Vec4 handleColor = ui_style::kWhite;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // value as a fraction of the range, 0..1.
    float normalizedValue() const { return inverseLerp(minValue, maxValue, value_); }

    // Arrow keys step the value: 1 for whole numbers, else a tenth of the range.
    bool move(NavDir dir) override;
    void submit() override {}  // Return does nothing on a slider
    bool shrinksWhenPressed() const override { return false; }
    float focusRadius() const override { return 16; }
    void draw(UiDrawContext& ctx, const Rect& rect) override;
    void dumpFields(nlohmann::json& fields) const override;

  protected:
    void onPressed(const PointerData& at) override { onDragged(at); }
    void onDragged(const PointerData& at) override;

  private:
    float clampValue(float v) const;
    bool vertical() const {
        return direction == SlideDirection::BottomToTop || direction == SlideDirection::TopToBottom;
    }
    bool reversed() const {
        return direction == SlideDirection::RightToLeft || direction == SlideDirection::TopToBottom;
    }
    float handleSize(const Rect& r) const;
    float value_ = 0;
};

}  // namespace ot
