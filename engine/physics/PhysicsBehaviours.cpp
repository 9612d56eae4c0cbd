/*
 * Connects scene behaviours to whichever Physics service the World has, and keeps them usable when
 * there is none. Enabling a behaviour marks it live and reports it to the service; disabling
 * clears the mark and reports again. Setters store the value in the behaviour first and forward it
 * only while live, so a body or fixture made later starts from the stored settings.
 */
#include "engine/physics/PhysicsBehaviours.h"

#include <nlohmann/json.hpp>

#include "engine/physics/Physics.h"
#include "engine/scene/World.h"

namespace eng {

// Returns the error text for the loader. Matching is exact and case-sensitive, and out is written
// only when one of the three names matches.
std::string ReadValue(const nlohmann::json& j, BodyType& out, const LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s == "dynamic")
            out = BodyType::Dynamic;
        else if (s == "kinematic")
            out = BodyType::Kinematic;
        else if (s == "static")
            out = BodyType::Static;
        else
            return "unknown body type \"" + s + "\" (dynamic, kinematic or static)";
        return {};
    }
    return "expected a body type: \"dynamic\", \"kinematic\" or \"static\"";
}

// --- Rigidbody2D ---

Vec2 Rigidbody2D::velocity() const {
    // The body's own velocity wins while there is one to ask; a missing service, a missing body or
    // a static body falls through to the stored value.
    if (live_)
        if (Physics* s = world().Get<Physics>())
            if (auto v = s->BodyVelocity(object())) return *v;
    return velocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    // Locks apply before the value is stored, so the stored copy and the body agree: {3, 4} with
    // freezeX becomes {0, 4} in both.
    if (freezeX) v.x = 0;
    if (freezeY) v.y = 0;
    velocity_ = v;
    if (!live_) return;
    if (Physics* s = world().Get<Physics>()) s->SetBodyVelocity(object(), v);
}

void Rigidbody2D::ApplySettings() {
    if (!live_) return;
    if (Physics* s = world().Get<Physics>()) s->ApplySettings(*this);
}

bool Rigidbody2D::hasBody() const {
    Physics* s = live_ ? world().Get<Physics>() : nullptr;
    return s && s->HasBody(object());
}

void Rigidbody2D::OnEnable() {
    // Set even when no service exists, because a PhysicsSystem created later looks for live
    // behaviours and adopts them.
    live_ = true;
    if (Physics* s = world().Get<Physics>())
        s->BodyEnabled(*this);
    else
        Log().Warning("physics: " + object().Path() + ": Rigidbody2D without a physics system does nothing");
}

void Rigidbody2D::OnDisable() {
    // From here velocity() answers from velocity_, which PhysicsSystem's BodyDisabled fills with
    // the body's last velocity, so enabling again resumes the motion.
    live_ = false;
    if (Physics* s = world().Get<Physics>()) s->BodyDisabled(*this);
}

void Rigidbody2D::DescribeFields(Fields<Rigidbody2D>& f) {
    f.Field("bodyType", &Rigidbody2D::bodyType);
    f.Field("gravityScale", &Rigidbody2D::gravityScale);
    f.Field("freezeX", &Rigidbody2D::freezeX);
    f.Field("freezeY", &Rigidbody2D::freezeY);
    f.Field("freezeRotation", &Rigidbody2D::freezeRotation);
    f.Field("mass", &Rigidbody2D::mass);
    f.Field("linearDamping", &Rigidbody2D::linearDamping);
}

// --- Colliders ---

void Collider2D::SetTrigger(bool trigger) {
    // Stored before the live check, so a collider switched while disabled gets the right kind of
    // fixture when it is enabled.
    isTrigger = trigger;
    if (!live_) return;
    if (Physics* s = world().Get<Physics>()) s->SetTrigger(*this, trigger);
}

void Collider2D::OnEnable() {
    live_ = true;
    if (Physics* s = world().Get<Physics>())
        s->ColliderEnabled(*this);
    else
        Log().Warning("physics: " + object().Path() + ": a collider without a physics system does nothing");
}

void Collider2D::OnDisable() {
    live_ = false;
    if (Physics* s = world().Get<Physics>()) s->ColliderDisabled(*this);
}

void BoxCollider2D::DescribeFields(Fields<BoxCollider2D>& f) {
    f.Field("size", &BoxCollider2D::size);
    f.Field("offset", &BoxCollider2D::offset);
    f.Field("isTrigger", &BoxCollider2D::isTrigger);
    f.Field("friction", &BoxCollider2D::friction);
}

void CircleCollider2D::DescribeFields(Fields<CircleCollider2D>& f) {
    f.Field("radius", &CircleCollider2D::radius);
    f.Field("offset", &CircleCollider2D::offset);
    f.Field("isTrigger", &CircleCollider2D::isTrigger);
    f.Field("friction", &CircleCollider2D::friction);
}

void RegisterPhysicsBehaviours(BehaviourRegistry& registry) {
    registry.Register<Rigidbody2D>("Rigidbody2D");
    registry.Register<BoxCollider2D>("BoxCollider2D");
    registry.Register<CircleCollider2D>("CircleCollider2D");
}

}  // namespace eng
