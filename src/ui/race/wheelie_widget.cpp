/*
 * Each wheelie event is turned into two labels and a bar size; the observer registered in awake
 * captures this component, so onDestroy has to remove it.
 */
#include "ui/race/wheelie_widget.h"

#include <cmath>

#include "core/constants.h"
#include "core/notification_center.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/text.h"
#include "ui/race/number_text.h"

namespace ot {

void WheelieWidget::awake() {
    NotificationCenter::GetInstance().On(
        this, [this](const ArgArray& a) { OnUpdateWheelieView(a); },
        Constants::EventName::OnUpdateWheelieView);
}

void WheelieWidget::onDestroy() {
    NotificationCenter::GetInstance().UnRegisterAllObserver(this);
}

void WheelieWidget::OnUpdateWheelieView(const ArgArray& args) {
    // An event without arguments leaves the last values on show.
    if (args.empty()) return;
    const float seconds = args.getFloat(0);
    const float fill = args.getFloat(1);
    if (Text* t = timeLab.get()) race_text::write(t->text, race_text::fixed1(seconds), "S");
    // Seconds are floored before the multiplication, so only whole ones pay: 2.4 gives 2 * 5 = 10,
    // not 12.
    if (Text* t = scoreLab.get())
        t->text.assign(race_text::integer(static_cast<long long>(std::floor(seconds)) * 5));
    if (Scrollbar* bar = rotationBar.get()) bar->setSize(fill);
}

}  // namespace ot
