// Strict number parsing for the edges (command line, scripts): the whole text must be the
// number, finite, in range; anything else is absent so the caller can name the bad value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ot {

std::optional<long> parseWhole(const std::string& text);
std::optional<double> parseNumber(const std::string& text);

// TEXT as a message may show it: printable ASCII and whole UTF-8 characters stay, every other
// byte (controls, stray bytes of binary garbage) is written as \xNN.
std::string printable(std::string_view text);

}  // namespace ot
