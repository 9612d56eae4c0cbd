// On the trapped girl's scene object. On creation it hides her unless the story
// is at `fishLight` and she has not been met ("girlMeet"). While she is there,
// it begins the encounter the first time the player comes within
// `meetDistance` of her: it slides the encounter panel in, which creates the
// panel's GirlEventCtrl (and so records the meeting).
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class PanelAnim;

class TrappedGirlDisJudge : public eng::Behaviour {
  public:
    // --- Scene data ---
    // The encounter's dialogue panel (with GirlEventCtrl); without it she only stands there.
    eng::Ref<PanelAnim> encounterPanel;
    // World units between the player's and her position that begin the encounter.
    float meetDistance = 2.5f;

    static void DescribeFields(eng::Fields<TrappedGirlDisJudge>& f);

    void OnCreate() override;
    void OnTick() override;

    bool encounterBegun() const { return begun_; }

  private:
    bool begun_ = false;
};

}  // namespace game
