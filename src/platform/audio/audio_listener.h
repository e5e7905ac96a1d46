// The ear of the scene: the sound device hears from this object's position and facing.
// Usually sits on the main camera's object. With several enabled listeners the one enabled
// last is heard; with none, the device keeps its last listener.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class AudioListener : public Component {
  public:
    OT_COMPONENT(AudioListener)

    // The listener heard in `engine` (the last one enabled), or null.
    static AudioListener* current(const Engine& engine);

    void onEnable() override;
    void onDisable() override;
};

}  // namespace ot
