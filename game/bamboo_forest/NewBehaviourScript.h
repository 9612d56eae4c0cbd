// The bamboo forest's hidden way: a solid object that, once the player has
// bumped into it, switches the gate's collider off ten seconds later (frame
// time, so the wait stops while the game is paused). Later bumps do not restart
// the wait; the gate stays passable for the rest of the visit (the switch-off is
// simply repeated every ten seconds) and is closed again on the next visit.
//
// On the object that opens the gate; the gate's box collider is scene data.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class BoxCollider2D;
}

namespace game {

class NewBehaviourScript : public eng::Behaviour {
  public:
    static constexpr float kGateDelay = 10.0f;  // seconds after the first bump

    // --- Scene data ---
    eng::Ref<eng::BoxCollider2D> easterEggerGate;  // the gate's solid collider

    // Fields: easterEggerGate.
    static void DescribeFields(eng::Fields<NewBehaviourScript>& f);

    // A solid collision with the player starts the wait.
    void OnCollisionEnter(eng::SceneObject& other) override;
    void OnTick() override;

    bool gateOpen() const { return gateOpen_; }
    float timer() const { return timer_; }

  private:
    bool gateOpen_ = false;  // the player has touched this object; never cleared
    float timer_ = 0.0f;
};

}  // namespace game
