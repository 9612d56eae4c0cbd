// The mist's trigger area. When the player's body enters it, in this order:
// the poisoning panel is shown and slides in, the "failed" effect plays, the
// preparation value drops by 5, the player's controller (PlayerMove) is
// switched off, the player's body is locked in x, y and rotation, and the
// mist's drift (MistMove) is switched off. Nothing here undoes that: the
// panel's buttons (scene data) lead out of the scene.
//
// On the mist's trigger collider; the panel and the mist's MistMove are scene data.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class MistMove;
class PanelAnim;

class MistInPoision : public eng::Behaviour {
  public:
    static constexpr float kPoisonCost = 5.0f;  // preparation points lost when caught

    // --- Scene data ---
    eng::Ref<eng::SceneObject> poisioningPanel;  // carries a PanelAnim
    eng::Ref<MistMove> mistMove;

    // Fields: poisioningPanel, mistMove (both required).
    static void DescribeFields(eng::Fields<MistInPoision>& f);

    // Takes the panel's PanelAnim.
    void OnCreate() override;
    // The player walking (or being overtaken) into the mist is poisoned.
    void OnTriggerEnter(eng::SceneObject& other) override;

    PanelAnim* panelAnim() const;

  private:
    eng::Ref<PanelAnim> panelAnim_;
};

}  // namespace game
