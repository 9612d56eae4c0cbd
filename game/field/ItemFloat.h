// A floating prop (a pickup, a firefly): every frame its height is its start
// height plus floatHeight × sin(game time × floatSpeed), on scaled game time
// since the app started, so every prop with the same speed bobs in step and
// all of them stop while the game is paused. With the defaults the period is
// π seconds and the travel 0.5 units above and below. x and depth are left alone.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class ItemFloat : public eng::Behaviour {
  public:
    // --- Scene data ---
    float floatSpeed = 2.0f;   // radians per second
    float floatHeight = 0.5f;  // units above and below the start height

    // Fields: floatSpeed (2, radians per second), floatHeight (0.5, units).
    static void DescribeFields(eng::Fields<ItemFloat>& f);

    // Takes the start position.
    void OnCreate() override;
    void OnTick() override;

    eng::Vec3 startPosition() const { return startPosition_; }

  private:
    eng::Vec3 startPosition_{};
};

}  // namespace game
