// Registers the platform's own behaviours (interface elements, physics bodies,
// animation controllers, sound players) so scene data can name them.
#pragma once

namespace eng {
class BehaviourRegistry;
void RegisterEngineBehaviours(BehaviourRegistry& registry);
}  // namespace eng
