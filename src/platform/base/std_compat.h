// The few C++20 library pieces the web compiler's standard library (libc++ 13) lacks, under
// their standard names, so the game's code is the same on the desktop and in the browser.
// Include this instead of the standard header it stands for.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// libc++ 13 has the coroutine library only under std::experimental; the compiler itself
// supports C++20 coroutines and finds these names in std.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#include <charconv>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
// libc++ 13 converts only integers with to_chars and from_chars. These give floats and
// doubles the same results through the C library: the shortest text that reads back as the
// same value (fixed or scientific, whichever is shorter, fixed on a tie), or fixed notation
// with a given number of decimals; reading accepts what from_chars accepts (no leading
// space or '+'; a hexadecimal prefix reads as the "0" before it).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {
namespace ot_compat {

template <class T> T readBack(const char* text) {
    if constexpr (is_same_v<T, float>)
        return strtof(text, nullptr);
    else
        return strtod(text, nullptr);
}

inline to_chars_result copyOut(char* first, char* last, const char* text, int n) {
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    memcpy(first, text, static_cast<size_t>(n));
    return {first + n, errc()};
}

// FIXED: 0 for the shortest of both notations, 1 for fixed notation.
template <class T> to_chars_result shortest(char* first, char* last, T value, bool fixed) {
    char sci[64], fix[400];
    const int maxDigits = is_same_v<T, float> ? 9 : 17;
    int digits = 1;
    for (; digits < maxDigits; ++digits) {
        snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (readBack<T>(sci) == value) break;
    }
    int n = snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    const char* e = strchr(sci, 'e');
    if (!e) return copyOut(first, last, sci, n);  // inf, nan
    const int exponent = atoi(e + 1);
    const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
    int m = snprintf(fix, sizeof fix, "%.*f", decimals, static_cast<double>(value));
    if (fixed || m <= n) return copyOut(first, last, fix, m);
    return copyOut(first, last, sci, n);
}

template <class T> from_chars_result parse(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                       *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    string text(first, last);
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        text.resize(static_cast<size_t>(p + 1 - first));
    errno = 0;
    char* end = nullptr;
    T v;
    if constexpr (is_same_v<T, float>)
        v = strtof(text.c_str(), &end);
    else
        v = strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}

}  // namespace ot_compat

inline to_chars_result to_chars(char* first, char* last, float value) {
    return ot_compat::shortest(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return ot_compat::shortest(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return ot_compat::shortest(first, last, value, format == chars_format::fixed);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format,
                                int precision) {
    char text[400];
    const char* pattern = format == chars_format::fixed ? "%.*f" : "%.*g";
    return ot_compat::copyOut(first, last, text,
                              snprintf(text, sizeof text, pattern, precision, double(value)));
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return ot_compat::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return ot_compat::parse(first, last, value);
}

}  // namespace std
#endif
