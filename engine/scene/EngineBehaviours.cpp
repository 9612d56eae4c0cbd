#include "engine/scene/EngineBehaviours.h"

#include "engine/scene/Registry.h"

namespace eng {

void RegisterEngineBehaviours(BehaviourRegistry& /*registry*/) {}

}  // namespace eng
