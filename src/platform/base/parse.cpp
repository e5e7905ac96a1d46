/*
 * Wraps strtol and strtod so that a value comes back only when the conversion consumed the text
 * and reported no error.
 */
#include "platform/base/parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ot {

std::optional<long> parseWhole(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // The C functions set errno on overflow but do not clear it on success, so an old error would
    // reject good text.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end) return std::nullopt;
    return v;
}

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace ot
