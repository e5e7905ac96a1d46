// Watching a kept ride again from inside the game: the replay plays in a game of its own
// (`overtake --replay FILE`, a child process), so the running game and its saved data are
// left exactly as they are, and the ride is rebuilt from its start as it was ridden.
//
// Design decisions:
// - The child is started directly with an argument vector (posix_spawn of this very binary),
//   never through a shell; the file is a path the game made itself.
// - One viewer at a time; a headless run (and the browser build) starts none and logs.
#pragma once

#include <string>

namespace ot {

// The kept recording of the last ride, or of the best one, in the data folder.
std::string keptRidePath(bool best);

// Starts the viewer on FILE; false (with a log line) when it could not start.
bool startReplayViewer(const std::string& file);
// Whether the viewer started last is still playing.
bool replayViewerRunning();

}  // namespace ot
