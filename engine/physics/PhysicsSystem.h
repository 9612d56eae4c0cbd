// The 2D physics of one World: a Box2D world (metres, gravity (0, -9.81)) with
// one body per scene object that carries a live Rigidbody2D or collider. Each
// fixed step it copies objects that code moved into Box2D, steps, copies the
// bodies back onto their objects (honouring the position locks), then hands the
// contacts Box2D reported during the step to the behaviours of both objects,
// each with the other object. Contacts are only collected inside Box2D's
// callbacks and delivered after the step, so a handler may freely move,
// hide or destroy objects.
//
// Ownership: whoever owns the World owns its PhysicsSystem (app/main.cpp, a
// test fixture), declared after the World so it goes first:
//     eng::World world(options);
//     auto physics = eng::PhysicsSystem::Install(world);
// The constructor adds it to the World and gives bodies to physics behaviours
// already live; the destructor removes it. Behaviours find it with
// PhysicsSystem::Of(world); without one they keep their settings and do nothing.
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
#include "engine/scene/World.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

class Rigidbody2D;
class Collider2D;
class SceneObject;

class PhysicsSystem : public System {
  public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr Vec2 kGravity{0, -9.81f};

    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;
    static std::unique_ptr<PhysicsSystem> Install(World& world) {
        return std::make_unique<PhysicsSystem>(world);
    }
    // The system installed on `world`, or null.
    static PhysicsSystem* Of(const World& world);

    // --- Frame ---
    void PhysicsStep(float dt) override;

    // --- Queries ---
    // The first object (in no particular order) with a collider overlapping the
    // circle whose layer is in `layerMask` (bit n = layer n); null when none.
    SceneObject* OverlapCircle(Vec2 center, float radius, uint32_t layerMask = kAllLayers,
                               bool includeTriggers = true);
    // Every such object, each once.
    std::vector<SceneObject*> OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask = kAllLayers,
                                               bool includeTriggers = true);

    Vec2 gravity() const;
    void SetGravity(Vec2 g);
    int64_t stepCount() const { return stepCount_; }
    size_t bodyCount() const { return bodies_.size(); }
    // The Box2D body behind an object, or null (for tests and tools).
    b2Body* BodyOf(const SceneObject& obj) const;

    // --- Called by the physics behaviours ---
    void BodyEnabled(Rigidbody2D& rb);
    void BodyDisabled(Rigidbody2D& rb);
    void ColliderEnabled(Collider2D& c);
    void ColliderDisabled(Collider2D& c);
    void ApplySettings(Rigidbody2D& rb);
    void SetTrigger(Collider2D& c, bool trigger);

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
