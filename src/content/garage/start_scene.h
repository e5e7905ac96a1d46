// The start scene "Start": the game's title over a dark backdrop and a loading bar, while
// StartScreen loads the garage. It also starts building the music in the background so that
// the garage does not wait for it.
#pragma once

namespace ot {
class Engine;
}

namespace ot::content {

void buildStartScene(Engine& engine);
void registerStartScene(Engine& engine);

}  // namespace ot::content
