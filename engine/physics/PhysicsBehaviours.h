// The physics behaviours scene data puts on field objects: a body
// (Rigidbody2D) and its box and circle colliders. They hold settings only; the
// World's Physics service (Physics.h; Box2D's is PhysicsSystem.h) owns the
// body and fixtures behind them, creates them when a behaviour is enabled in
// an active object and removes them when it is disabled, hidden or destroyed. Colliders on an object without
// a Rigidbody2D make a static body. Game behaviours (the player controller, item pickups) read and set
// velocity here and receive contact events from the system.
//
// Contents: BodyType, Rigidbody2D, Collider2D (BoxCollider2D, CircleCollider2D),
// RegisterPhysicsBehaviours.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {

class PhysicsSystem;

// How a body moves: dynamic bodies fall and are pushed, kinematic bodies move
// only by their velocity (or by code moving the object), static bodies stay put.
enum class BodyType { Dynamic, Kinematic, Static };

// Scene data spells body types "dynamic", "kinematic", "static".
std::string ReadValue(const nlohmann::json& j, BodyType& out, const LoadContext& ctx);

class Rigidbody2D : public Behaviour {
  public:
    BodyType bodyType = BodyType::Dynamic;
    float gravityScale = 1;
    bool freezeX = false;         // the body never moves along x (its x velocity reads 0)
    bool freezeY = false;         // ... nor along y
    bool freezeRotation = false;  // the body never turns
    float mass = 1;               // kilograms, spread over its colliders
    float linearDamping = 0;

    // Velocity in metres per second. Before the body exists (or without a
    // physics system) the value is kept and given to the body when it is made.
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    // Sends changed settings (type, gravity scale, locks, mass, damping) to the body.
    void ApplySettings();
    // True while a Box2D body stands behind this behaviour.
    bool hasBody() const;

    void OnEnable() override;
    void OnDisable() override;

    // Fields: bodyType, gravityScale, freezeX, freezeY, freezeRotation, mass, linearDamping.
    static void DescribeFields(Fields<Rigidbody2D>& f);

  private:
    friend class PhysicsSystem;
    Vec2 velocity_{};
    bool live_ = false;  // between OnEnable and OnDisable
};

// What a collider asks the physics system to build, in the object's local units
// (before its world scale).
struct ColliderShape {
    enum Kind { Box, Circle } kind = Box;
    Vec2 size{1, 1};      // box
    float radius = 0.5f;  // circle
    Vec2 offset{};
};

class Collider2D : public Behaviour {
  public:
    Vec2 offset{0, 0};
    bool isTrigger = false;  // overlaps report trigger events and nothing is pushed
    float friction = 0.4f;

    virtual ColliderShape Shape() const = 0;
    // Switches between solid and trigger while the collider is live.
    void SetTrigger(bool trigger);

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsSystem;
    bool live_ = false;  // between OnEnable and OnDisable
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size{1, 1};  // metres, before the object's scale
    ColliderShape Shape() const override { return {ColliderShape::Box, size, 0, offset}; }
    // Fields: size, offset, isTrigger, friction.
    static void DescribeFields(Fields<BoxCollider2D>& f);
};

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;  // metres, before the object's (larger) scale
    ColliderShape Shape() const override { return {ColliderShape::Circle, {}, radius, offset}; }
    // Fields: radius, offset, isTrigger, friction.
    static void DescribeFields(Fields<CircleCollider2D>& f);
};

// Registers Rigidbody2D, BoxCollider2D and CircleCollider2D. Called once per
// World by RegisterEngineBehaviours (and by tests).
void RegisterPhysicsBehaviours(BehaviourRegistry& registry);

}  // namespace eng
