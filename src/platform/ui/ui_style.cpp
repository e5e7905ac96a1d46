/*
 * Gives an icon's name by using the enum value as an index, so kNames must follow the enum's
 * order; values past the table give "None".
 */
#include "platform/ui/ui_style.h"

#include <array>

namespace ot::ui_style {

std::string_view iconName(Icon icon) {
    static constexpr std::array<std::string_view, 20> kNames = {
        "None",       "Coin",    "Lock",      "Pause", "Play", "Gear",  "ArrowLeft",
        "ArrowRight", "ArrowUp", "ArrowDown", "Wheel", "Horn", "Check", "Close",
        "Clock",      "Heart",   "Star",      "Road",  "Bike", "Ad"};
    auto i = static_cast<size_t>(icon);
    return i < kNames.size() ? kNames[i] : "None";
}

}  // namespace ot::ui_style
