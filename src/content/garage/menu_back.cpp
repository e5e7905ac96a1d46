/*
 * Turns one press of Escape or the gamepad's East into a click on one registered back button, with
 * lateUpdate's flag deciding whether the next frame's press counts.
 */
#include "content/garage/menu_back.h"

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace ot::content {

void MenuBack::add(SceneObject& panel, Button& back) {
    entries.push_back({&panel, &back});
}

void MenuBack::update() {
    if (!Input::exists() || uiBusy) return;
    const Input& input = Input::current();
    if (!input.getKeyDown(Key::Escape) && !input.getButtonDown(GamepadButton::East)) return;
    // The coin shop and the deeper screens were added last: they are on top.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        SceneObject* panel = it->panel.get();
        // An entry whose panel or button is gone, hidden or not clickable is passed over, and the
        // first match ends the search, so one press leaves one screen.
        Button* back = it->back.get();
        if (panel && back && panel->activeInHierarchy() && back->canInteract()) {
            back->click();
            return;
        }
    }
}

void MenuBack::lateUpdate() {
    const UiSystem* ui = UiSystem::of(engine());
    uiBusy = ui && (ui->openDropdown() || ui->focusedField());
}

void MenuBack::dumpFields(nlohmann::json& f) const {
    f["panels"] = entries.size();
}

}  // namespace ot::content
