/*
 * Turns listener labels into a JSON array that stays an array when empty.
 */
#include "platform/ui/ui_event.h"

#include <nlohmann/json.hpp>

namespace ot {

nlohmann::json listenerLabels(const std::vector<std::string>& labels) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& l : labels) out.push_back(l);
    return out;
}

}  // namespace ot
