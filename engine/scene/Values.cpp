#include "engine/scene/Values.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"

namespace eng {

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    for (size_t i = 1; i < keys_.size(); ++i) {
        const Key& a = keys_[i - 1];
        const Key& b = keys_[i];
        if (t > b.time) continue;
        float span = b.time - a.time;
        float u = span > 0 ? (t - a.time) / span : 1.0f;
        // Flat tangents at both keys: the cubic ease-in-out between them.
        float w = linear_ ? u : u * u * (3 - 2 * u);
        return a.value + (b.value - a.value) * w;
    }
    return keys_.back().value;
}

bool Binding::Invoke() const {
    if (objectOp) {
        SceneObject* o = object.Get();
        if (!o) return false;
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
