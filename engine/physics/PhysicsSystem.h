// The 2D physics of one World: a Box2D world (metres, gravity (0, -9.81)) with
// one body per scene object that carries a live Rigidbody2D or collider. Each
// fixed step it copies objects that code moved into Box2D, steps, copies the
// bodies back onto their objects (honouring the position locks), then hands the
// contacts Box2D reported during the step to the behaviours of both objects,
// each with the other object. Contacts are only collected inside Box2D's
// callbacks and delivered after the step, so a handler may freely move,
// hide or destroy objects.
//
// It is the World's Physics service (Physics.h), added by the one function that
// builds a game world (app/GameWorld.h) or by a test:
//     auto& physics = world.Add<eng::Physics>(std::make_unique<eng::PhysicsSystem>(world));
// The World owns it and destroys it before its objects. The constructor gives
// bodies to physics behaviours already live. Behaviours find it with
// world.Get<Physics>(); without one they keep their settings and do nothing.
//
// Layers: an object's `layer` (0..31) is read live by the queries. All layers
// collide with all others (Box2D's 16-bit filter bits cannot name 32 layers,
// and the game needs no collision matrix). Contacts need a dynamic body on at
// least one side, as in Box2D. Contact events go to every created behaviour of
// an active object, enabled or not, so a contact can switch a behaviour on.
// An object destroyed while touching another sends no exit to it (there is no
// object left to name); a hidden one does, after the next step.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

class Rigidbody2D;
class Collider2D;
class SceneObject;

class PhysicsSystem : public System, public Physics {
  public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // --- Frame ---
    void PhysicsStep(float dt) override;

    // --- Queries ---
    SceneObject* OverlapCircle(Vec2 center, float radius, uint32_t layerMask = kAllLayers,
                               bool includeTriggers = true) override;
    std::vector<SceneObject*> OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask = kAllLayers,
                                               bool includeTriggers = true) override;

    Vec2 gravity() const override;
    void SetGravity(Vec2 g) override;
    int64_t stepCount() const { return stepCount_; }
    size_t bodyCount() const { return bodies_.size(); }
    // The Box2D body behind an object, or null (for tests and tools).
    b2Body* BodyOf(const SceneObject& obj) const;

    // --- Called by the physics behaviours ---
    void BodyEnabled(Rigidbody2D& rb) override;
    void BodyDisabled(Rigidbody2D& rb) override;
    void ColliderEnabled(Collider2D& c) override;
    void ColliderDisabled(Collider2D& c) override;
    void ApplySettings(Rigidbody2D& rb) override;
    void SetTrigger(Collider2D& c, bool trigger) override;
    bool HasBody(const SceneObject& obj) const override { return BodyOf(obj) != nullptr; }
    std::optional<Vec2> BodyVelocity(const SceneObject& obj) const override;
    void SetBodyVelocity(const SceneObject& obj, Vec2 v) override;

    // A contact seen during a step, delivered after it.
    struct ContactEvent {
        Ref<SceneObject> a, b;
        bool trigger = false;
        bool begin = false;
    };

  private:
    struct Entry {
        Ref<SceneObject> object;
        b2Body* body = nullptr;
        Ref<Rigidbody2D> rb;  // the live Rigidbody2D, if any
        Vec2 lastPos{};       // the object's position when it was last synced
        float lastAngle = 0;  // degrees
        Vec2 preStep{};       // position before the step, for the locks
    };
    class Listener;

    Entry* Find(const SceneObject& obj) const;
    Entry& Ensure(SceneObject& obj);
    void DropIfEmpty(Entry& e);
    void ConfigureBody(Entry& e);
    void PushTransforms();
    void PullTransforms();
    void Dispatch();

    World& world_;
    std::unique_ptr<b2World> b2world_;
    std::unique_ptr<Listener> listener_;
    // In creation order, so Box2D gets its input in the same order every run.
    std::vector<std::unique_ptr<Entry>> bodies_;
    std::map<uint64_t, b2Fixture*> fixtures_;  // by the collider's handle
    std::vector<ContactEvent> events_;
    int64_t stepCount_ = 0;
};

}  // namespace eng
