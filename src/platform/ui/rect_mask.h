// Rect mask: the object's children are drawn and hit only inside its rectangle (a list that
// scrolls inside a panel).
#pragma once

#include "platform/scene/component.h"

namespace ot {

class RectMask final : public Component {
  public:
    OT_COMPONENT(RectMask)
};

}  // namespace ot
