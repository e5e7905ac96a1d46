/*
 * Reads numbers strictly and makes text fit to show. The number parsers give an empty optional
 * unless the C library's conversion stops at the end of the text without a range error.
 */
#include "platform/base/parse.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ot {

std::optional<long> parseWhole(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtol sets errno on failure but does not clear it on success, so a stale value would reject
    // a good number.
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
    // strtod accepts "inf" and "nan"; the finiteness test turns them away.
    if (errno || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole, shortest-form UTF-8 sequence of a character past the C1 controls stays.
        const std::size_t n = c >= 0xc2 && c <= 0xdf   ? 2
                              : c >= 0xe0 && c <= 0xef ? 3
                              : c >= 0xf0 && c <= 0xf4 ? 4
                                                       : 0;
        bool whole = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (whole) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            // By second byte: c2 below a0 is a C1 control, e0 below a0 and f0 below 90 are
            // overlong, ed above 9f is a surrogate, f4 above 8f lies past U+10FFFF.
            whole = !(c == 0xc2 && d < 0xa0) && !(c == 0xe0 && d < 0xa0) &&
                    !(c == 0xed && d > 0x9f) && !(c == 0xf0 && d < 0x90) &&
                    !(c == 0xf4 && d > 0x8f);
        }
        if (whole) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        // Just this byte is escaped and the scan resumes at the next, so the bytes e2 41 give \xe2
        // and then A.
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
        ++i;
    }
    return out;
}

}  // namespace ot
