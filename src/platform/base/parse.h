// Strict number parsing for the edges (command line, scripts): the whole text must be the
// number, finite, in range; anything else is absent so the caller can name the bad value.
#pragma once

#include <optional>
#include <string>

namespace ot {

std::optional<long> parseWhole(const std::string& text);
std::optional<double> parseNumber(const std::string& text);

}  // namespace ot
