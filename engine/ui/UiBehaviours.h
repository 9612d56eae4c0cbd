// Registers the interface toolkit's behaviours under the names scene data uses:
// Image, Text, Button, Slider, CanvasGroup, LayoutGroup, SpriteRenderer,
// Camera2D. Called once per World by RegisterEngineBehaviours (and by tests).
#pragma once

namespace eng {
class BehaviourRegistry;
void RegisterUiBehaviours(BehaviourRegistry& registry);
}  // namespace eng
