// The field camera's trailing: on every physics step the camera closes
// 1/followSpeed of the gap to what it follows, on both axes, keeping its depth.
// With the default 20 that is an exponential approach with no dead zone, no
// bounds and no look-ahead; it never passes a target that stands still. As it
// moves on physics steps, it stands still while the game is paused.
//
// On the camera object of a field scene; `follow` (the player) is scene data.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class CamFollow : public eng::Behaviour {
  public:
    // --- Scene data ---
    eng::Ref<eng::SceneObject> follow;  // what the camera trails
    float followSpeed = 20.0f;          // divisor of the gap closed per step; must be above 0

    // Fields: follow, followSpeed (20).
    static void DescribeFields(eng::Fields<CamFollow>& f);

    // A divisor of 0 or less would fling the camera away: it is reported and replaced by 20.
    void OnCreate() override;
    void OnPhysicsTick() override;

    // The gap measured on the last step: (target x − camera x, target y − camera y, 0).
    eng::Vec3 Pos() const { return pos_; }

  private:
    eng::Vec3 pos_{};
};

}  // namespace game
