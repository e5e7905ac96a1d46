// The game's log: one line per message on stderr, prefixed with its level.
// Tests capture lines through a sink to check what the game reported.
// Debug lines (the advert layer's event trace) reach stderr only in verbose mode.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ot {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one line. Safe to call from any thread (the toast service logs from its own).
void logLine(LogLevel level, std::string_view text);
inline void logDebug(std::string_view text) {
    logLine(LogLevel::Debug, text);
}
inline void logInfo(std::string_view text) {
    logLine(LogLevel::Info, text);
}
inline void logWarning(std::string_view text) {
    logLine(LogLevel::Warning, text);
}
inline void logError(std::string_view text) {
    logLine(LogLevel::Error, text);
}

// Replaces where lines go (nullptr restores stderr). Returns the previous sink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
LogSink setLogSink(LogSink sink);

// Quiet mode drops Info lines from stderr (sinks still see everything).
void setLogQuiet(bool quiet);
// Verbose mode lets Debug lines through to stderr (off by default; sinks see them always).
void setLogVerbose(bool verbose);

}  // namespace ot
