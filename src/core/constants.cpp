/*
 * Gathers the event-name constants into one compile-time table and returns a reference to it, so a
 * call copies nothing.
 */
#include "core/constants.h"

namespace ot {

const std::array<std::string_view, 13>& Constants::AllEventNames() {
    using E = EventName;
    // The length is fixed here and in the declaration, so adding a name means changing both.
    static constexpr std::array<std::string_view, 13> names = {
        E::OnShowGamePauseSettings,
        E::OnUpdateGameScore,
        E::OnUpdateGameCheckTime,
        E::OnEndGame,
        E::OnShowGameHealthImage,
        E::OnShowCoinNotEnough,
        E::OnUpdateCoin,
        E::UpdateGarageBikeShow,
        E::GameReviveTimeOut,
        E::OnGameRevive,
        E::OnAddScore,
        E::OnAddTime,
        E::OnUpdateWheelieView,
    };
    return names;
}

}  // namespace ot
