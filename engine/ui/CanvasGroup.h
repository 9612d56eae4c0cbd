// Group settings for an interface object and everything below it: `alpha`
// multiplies the alpha of all images and labels below (groups nest by
// multiplying), `interactable` false makes buttons and sliders below ignore
// the pointer (they still catch it), `blocksRaycasts` false lets the pointer
// pass through everything below to what lies underneath. A group counts for
// its own object too. Disabled groups count for nothing. Read by the
// renderer (AlphaAt) and by the UiSystem.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {

class SceneObject;

class CanvasGroup : public Behaviour {
  public:
    float alpha = 1;  // 0 to 1
    bool interactable = true;
    bool blocksRaycasts = true;

    // Product of the alphas of the enabled groups on `obj` and its ancestors.
    static float AlphaAt(const SceneObject& obj);
    // False when an enabled group on `obj` or above is not interactable.
    static bool InteractableAt(const SceneObject& obj);
    // False when an enabled group on `obj` or above does not block raycasts.
    static bool BlocksRaycastsAt(const SceneObject& obj);

    // Fields: alpha (1), interactable (true), blocksRaycasts (true).
    static void DescribeFields(Fields<CanvasGroup>& f);
};

}  // namespace eng
