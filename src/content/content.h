// The game's content: scenes and object templates registered with the engine by name.
#pragma once

namespace ot::content {

// Registers every scene builder and object template. Called once by the app at start.
void registerAll();

}  // namespace ot::content
