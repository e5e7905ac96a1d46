/*
 * Filters each line by level and writes it to stderr, or hands it unfiltered to the sink when one
 * is set. One mutex guards the sink and both flags, so concurrent lines come out one after
 * another.
 */
#include "platform/base/log.h"

#include <cstdio>
#include <mutex>

namespace ot {
namespace {
std::mutex g_mutex;
LogSink g_sink;
bool g_quiet = false;
bool g_verbose = false;

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "";
    case LogLevel::Info:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}
}  // namespace

void logLine(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        // The sink runs with the non-recursive lock held, so it must not log or call a setter
        // itself.
        g_sink(level, text);
        return;
    }
    if (level == LogLevel::Debug && !g_verbose) return;
    if (g_quiet && level == LogLevel::Info) return;
    // A string_view need not end in a null, hence the explicit length.
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(g_mutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void setLogQuiet(bool quiet) {
    std::lock_guard lock(g_mutex);
    g_quiet = quiet;
}

void setLogVerbose(bool verbose) {
    std::lock_guard lock(g_mutex);
    g_verbose = verbose;
}

}  // namespace ot
