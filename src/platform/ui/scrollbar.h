// Scroll bar: a handle of length `size` (a fraction of the track) at position `value` (0..1)
// along it. Dragging the handle sets the value; a press on the track beside the handle
// centres it there. Also a meter: the wheelie band fill is shown as the handle size, with
// interactable off. Setting the value or the size clamps it to 0..1; a value change calls
// onValueChanged however it was set.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_style.h"

namespace ot {

class Scrollbar final : public Selectable {
  public:
    OT_COMPONENT(Scrollbar)

    SlideDirection direction = SlideDirection::LeftToRight;
    Vec4 trackColor = ui_style::kTrack;
    Vec4 handleColor = ui_style::kAccent;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float size() const { return size_; }
    void setSize(float s);

    // The handle's rectangle inside the bar's rectangle.
    Rect handleRect(const Rect& r) const;
    bool move(NavDir dir) override;  // arrow keys step the value by a tenth
    void submit() override {}
    bool shrinksWhenPressed() const override { return false; }
    void draw(UiDrawContext& ctx, const Rect& rect) override;
    void dumpFields(nlohmann::json& fields) const override;

  protected:
    void onPressed(const PointerData& at) override;
    void onDragged(const PointerData& at) override;

  private:
    bool vertical() const {
        return direction == SlideDirection::BottomToTop || direction == SlideDirection::TopToBottom;
    }
    bool reversed() const {
        return direction == SlideDirection::RightToLeft || direction == SlideDirection::TopToBottom;
    }
    float value_ = 0;
    float size_ = 0.2f;
    float grab_ = 0.5f;  // where along the handle (0..1) the pointer holds it
};

}  // namespace ot
