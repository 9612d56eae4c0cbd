/*
 * Opens a gate some time after the player's touch: the collision sets a flag, and the tick does
 * the counting and the switching.
 */
#include "game/bamboo_forest/NewBehaviourScript.h"

#include "engine/physics/PhysicsBehaviours.h"
#include "engine/scene/World.h"

namespace game {

void NewBehaviourScript::DescribeFields(eng::Fields<NewBehaviourScript>& f) {
    f.Required("easterEggerGate", &NewBehaviourScript::easterEggerGate);
}

void NewBehaviourScript::OnCollisionEnter(eng::SceneObject& other) {
    if (other.tag == "Player") gateOpen_ = true;
}

void NewBehaviourScript::OnTick() {
    // Until the first bump no time is counted, so the delay starts from the touch.
    if (!gateOpen_) return;
    timer_ += Time().deltaTime();
    if (timer_ >= kGateDelay) {
        if (eng::BoxCollider2D* gate = easterEggerGate.Get()) gate->SetEnabled(false);
        timer_ = 0.0f;
    }
}

}  // namespace game
