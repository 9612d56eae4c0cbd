// A bamboo forest interaction behaviour kept for its scene data (prompt, panel,
// range, key); it does nothing. The forest's interaction points use
// WorkshopInteract like the workshop's.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "game/system/InteractCtrl.h"

namespace game {

class BambooForestInteract : public eng::Behaviour {
  public:
    eng::Ref<eng::SceneObject> promptText;
    eng::Ref<eng::SceneObject> panelUI;
    float interactDistance = 2.0f;
    KeyCode interactionKey{eng::Key::E};

    // Fields: promptText, panelUI, interactDistance (2), interactionKey ("E").
    static void DescribeFields(eng::Fields<BambooForestInteract>& f);
};

}  // namespace game
