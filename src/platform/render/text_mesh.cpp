/*
 * Registers a 3D text in the list of enabled ones while it is enabled, and writes its fields out
 * as JSON.
 */
#include "platform/render/text_mesh.h"

#include <nlohmann/json.hpp>

#include "platform/render/enabled_list.h"

namespace ot {

TextMesh::~TextMesh() {
    // After an earlier onDisable this is a second removal, so remove must accept an object no
    // longer listed.
    EnabledList<TextMesh>::remove(this);
}
void TextMesh::onEnable() {
    EnabledList<TextMesh>::add(this);
}
void TextMesh::onDisable() {
    EnabledList<TextMesh>::remove(this);
}

void TextMesh::dumpFields(nlohmann::json& fields) const {
    fields["text"] = text;
    fields["color"] = {color.x, color.y, color.z, color.w};
    fields["characterSize"] = characterSize;
    // Indexed by the enum's value, so the order must match TextAnchor: MiddleCenter is 4, the
    // fifth name.
    static constexpr const char* kAnchors[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                               "LowerLeft",  "LowerCenter",  "LowerRight"};
    fields["anchor"] = kAnchors[static_cast<int>(anchor)];
}

}  // namespace ot
