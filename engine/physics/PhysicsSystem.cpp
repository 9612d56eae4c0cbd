/*
 * Runs a Box2D world behind the Physics interface and keeps it in step with the scene objects.
 * Each object with a Rigidbody2D or a usable collider has one Entry, which ties the object to its
 * Box2D body; fixtures are found separately by collider handle. A step pushes object transforms
 * that code has changed into Box2D, simulates, pulls the results back and only then delivers the
 * recorded contacts to behaviours. Entry addresses are stored in the bodies' user data, so an
 * Entry must outlive every callback that can reach its body.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <box2d/box2d.h>

#include "engine/physics/PhysicsBehaviours.h"
#include "engine/scene/SceneObject.h"

namespace eng {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// The generation fills the high half, so an object that reuses an old index gets a different key:
// index 5 with generation 2 gives 0x0000000200000005.
uint64_t HandleKey(const Object& o) {
    return uint64_t(o.handle().index) | (uint64_t(o.handle().generation) << 32);
}

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}

b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// NaN fails the comparison and infinity fails isfinite, so neither gets into a shape or a mass.
bool Positive(float v) {
    return v > 0 && std::isfinite(v);
}

}  // namespace

// Box2D calls this from inside its step; it only records, the system delivers later.
class PhysicsSystem::Listener : public b2ContactListener {
  public:
    explicit Listener(std::vector<ContactEvent>& out) : out_(out) {}
    void BeginContact(b2Contact* c) override { Record(c, true); }
    void EndContact(b2Contact* c) override { Record(c, false); }

  private:
    // Copies the object references out of the entries, since an entry may be gone by the time the
    // event is delivered. One sensor among the two fixtures is enough to make it a trigger event.
    void Record(b2Contact* c, bool begin) {
        auto* a = reinterpret_cast<Entry*>(c->GetFixtureA()->GetBody()->GetUserData().pointer);
        auto* b = reinterpret_cast<Entry*>(c->GetFixtureB()->GetBody()->GetUserData().pointer);
        if (!a || !b) return;
        bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        out_.push_back({a->object, b->object, trigger, begin});
    }
    std::vector<ContactEvent>& out_;
};

PhysicsSystem::PhysicsSystem(World& world)
    : world_(world),
      b2world_(std::make_unique<b2World>(ToB2(kGravity))),
      listener_(std::make_unique<Listener>(events_)) {
    b2world_->SetContactListener(listener_.get());
    // Behaviours that went live before the system existed get their bodies now.
    std::vector<Ref<Behaviour>> live(world_.BehavioursInOrder().begin(), world_.BehavioursInOrder().end());
    // A body and its colliders may come in either order, as whichever is first creates the shared
    // entry. A reference that no longer resolves gives null, and both casts then fail harmlessly.
    for (auto& ref : live) {
        Behaviour* b = ref.Get();
        if (auto* rb = dynamic_cast<Rigidbody2D*>(b); rb && rb->live_) BodyEnabled(*rb);
        if (auto* c = dynamic_cast<Collider2D*>(b); c && c->live_) ColliderEnabled(*c);
    }
}

PhysicsSystem::~PhysicsSystem() {
    // Detached first, because the listener reads entries through the bodies' user data and the
    // entries are freed before the Box2D world.
    b2world_->SetContactListener(nullptr);
    // Box2D frees its bodies with its world; nothing outside the system points at them.
    fixtures_.clear();
    bodies_.clear();
    b2world_.reset();
}

std::optional<Vec2> PhysicsSystem::BodyVelocity(const SceneObject& obj) const {
    b2Body* b = BodyOf(obj);
    if (!b || b->GetType() == b2_staticBody) return std::nullopt;
    b2Vec2 v = b->GetLinearVelocity();
    return Vec2{v.x, v.y};
}

void PhysicsSystem::SetBodyVelocity(const SceneObject& obj, Vec2 v) {
    b2Body* b = BodyOf(obj);
    if (!b) return;
    b->SetLinearVelocity({v.x, v.y});
    // Box2D wakes a body by itself only for a nonzero velocity, so a zero one needs this call.
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

Vec2 PhysicsSystem::gravity() const {
    b2Vec2 g = b2world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsSystem::SetGravity(Vec2 g) {
    b2world_->SetGravity(ToB2(g));
}

// --- Bodies and fixtures ---

PhysicsSystem::Entry* PhysicsSystem::Find(const SceneObject& obj) const {
    for (const auto& e : bodies_)
        if (e->object.Get() == &obj) return e.get();
    return nullptr;
}

b2Body* PhysicsSystem::BodyOf(const SceneObject& obj) const {
    Entry* e = Find(obj);
    return e ? e->body : nullptr;
}

// Returns the object's entry, creating it with a static body on first use; ConfigureBody gives it
// its real type later. The recorded transform matches the new body, so the next push doesn't take
// it for a move.
PhysicsSystem::Entry& PhysicsSystem::Ensure(SceneObject& obj) {
    if (Entry* e = Find(obj)) return *e;
    auto e = std::make_unique<Entry>();
    e->object = Ref<SceneObject>(&obj);
    e->lastPos = obj.WorldPosition().xy();
    e->lastAngle = obj.WorldRotation();
    e->preStep = e->lastPos;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(e->lastPos);
    def.angle = e->lastAngle * kDegToRad;
    // The entry is allocated on its own, so this address stays valid when bodies_ grows or
    // reorders its pointers.
    def.userData.pointer = reinterpret_cast<uintptr_t>(e.get());
    e->body = b2world_->CreateBody(&def);
    bodies_.push_back(std::move(e));
    return *bodies_.back();
}

// The body stays as long as a Rigidbody2D or at least one fixture needs it. After this call the
// entry may be freed, so callers must not touch it again.
void PhysicsSystem::DropIfEmpty(Entry& e) {
    if (e.rb.Get() || e.body->GetFixtureList()) return;
    b2world_->DestroyBody(e.body);  // may record exits for its contacts
    // Erased after DestroyBody, because the exits recorded there still read this entry.
    std::erase_if(bodies_, [&](const auto& p) { return p.get() == &e; });
}

// Brings the body in line with its Rigidbody2D, or makes it static when there is none. It must run
// again whenever the fixtures change, since they determine the mass.
void PhysicsSystem::ConfigureBody(Entry& e) {
    Rigidbody2D* rb = e.rb.Get();
    b2BodyType type = rb ? ToB2(rb->bodyType) : b2_staticBody;
    // Changing the type drops the body's contacts (and reports them again), so only when it differs.
    if (e.body->GetType() != type) e.body->SetType(type);
    if (!rb) return;
    e.body->SetGravityScale(rb->gravityScale);
    e.body->SetFixedRotation(rb->freezeRotation);
    e.body->SetLinearDamping(std::max(0.0f, rb->linearDamping));
    if (type == b2_dynamicBody) {
        // Recomputes mass from the fixtures first; otherwise the scaling would start from an
        // earlier override. With fixtures of mass 4 and a wanted mass of 2, k is 0.5 and the
        // rotational inertia is halved along with the mass.
        e.body->ResetMassData();
        b2MassData md;
        e.body->GetMassData(&md);
        if (Positive(rb->mass) && md.mass > 0) {
            float k = rb->mass / md.mass;
            md.mass = rb->mass;
            md.I *= k;
            e.body->SetMassData(&md);
        }
    }
    // A sleeping body would not react to its new settings until something touched it.
    if (type != b2_staticBody) e.body->SetAwake(true);
}

void PhysicsSystem::BodyEnabled(Rigidbody2D& rb) {
    Entry& e = Ensure(rb.object());
    // The first Rigidbody2D keeps the entry. BodyDisabled and ApplySettings make the same identity
    // check, so a rejected one can't change or release the first one's body.
    if (Rigidbody2D* other = e.rb.Get(); other && other != &rb) {
        world_.log.Warning("physics: " + rb.object().Path() +
                           " has two Rigidbody2D; the second does nothing");
        return;
    }
    e.rb = Ref<Rigidbody2D>(&rb);
    ConfigureBody(e);
    // Set after ConfigureBody because Ensure creates static bodies, and Box2D ignores velocities
    // on those.
    Vec2 v = rb.velocity_;
    if (rb.freezeX) v.x = 0;
    if (rb.freezeY) v.y = 0;
    e.body->SetLinearVelocity(ToB2(v));
}

void PhysicsSystem::BodyDisabled(Rigidbody2D& rb) {
    Entry* e = Find(rb.object());
    if (!e || e->rb.Get() != &rb) return;
    // Saved before ConfigureBody, which turns the body static and thereby zeroes its velocity.
    b2Vec2 v = e->body->GetLinearVelocity();
    rb.velocity_ = {v.x, v.y};
    e->rb.Reset();
    ConfigureBody(*e);
    DropIfEmpty(*e);
}

void PhysicsSystem::ApplySettings(Rigidbody2D& rb) {
    Entry* e = Find(rb.object());
    if (e && e->rb.Get() == &rb) ConfigureBody(*e);
}

void PhysicsSystem::ColliderEnabled(Collider2D& c) {
    // A collider that already has a fixture is left alone, so a repeated call can't leave a second
    // fixture untracked.
    if (fixtures_.count(HandleKey(c))) return;
    SceneObject& obj = c.object();
    ColliderShape s = c.Shape();
    Vec2 scale = obj.WorldScale();
    // Mirrored objects have negative scale, which would give negative extents. Size {2, 1} at
    // scale {-3, 2} yields half extents {3, 1}.
    scale = {std::fabs(scale.x), std::fabs(scale.y)};
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    def.friction = std::max(0.0f, c.friction);
    def.isSensor = c.isTrigger;
    // With density 1 a fixture's mass equals its area, so ConfigureBody spreads the body's mass
    // over the colliders by area.
    def.density = 1;
    b2Vec2 center = ToB2(s.offset * scale);
    if (s.kind == ColliderShape::Box) {
        Vec2 half = s.size * scale * 0.5f;
        if (!Positive(half.x) || !Positive(half.y)) {
            world_.log.Warning("physics: " + obj.Path() +
                               ": a box collider needs a positive size; it does nothing");
            return;
        }
        box.SetAsBox(half.x, half.y, center, 0);
        def.shape = &box;
    } else {
        // A circle can't be stretched, so the larger axis decides: radius 0.5 at scale {2, 3}
        // becomes 1.5.
        float r = s.radius * std::max(scale.x, scale.y);
        if (!Positive(r)) {
            world_.log.Warning("physics: " + obj.Path() +
                               ": a circle collider needs a positive radius; it does nothing");
            return;
        }
        circle.m_radius = r;
        circle.m_p = center;
        def.shape = &circle;
    }
    // Reached only once the shape is accepted, so a rejected collider never leaves an empty body
    // behind.
    Entry& e = Ensure(obj);
    fixtures_[HandleKey(c)] = e.body->CreateFixture(&def);
    ConfigureBody(e);  // the mass is spread over the new fixture too
}

void PhysicsSystem::ColliderDisabled(Collider2D& c) {
    auto it = fixtures_.find(HandleKey(c));
    // Colliders turned away for their size have no fixture and end here.
    if (it == fixtures_.end()) return;
    b2Fixture* f = it->second;
    fixtures_.erase(it);
    auto* e = reinterpret_cast<Entry*>(f->GetBody()->GetUserData().pointer);
    e->body->DestroyFixture(f);
    // The remaining fixtures now carry the whole mass. This has to come before DropIfEmpty, which
    // may free the entry.
    ConfigureBody(*e);
    DropIfEmpty(*e);
}

void PhysicsSystem::SetTrigger(Collider2D& c, bool trigger) {
    auto it = fixtures_.find(HandleKey(c));
    if (it != fixtures_.end()) it->second->SetSensor(trigger);
}

// --- Step ---

void PhysicsSystem::PushTransforms() {
    for (auto& e : bodies_) {
        SceneObject* obj = e->object.Get();
        if (!obj) continue;
        Vec2 p = obj->WorldPosition().xy();
        float a = obj->WorldRotation();
        if (!(p == e->lastPos) || a != e->lastAngle) {
            e->body->SetTransform(ToB2(p), a * kDegToRad);
            if (e->body->GetType() != b2_staticBody) e->body->SetAwake(true);
            e->lastPos = p;
            e->lastAngle = a;
        }
        // Recorded for unmoved objects too; PullTransforms puts frozen axes back to this position.
        e->preStep = p;
    }
}

void PhysicsSystem::PullTransforms() {
    for (auto& e : bodies_) {
        SceneObject* obj = e->object.Get();
        if (!obj || e->body->GetType() == b2_staticBody) continue;
        b2Vec2 p = e->body->GetPosition();
        Rigidbody2D* rb = e->rb.Get();
        // Contacts can still push a body along a locked axis during the step. With freezeX and a
        // start at x = 2, a body that ends at 2.3 goes back to 2 and loses its x velocity, while y
        // keeps its result.
        if (rb && (rb->freezeX || rb->freezeY)) {
            b2Vec2 v = e->body->GetLinearVelocity();
            if (rb->freezeX) {
                p.x = e->preStep.x;
                v.x = 0;
            }
            if (rb->freezeY) {
                p.y = e->preStep.y;
                v.y = 0;
            }
            e->body->SetTransform(p, e->body->GetAngle());
            e->body->SetLinearVelocity(v);
        }
        obj->SetWorldPosition({p.x, p.y, obj->WorldPosition().z});
        // Adds only the difference, in degrees, to the local rotation, which leaves the parent's
        // share alone: a body at 45 with the object's world rotation at 40 turns a local 10 into
        // 15.
        if (!e->body->IsFixedRotation())
            obj->localRotation += e->body->GetAngle() / kDegToRad - obj->WorldRotation();
        // What the object reports now, so the next push sees no change unless code moves it.
        e->lastPos = obj->WorldPosition().xy();
        e->lastAngle = obj->WorldRotation();
    }
}

void PhysicsSystem::PhysicsStep(float dt) {
    PushTransforms();
    for (auto& e : bodies_) {
        Rigidbody2D* rb = e->rb.Get();
        if (!rb) continue;
        // Box2D still turns a fixed-rotation body by an angular velocity set from outside.
        if (rb->freezeRotation) e->body->SetAngularVelocity(0);
        // Clearing the locked velocity before the step keeps the solver from carrying the body
        // along that axis; PullTransforms handles what contacts add.
        if (!rb->freezeX && !rb->freezeY) continue;
        b2Vec2 v = e->body->GetLinearVelocity();
        if (rb->freezeX) v.x = 0;
        if (rb->freezeY) v.y = 0;
        e->body->SetLinearVelocity(v);
    }
    b2world_->Step(dt, kVelocityIterations, kPositionIterations);
    ++stepCount_;
    PullTransforms();
    // Runs last, so handlers see the updated positions and may create or destroy bodies, which
    // Box2D forbids during its step.
    Dispatch();
}

namespace {

void Deliver(SceneObject& self, SceneObject& other, const PhysicsSystem::ContactEvent& ev) {
    if (!self.activeInHierarchy()) return;
    // Handlers may add, remove or destroy behaviours, so the loop walks a copy of references and
    // checks both objects again before each call.
    std::vector<Ref<Behaviour>> bs;
    for (const auto& b : self.behaviours()) bs.push_back(Ref<Behaviour>(b.get()));
    Ref<SceneObject> otherRef(&other);
    for (auto& ref : bs) {
        Behaviour* b = ref.Get();
        if (!b || !b->created() || !otherRef.Get() || !self.activeInHierarchy()) continue;
        if (ev.trigger)
            ev.begin ? b->OnTriggerEnter(other) : b->OnTriggerExit(other);
        else
            ev.begin ? b->OnCollisionEnter(other) : b->OnCollisionExit(other);
    }
}

}  // namespace

void PhysicsSystem::Dispatch() {
    // Handlers may create or remove colliders, which records more contacts; those wait for the next step.
    std::vector<ContactEvent> events = std::move(events_);
    // A moved-from vector has no guaranteed contents. The listener keeps writing to this same
    // vector, so it must start empty.
    events_.clear();
    for (const auto& ev : events) {
        SceneObject* a = ev.a.Get();
        SceneObject* b = ev.b.Get();
        if (!a || !b) continue;
        Deliver(*a, *b, ev);
        // Resolved again because the first delivery may have destroyed either object.
        a = ev.a.Get();
        b = ev.b.Get();
        if (a && b) Deliver(*b, *a, ev);
    }
}

// --- Queries ---

std::vector<SceneObject*> PhysicsSystem::OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask,
                                                          bool includeTriggers) {
    std::vector<SceneObject*> out;
    // Written as a negated test so that a NaN radius is rejected along with negative ones; zero is
    // allowed.
    if (!(radius >= 0) || !std::isfinite(center.x) || !std::isfinite(center.y)) return out;
    // Lets the query see objects that code has moved since the last step.
    PushTransforms();

    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            found.push_back(f);
            return true;
        }
    } query;
    b2AABB box;
    box.lowerBound = {center.x - radius, center.y - radius};
    box.upperBound = {center.x + radius, center.y + radius};
    // Finds candidates by bounding box only; the shape test below decides which really touch the
    // circle.
    b2world_->QueryAABB(&query, box);

    b2CircleShape circle;
    circle.m_radius = radius;
    circle.m_p = ToB2(center);
    b2Transform identity;
    identity.SetIdentity();
    // Collects entries rather than fixtures, so an object with several colliders is returned once.
    std::set<const Entry*> hits;
    for (b2Fixture* f : query.found) {
        if (f->IsSensor() && !includeTriggers) continue;
        auto* e = reinterpret_cast<const Entry*>(f->GetBody()->GetUserData().pointer);
        SceneObject* obj = e ? e->object.Get() : nullptr;
        // The range check comes before the shift, which is undefined for 32 or more. Layer 3
        // passes a mask of 8, since 8 >> 3 leaves bit 0 set.
        if (!obj || obj->layer < 0 || obj->layer > 31 || !((layerMask >> obj->layer) & 1u)) continue;
        if (b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform()))
            hits.insert(e);
    }
    // In body creation order, so "the first" is the same on every run.
    for (const auto& e : bodies_)
        if (hits.count(e.get())) out.push_back(e->object.Get());
    return out;
}

// Does the full query and takes its first result, so among several hits the object whose body was
// created earliest wins.
SceneObject* PhysicsSystem::OverlapCircle(Vec2 center, float radius, uint32_t layerMask,
                                          bool includeTriggers) {
    auto all = OverlapCircleAll(center, radius, layerMask, includeTriggers);
    return all.empty() ? nullptr : all.front();
}

}  // namespace eng
