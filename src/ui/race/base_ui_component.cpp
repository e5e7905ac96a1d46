/*
 * Plays a button click through an optional sound reference, and puts that reference in the field
 * dump as a scene path, or as null when it is unset.
 */
#include "ui/race/base_ui_component.h"

#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"

namespace ot {

void BaseUIComponent::PlayBtnClickAudio() {
    if (AudioSource* click = btnClickAudio.get()) click->play();
}

void BaseUIComponent::dumpFields(nlohmann::json& fields) const {
    AudioSource* click = btnClickAudio.get();
    fields["btnClickAudio"] =
        click ? nlohmann::json(engine().pathOf(click->sceneObject())) : nlohmann::json();
}

}  // namespace ot
