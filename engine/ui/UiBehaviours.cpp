/*
 * Binds each toolkit class to its scene-data name in the caller's registry, one Register call per
 * class.
 */
#include "engine/ui/UiBehaviours.h"

#include "engine/scene/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"

namespace eng {

void RegisterUiBehaviours(BehaviourRegistry& registry) {
    // Scene files give this string as a behaviour's "type", so it must stay the same even if the
    // C++ class is renamed.
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<Slider>("Slider");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<LayoutGroup>("LayoutGroup");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<Camera2D>("Camera2D");
}

}  // namespace eng
