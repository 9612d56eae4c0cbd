// The wetland's drifting mist: every frame it moves by moveDir × moveSpeed ×
// frame time along its own axes (0.5 units a second towards +x unrotated),
// without limit and without regard to the player. Frame time is scaled, so the
// mist stands still under the loading cover; it stops for good only when its
// trigger area (MistInPoision) switches this behaviour off on catching the player.
//
// On the mist's own object, which is what it moves.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class MistMove : public eng::Behaviour {
  public:
    float moveSpeed = 0.5f;  // units per second

    // Fields: moveSpeed.
    static void DescribeFields(eng::Fields<MistMove>& f);

    // Takes its own object as the placement it moves.
    void OnCreate() override;
    // One frame's drift.
    void OnTick() override;

    eng::Vec2 moveDir() const { return moveDir_; }

  private:
    eng::Ref<eng::SceneObject> mist_;
    eng::Vec2 moveDir_{1, 0};  // fixed: the mist creeps one way only
};

}  // namespace game
