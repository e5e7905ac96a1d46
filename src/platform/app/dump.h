// The dump: the running game's state as JSON text (frame, times, time scale, scene, every saved
// key, every live object with its components' fields), for --dump, scripts and the browser
// build's page.
#pragma once

#include <string>

namespace ot {

// The dump of the current engine, indented by one space a level.
std::string dumpJson();

// Writes TEXT to PATH, replacing it (dumps, recordings); false when it cannot.
bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace ot
