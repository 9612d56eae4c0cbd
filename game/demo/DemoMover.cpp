/*
 * Shifts its object's local x each tick, scaled by frame time to keep speed per second.
 */
#include "game/demo/DemoMover.h"

#include "engine/scene/World.h"

namespace game {

void DemoMover::OnTick() {
    float axis = Input().GetAxisRawHorizontal();
    eng::Vec3 p = object().localPosition;
    p.x += axis * speed * Time().deltaTime();
    object().localPosition = p;
}

}  // namespace game
