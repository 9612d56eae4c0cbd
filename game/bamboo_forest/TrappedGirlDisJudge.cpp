/*
 * Decides at creation whether the girl is present, then watches the player's distance each tick
 * until the encounter has begun.
 */
#include "game/bamboo_forest/TrappedGirlDisJudge.h"

#include <cmath>

#include "engine/store/PrefsStore.h"
#include "game/bamboo_forest/GirlEventCtrl.h"
#include "game/field/PlayerMove.h"
#include "game/system/GameStage.h"
#include "game/system/PanelAnim.h"

namespace game {

void TrappedGirlDisJudge::DescribeFields(eng::Fields<TrappedGirlDisJudge>& f) {
    f.Field("encounterPanel", &TrappedGirlDisJudge::encounterPanel);
    f.Field("meetDistance", &TrappedGirlDisJudge::meetDistance);
}

void TrappedGirlDisJudge::OnCreate() {
    if (Prefs().GetInt(kGirlMeetKey, 0) == 1 || Prefs().GetInt(kGameStageKey, 0) != int(GameStage::fishLight))
        object().SetActive(false);
}

void TrappedGirlDisJudge::OnTick() {
    if (begun_) return;
    PlayerMove* player = PlayerMove::instance.Get();
    PanelAnim* panel = encounterPanel.Get();
    // Leaves begun_ false, so the check is tried again on the next tick.
    if (!player || !panel) return;
    const eng::Vec3 a = player->object().WorldPosition();
    const eng::Vec3 b = object().WorldPosition();
    // Depth is ignored and the limit itself counts as near: a player 1.5 to the side and 2 up is
    // exactly 2.5 away and begins it.
    if (std::hypot(a.x - b.x, a.y - b.y) > meetDistance) return;
    // From here on each tick returns at the top, so the panel is slid in once.
    begun_ = true;
    panel->PlayInAnim();
}

}  // namespace game
