/*
 * Calls what a binding points at through weak handles, giving false when the target is gone or has
 * no function to call.
 */
#include "engine/scene/Values.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"

namespace eng {

bool Binding::Invoke() const {
    if (objectOp) {
        SceneObject* o = object.Get();
        if (!o) return false;
        // An argument that is neither bool nor int hides the object.
        bool show = false;
        if (auto* b = std::get_if<bool>(&arg)) show = *b;
        if (auto* i = std::get_if<int>(&arg)) show = *i != 0;
        o->SetActive(show);
        return true;
    }
    Behaviour* b = target.Get();
    if (!b || !fn) return false;
    fn(*b, arg);
    return true;
}

}  // namespace eng
