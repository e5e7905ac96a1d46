// 3D text: a line of text drawn in the world on its object's plane (the dashboard speed).
#pragma once

#include <string>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class TextMesh final : public Component {
  public:
    OT_COMPONENT(TextMesh)
    std::string text;
    Vec4 color{1, 1, 1, 1};
    float characterSize = 0.05f;  // world height of a capital letter
    TextAnchor anchor = TextAnchor::MiddleCenter;

    ~TextMesh() override;
    void onEnable() override;
    void onDisable() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
