// An easing curve through keys (time, value): scene data sets it on fields such
// as a panel's slide, and the routine library's Tween reads it once per frame.
// It lives in the core because both the scene layer and the routines use it.
#pragma once

#include <utility>
#include <vector>

namespace eng {

// Smooth with flat tangents at each key, so two keys make the cubic ease-in-out;
// a linear curve joins its keys with straight lines. Evaluation clamps time to
// the keys.
class Curve {
  public:
    struct Key {
        float time, value;
    };
    Curve() : Curve(EaseInOut()) {}
    explicit Curve(std::vector<Key> keys) : keys_(std::move(keys)) {}
    static Curve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1) {
        return Curve(std::vector<Key>{{t0, v0}, {t1, v1}});
    }
    static Curve Linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1) {
        Curve c(std::vector<Key>{{t0, v0}, {t1, v1}});
        c.linear_ = true;
        return c;
    }
    float Evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }
    bool linear() const { return linear_; }

  private:
    std::vector<Key> keys_;
    bool linear_ = false;
};

}  // namespace eng
