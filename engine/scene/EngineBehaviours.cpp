/*
 * Fills the given registry with the platform's own behaviour types by passing it to the interface,
 * physics, animation and sound modules in turn.
 */
#include "engine/scene/EngineBehaviours.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioPlayers.h"
#include "engine/physics/PhysicsBehaviours.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UiBehaviours.h"

namespace eng {

void RegisterEngineBehaviours(BehaviourRegistry& registry) {
    RegisterUiBehaviours(registry);
    RegisterPhysicsBehaviours(registry);
    RegisterAnimBehaviours(registry);
    RegisterAudioBehaviours(registry);
}

}  // namespace eng
