#include "platform/ui/button.h"

#include <nlohmann/json.hpp>

#include "platform/ui/image.h"

namespace ot {

void Button::draw(UiDrawContext& ctx, const Rect& rect) {
    if (sceneObject().getComponent<Image>()) return;  // the image is the button's face
    ctx.canvas.rect(rect, ctx.shade(color), cornerRadius);
}

void Button::dumpFields(nlohmann::json& f) const {
    dumpSelectable(f);
    f["onClick"] = onClick.dump();
}

}  // namespace ot
