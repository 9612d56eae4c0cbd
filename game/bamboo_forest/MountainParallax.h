// A background layer that moves with the player to give depth: every frame the
// layer stands at its own start position plus the player's absolute world
// position times the factors (x by parallaxFactor, y by parallaxFactorY; depth
// kept). The offset follows where the player is, not how far it went, so a
// player standing at x = 10 when the scene opens moves a 0.5 layer by 5 on the
// first frame. 0 pins the layer, 1 carries it with the player. It runs on frame
// ticks, not on time, so the layers still follow while the game is paused.
//
// On each far-mountain, hill and bamboo layer of a field scene; the player is scene data.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class MountainParallax : public eng::Behaviour {
  public:
    // --- Scene data ---
    eng::Ref<eng::SceneObject> playerTransform;
    float parallaxFactor = 0.5f;   // horizontal
    float parallaxFactorY = 0.3f;  // vertical

    // Fields: playerTransform, parallaxFactor (0.5), parallaxFactorY (0.3).
    static void DescribeFields(eng::Fields<MountainParallax>& f);

    // Takes the layer's start position.
    void OnCreate() override;
    void OnTick() override;

    eng::Vec3 initialPosition() const { return initialPosition_; }

  private:
    eng::Vec3 initialPosition_{};
};

}  // namespace game
