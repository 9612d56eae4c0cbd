// The player controller (being written): runs, jumps and falls as a side-view
// physics body; other code switches the whole behaviour off to hold the player still.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

class PlayerMove : public eng::Behaviour {
public:
    static eng::Slot<PlayerMove> instance;
    bool isGround = false;
    bool isInteracting = false;
};

}  // namespace game
