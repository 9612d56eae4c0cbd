// Demo: moves its object along x at `speed` units per second while the
// horizontal axis is held, so a script can hold a key and check the position.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

class DemoMover : public eng::Behaviour {
  public:
    float speed = 5.0f;
    static void DescribeFields(eng::Fields<DemoMover>& f) { f.Field("speed", &DemoMover::speed); }
    void OnTick() override;
};

}  // namespace game
