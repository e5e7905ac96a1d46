// The base of the race screens: the click sound of on-screen buttons.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class AudioSource;

class BaseUIComponent : public Component {
  public:
    OT_COMPONENT(BaseUIComponent)

    Ref<AudioSource> btnClickAudio;  // click sound of on-screen buttons; may be unset

    // Plays the click sound, if there is one.
    void PlayBtnClickAudio();

    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
