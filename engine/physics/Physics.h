// What the rest of the engine and the game ask of 2D physics, as a World
// service: `world.Get<Physics>()`. The physics behaviours (Rigidbody2D and the
// colliders) report their lives here and read velocities through it; game
// behaviours ask it for overlaps. The Box2D implementation (PhysicsSystem.h)
// lives in the platform target, so code written against this interface, and
// its tests, build without Box2D. Without a Physics service the behaviours keep
// their settings and nothing moves.
//
// Units: metres, seconds, degrees. Layers: an object's `layer` (0..31); a
// layer mask has bit n set for layer n.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Rigidbody2D;
class Collider2D;
class SceneObject;

class Physics {
  public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr Vec2 kGravity{0, -9.81f};

    virtual ~Physics() = default;

    // --- Queries ---
    // The first object (in no particular order) with a collider overlapping the
    // circle whose layer is in `layerMask`; null when none.
    virtual SceneObject* OverlapCircle(Vec2 center, float radius, uint32_t layerMask = kAllLayers,
                                       bool includeTriggers = true) = 0;
    // Every such object, each once.
    virtual std::vector<SceneObject*> OverlapCircleAll(Vec2 center, float radius,
                                                       uint32_t layerMask = kAllLayers,
                                                       bool includeTriggers = true) = 0;
    virtual Vec2 gravity() const = 0;
    virtual void SetGravity(Vec2 g) = 0;

    // --- Called by the physics behaviours ---
    virtual void BodyEnabled(Rigidbody2D& rb) = 0;
    virtual void BodyDisabled(Rigidbody2D& rb) = 0;
    virtual void ColliderEnabled(Collider2D& c) = 0;
    virtual void ColliderDisabled(Collider2D& c) = 0;
    virtual void ApplySettings(Rigidbody2D& rb) = 0;
    virtual void SetTrigger(Collider2D& c, bool trigger) = 0;
    // Whether a body stands behind the object.
    virtual bool HasBody(const SceneObject& obj) const = 0;
    // The velocity of the object's moving body; nothing when it has none or a static one.
    virtual std::optional<Vec2> BodyVelocity(const SceneObject& obj) const = 0;
    // Sets the velocity of the object's body (and wakes it when it moves); nothing without one.
    virtual void SetBodyVelocity(const SceneObject& obj, Vec2 v) = 0;
};

}  // namespace eng
