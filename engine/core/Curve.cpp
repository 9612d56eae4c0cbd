/*
 * Samples an easing curve by finding the two keys around a time and blending their values; it
 * relies on keys in ascending time.
 */
#include "engine/core/Curve.h"

#include <cstddef>

namespace eng {

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    for (std::size_t i = 1; i < keys_.size(); ++i) {
        const Key& a = keys_[i - 1];
        const Key& b = keys_[i];
        if (t > b.time) continue;
        float span = b.time - a.time;
        float u = span > 0 ? (t - a.time) / span : 1.0f;
        // Flat tangents at both keys: the cubic ease-in-out between them.
        float w = linear_ ? u : u * u * (3 - 2 * u);
        // Keys (0, 0) and (1, 10) at t = 0.25 give 1.5625 smooth, 2.5 linear.
        return a.value + (b.value - a.value) * w;
    }
    return keys_.back().value;
}

}  // namespace eng
