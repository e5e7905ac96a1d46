// The number formats of the race screens, written into a caller's buffer so that the labels
// refreshed every frame allocate nothing:
//   fixed1(42.5)    "42.5"   one decimal place ("F1")
//   shortest(1234)  "1234"   the shortest text that reads back as the same float, never in
//   shortest(0.25)  "0.25"   exponent form
//   twoDigits(5)    "05"     at least two digits ("D2")
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/std_compat.h"  // <charconv>

namespace ot::race_text {

struct NumberText {
    char buf[48];
    int size = 0;
    std::string_view view() const { return {buf, static_cast<size_t>(size)}; }
    operator std::string_view() const { return view(); }
};

// The labels refreshed every frame format without printf's machinery: the same text, a
// fraction of the cost.
inline NumberText fixed1(float value) {
    NumberText t;
    // The longest float (-3.4e38 in full) takes 42 characters.
    auto r = std::to_chars(t.buf, t.buf + sizeof t.buf, value, std::chars_format::fixed, 1);
    t.size = r.ec == std::errc() ? static_cast<int>(r.ptr - t.buf) : 0;
    return t;
}

inline NumberText shortest(float value) {
    NumberText t;
    auto r = std::to_chars(t.buf, t.buf + sizeof t.buf, value, std::chars_format::fixed);
    t.size = r.ec == std::errc() ? static_cast<int>(r.ptr - t.buf) : 0;
    return t;
}

inline NumberText integer(long long value) {
    NumberText t;
    t.size = static_cast<int>(std::to_chars(t.buf, t.buf + sizeof t.buf, value).ptr - t.buf);
    return t;
}

inline NumberText twoDigits(long long value) {
    NumberText t;
    const bool pad = value >= 0 && value < 10;
    if (pad) t.buf[0] = '0';
    t.size = static_cast<int>(std::to_chars(t.buf + pad, t.buf + sizeof t.buf, value).ptr - t.buf);
    return t;
}

}  // namespace ot::race_text

namespace ot::race_text {

// OUT = A + B + C, reusing OUT's storage (the parts are joined in a buffer on the stack, so
// a label's text is replaced in one assignment).
inline void write(std::string& out, std::string_view a, std::string_view b = {},
                  std::string_view c = {}) {
    char buf[128];
    size_t n = 0;
    for (std::string_view part : {a, b, c}) {
        const size_t take = std::min(part.size(), sizeof buf - n);
        if (take == 0) continue;  // an empty part may have no storage at all
        std::memcpy(buf + n, part.data(), take);
        n += take;
    }
    out.assign(buf, n);
}

}  // namespace ot::race_text
