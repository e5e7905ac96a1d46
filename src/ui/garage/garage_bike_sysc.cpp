/*
 * Puts one display model on the stand, first for the stored bike and then for each index that
 * arrives with the garage event. Both routes end in UpdateBike(), which clears the old model and
 * creates the new one. The subscription lasts from awake() to onDestroy().
 */
#include "ui/garage/garage_bike_sysc.h"

#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/scene/engine.h"
#include "ui/garage/garage_util.h"

namespace ot {

void GarageBikeSysc::awake() {
    NotificationCenter::GetInstance().On(
        this, [this](const ArgArray& args) { UpdateGarageBikeShow(args); },
        Constants::EventName::UpdateGarageBikeShow);
}

void GarageBikeSysc::start() {
    // With no templates the stored index reads as 0, which UpdateBike() then rejects with a log
    // line.
    UpdateBike(garage::readStoredIndex(PrefKey::CurrentBike, static_cast<int>(garageBikes.size())));
}

void GarageBikeSysc::onDestroy() {
    // The handler captures this, so a subscription outliving the component would call into a
    // destroyed object.
    NotificationCenter::GetInstance().UnRegisterAllObserver(this);
}

void GarageBikeSysc::UpdateBike(int id) {
    // Checked before anything is removed, so a bad index leaves the present model standing.
    if (!garage::checkIndex(id, garageBikes.size(), "GarageBikeSysc.UpdateBike")) return;
    // At once, not at the end of the frame: two selections in one frame must still leave
    // exactly one model on the stand.
    while (SceneObject* shown = engine().findWithTag("Player")) engine().destroyImmediate(shown);
    // Without a spawn point the model takes this component's own position and rotation.
    SceneObject* point = spawnPoint.get();
    const Vec3 position = point ? point->transform().position() : transform().position();
    const Quat rotation = point ? point->transform().rotation() : transform().rotation();
    engine().instantiate(garageBikes[id], position, rotation);
}

void GarageBikeSysc::UpdateGarageBikeShow(const ArgArray& args) {
    if (args.empty()) return;
    UpdateBike(args.getInt(0));
}

void GarageBikeSysc::dumpFields(nlohmann::json& f) const {
    f["spawnPoint"] = garage::refPath(spawnPoint);
    f["garageBikes"] = garageBikes;
}

}  // namespace ot
