/*
 * Answers each question by walking from the object up through its parents at call time; nothing is
 * cached, so a changed group counts from the next call.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/SceneObject.h"

namespace eng {

namespace {
// Calls f for every enabled group on `obj` and its ancestors, nearest first;
// stops when f returns false.
template <class F>
void ForEachGroup(const SceneObject& obj, F&& f) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        for (CanvasGroup* g : o->GetAll<CanvasGroup>())
            if (g->enabled() && !f(*g)) return;
}
}  // namespace

float CanvasGroup::AlphaAt(const SceneObject& obj) {
    float a = 1;
    ForEachGroup(obj, [&](const CanvasGroup& g) {
        // Clamped before multiplying, so a group with alpha 2 above one with 0.5 gives 0.5, not 1.
        a *= Clamp01(g.alpha);
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableAt(const SceneObject& obj) {
    bool yes = true;
    // The assignment is also the lambda's result: the first false ends the walk, so a true further
    // up cannot overwrite it.
    ForEachGroup(obj, [&](const CanvasGroup& g) { return yes = g.interactable; });
    return yes;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& obj) {
    bool yes = true;
    ForEachGroup(obj, [&](const CanvasGroup& g) { return yes = g.blocksRaycasts; });
    return yes;
}

void CanvasGroup::DescribeFields(Fields<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::alpha);
    f.Field("interactable", &CanvasGroup::interactable);
    f.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace eng
