/*
 * Responds to a player walking into a grass patch: starts the dizzy animation and takes one
 * preparation point, each independently of the other.
 */
#include "game/wetland/PoisionGrass.h"

#include "engine/anim/Animator.h"
#include "engine/scene/World.h"
#include "game/system/ChouBeiSyatem.h"

namespace game {

void PoisionGrass::DescribeFields(eng::Fields<PoisionGrass>&) {}

eng::Animator* PoisionGrass::playerAnimator() const {
    return playerAnimator_.Get();
}

void PoisionGrass::OnTriggerEnter(eng::SceneObject& other) {
    if (other.tag != "Player") return;
    playerAnimator_.Set(other.Get<eng::Animator>());
    // A player without an Animator still loses the point below; only the dizzy flag is skipped.
    if (eng::Animator* a = playerAnimator_.Get())
        a->SetBool("dizzy", true);
    else
        Log().Warning("PoisionGrass: " + other.Path() + " has no Animator; it cannot turn dizzy");
    if (ChouBeiSyatem* meter = ChouBeiSyatem::instance.Get())
        meter->ReduceChouBei(kGrassCost);
    else
        Log().Error("PoisionGrass: " + object().Path() + ": no preparation meter in this scene to take " +
                    "the grass's point from");
}

}  // namespace game
