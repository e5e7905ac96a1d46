/*
 * Opens the replay viewer on the kept ride that `best` selects, best or last.
 */
#include "ui/race/watch_replay.h"

#include <nlohmann/json.hpp>

#include "platform/app/replay_viewer.h"

namespace ot {

void WatchReplay::OnBtnWatch() {
    startReplayViewer(keptRidePath(best));
}

void WatchReplay::dumpFields(nlohmann::json& fields) const {
    fields["best"] = best;
}

}  // namespace ot
