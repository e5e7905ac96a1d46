// Makes a turn indicator blink while its object is shown: the lenses (the renderers of its
// children) show, glowing, for the first half of every period and are hidden for the second,
// starting lit each time the indicator is shown.
//
// A lens a car's length away is a few pixels at most, and the rider reads a signal from far
// behind: from `readableFrom` on each lens grows with its distance from the camera (about its
// own centre, up to `maxGrowth` times its size), so it keeps the size it has there on screen.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

class MeshRenderer;

class IndicatorBlink : public Component {
  public:
    OT_COMPONENT(IndicatorBlink)

    float period = 0.5f;             // seconds of one on-off cycle
    Vec4 glow{1.0f, 0.3f, 0.0f, 1};  // emissive of a lit lens: amber, whatever the light
    float readableFrom = 40;         // world units from the camera where lenses start to grow
    float maxGrowth = 2.5f;          // at most this many times their own size

    void onEnable() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    struct Lens {
        Ref<MeshRenderer> renderer;
        Vec3 scale;  // its own size
    };
    void apply();
    void findLenses();

    float phase_ = 0;  // seconds into the current cycle
    std::vector<Lens> lenses_;
    bool found_ = false;
};

}  // namespace ot
