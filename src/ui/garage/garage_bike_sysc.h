// The garage stand: shows the display model of the selected bike at the stand's spawn point,
// replacing the one shown before. The display templates carry the tag "Player", which is how
// the previous model is found.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace ot {

class ArgArray;

class GarageBikeSysc : public Component {
  public:
    OT_COMPONENT(GarageBikeSysc)

    Ref<SceneObject> spawnPoint;           // position and orientation of the displayed bike
    std::vector<std::string> garageBikes;  // display template of each bike, in bike order

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Shows bike `id` on the stand.
    void UpdateBike(int id);
    // "UpdateGarageBikeShow" [int id]; an empty array does nothing.
    void UpdateGarageBikeShow(const ArgArray& args);

    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
