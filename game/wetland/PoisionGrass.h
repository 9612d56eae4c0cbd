// A patch of poison grass in the wetland. Each time the player's body enters
// its trigger area the player turns dizzy (the animation's "dizzy", which
// PlayerMove::EndInteract clears when the dizzy clip is over) and the
// preparation value drops by 1. Staying in the patch costs nothing more;
// leaving and entering again costs 1 again.
//
// On each patch's trigger collider.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class Animator;
}

namespace game {

class PoisionGrass : public eng::Behaviour {
  public:
    static constexpr float kGrassCost = 1.0f;  // preparation points per entry

    static void DescribeFields(eng::Fields<PoisionGrass>& f);

    void OnTriggerEnter(eng::SceneObject& other) override;

    // The animation controller of the last player that entered; null before.
    eng::Animator* playerAnimator() const;

  private:
    eng::Ref<eng::Animator> playerAnimator_;
};

}  // namespace game
