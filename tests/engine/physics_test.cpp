// 2D physics: bodies fall and come to rest, contact events reach both objects
// with the other one, the circle overlap test honours layer masks, position and
// rotation locks hold, a stopped clock steps nothing, and scene data is checked.
#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/common/ProcessTempDir.h"

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/PhysicsBehaviours.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/World.h"

namespace {

using eng::BodyType;
using eng::BoxCollider2D;
using eng::CircleCollider2D;
using eng::PhysicsSystem;
using eng::Rigidbody2D;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

// Writes down every contact event its object receives, as "kind+Tag" / "kind-Tag".
class ContactProbe : public eng::Behaviour {
  public:
    // Events are appended in arrival order, so comparing the whole vector checks order and repeats
    // as well as presence: an event delivered twice fails the test just as a missing one does.
    std::vector<std::string> seen;
    void OnTriggerEnter(SceneObject& o) override { seen.push_back("trigger+" + o.tag); }
    void OnTriggerExit(SceneObject& o) override { seen.push_back("trigger-" + o.tag); }
    void OnCollisionEnter(SceneObject& o) override { seen.push_back("collision+" + o.tag); }
    void OnCollisionExit(SceneObject& o) override { seen.push_back("collision-" + o.tag); }
};

// Each test gets its own headless World with the physics system installed before any object
// exists, so a collider or rigidbody has a body as soon as it goes live. Objects are made through
// the helpers, then Seconds() runs frames and the test reads the results from the objects or from
// Box2D.
class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() : world(Options()) {
        world.log.SetEcho(false);
        eng::RegisterPhysicsBehaviours(world.registry);
        // The World takes the system over under the type eng::Physics, the key a later test passes
        // to Remove. The raw pointer kept here must not be used after such a removal.
        physics = &world.Add<eng::Physics>(std::make_unique<PhysicsSystem>(world));
    }
    // Static because it runs while the world member is still being built, before the rest of the
    // fixture can be used.
    static eng::WorldOptions Options() {
        eng::WorldOptions o;
        o.dataDir = jxtest::ProcessTempDir("physics_test");
        o.headless = true;
        o.assetDirs = {JX_TEST_DATA};
        return o;
    }
    // The position is set before the caller adds any behaviour, so a body made later starts at
    // that place and not at the origin.
    SceneObject* Object(const std::string& name, Vec2 pos, std::string tag = "Untagged", int layer = 0) {
        SceneObject* o = world.CreateObject(name);
        o->localPosition = {pos.x, pos.y, 0};
        o->tag = std::move(tag);
        o->layer = layer;
        return o;
    }
    // A static box (no Rigidbody2D).
    SceneObject* Ground(Vec2 pos, Vec2 size, std::string tag = "Ground", int layer = 0) {
        SceneObject* o = Object("Ground", pos, std::move(tag), layer);
        AddSet<BoxCollider2D>(o, [&](BoxCollider2D& b) { b.size = size; });
        return o;
    }
    // A dynamic body with a 1x1 box.
    SceneObject* Crate(Vec2 pos, std::string tag = "Crate") {
        SceneObject* o = Object("Crate", pos, std::move(tag));
        o->Add<Rigidbody2D>();
        o->Add<BoxCollider2D>();
        return o;
    }
    // Adds a behaviour set up before it goes live (so its body or fixture is made with those settings).
    template <class T, class F>
    static T* AddSet(SceneObject* o, F&& setup) {
        // The behaviour is filled in while it belongs to nobody, then the object takes ownership.
        // The returned pointer is only borrowed and lives as long as the object keeps the
        // behaviour.
        auto b = std::make_unique<T>();
        setup(*b);
        return static_cast<T*>(o->AddBehaviour(std::move(b)));
    }
    // Runs whole frames of 1/60 s, rounded to the nearest count: 0.4 s is 24 frames and 0.02 s is
    // 1.2, so one frame. Physics steps at its own rate of 50 per second, so frames and steps do
    // not pair up one to one.
    void Seconds(float s) {
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) world.Frame(1.0f / 60);
    }

    eng::World world;
    PhysicsSystem* physics = nullptr;  // owned by the World
};

TEST_F(PhysicsTest, ABodyFallsUnderGravityAndComesToRestOnStaticGround) {
    Ground({0, 0}, {20, 1});  // top face at y = 0.5
    SceneObject* crate = Crate({0, 5});
    auto* rb = crate->Get<Rigidbody2D>();

    Seconds(0.4f);  // 20 steps of free fall: about g t^2 / 2 = 0.78 m
    // Stepping falls slightly further than the formula: 20 steps of 0.02 s, velocity before
    // position, give 9.81 * 0.0004 * 210 = 0.82 m against 0.78 m. The tolerance of 0.1 covers that
    // difference.
    EXPECT_NEAR(crate->localPosition.y, 5 - 0.5f * 9.81f * 0.4f * 0.4f, 0.1f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.4f, 0.05f);

    Seconds(3);
    // The ground's top is at 0.5 and the crate's centre is 0.5 above its own bottom, so it rests
    // at 1.0. The tolerance leaves room for the small gap or overlap Box2D allows at a contact.
    EXPECT_NEAR(crate->localPosition.y, 1.0f, 0.03f);  // resting on the top face
    EXPECT_NEAR(rb->velocity().y, 0, 0.05f);
    EXPECT_NEAR(crate->localPosition.x, 0, 1e-4f);
}

TEST_F(PhysicsTest, GravityScaleAndBodyTypesDecideWhoFalls) {
    struct Case {
        const char* what;
        BodyType type;
        float gravityScale;
        bool falls;
    } cases[] = {
        {"dynamic", BodyType::Dynamic, 1, true},
        {"dynamic without gravity", BodyType::Dynamic, 0, false},
        {"kinematic", BodyType::Kinematic, 1, false},
        {"static", BodyType::Static, 1, false},
    };
    std::vector<SceneObject*> objs;
    for (const auto& c : cases) {
        // Spacing by the number of objects made so far gives x = 0, 3, 6, 9, so the bodies fall
        // without touching each other.
        SceneObject* o = Object(c.what, {float(objs.size()) * 3, 10});
        AddSet<Rigidbody2D>(o, [&](Rigidbody2D& rb) {
            rb.bodyType = c.type;
            rb.gravityScale = c.gravityScale;
        });
        o->Add<CircleCollider2D>();
        objs.push_back(o);
    }
    // Half a second of free fall is about 1.2 m, from 10 to roughly 8.8. The limit of 9.5 below
    // therefore separates falling bodies from still ones with room on both sides.
    Seconds(0.5f);
    for (size_t i = 0; i < objs.size(); ++i)
        EXPECT_EQ(objs[i]->localPosition.y < 9.5f, cases[i].falls) << cases[i].what;
}

TEST_F(PhysicsTest, AKinematicBodyMovesByItsVelocityAndCodeCanMoveAnyBody) {
    SceneObject* lift = Object("Lift", {0, 0});
    auto* rb = lift->Add<Rigidbody2D>();
    rb->bodyType = BodyType::Kinematic;  // changed while live: ApplySettings sends it
    rb->ApplySettings();
    lift->Add<BoxCollider2D>();
    // Set after ApplySettings, so the velocity goes to a body that is already kinematic. At 2 m/s
    // for one second the lift should be at y = 2.
    rb->SetVelocity({0, 2});
    Seconds(1);
    EXPECT_NEAR(lift->localPosition.y, 2.0f, 0.05f);

    // Moving the object by hand teleports the body; the next step starts there.
    lift->localPosition = {10, 0, 0};
    // The velocity outlives the teleport: from y = 0, half a second at 2 m/s gives 1.0, not the
    // 3.0 it would reach from its old place.
    Seconds(0.5f);
    EXPECT_NEAR(lift->localPosition.x, 10, 1e-4f);
    EXPECT_NEAR(lift->localPosition.y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, ContactEventsReachBothObjectsWithTheOther) {
    // A ball drops through a trigger zone onto the ground.
    SceneObject* ground = Ground({0, 0}, {20, 1});
    auto* groundProbe = ground->Add<ContactProbe>();
    SceneObject* zone = Object("Zone", {0, 3}, "Zone");
    AddSet<BoxCollider2D>(zone, [](BoxCollider2D& b) { b.isTrigger = true; });
    zone->Add<ContactProbe>();  // after the collider: the order on the object does not matter
    // The zone spans y = 2.5 to 3.5 and the ball has radius 0.25, so it enters near 3.75, leaves
    // near 2.25 and lands at 0.75. That fall takes about one second, well inside the two seconds
    // run below.
    SceneObject* ball = Object("Ball", {0, 6}, "Player");
    ball->Add<Rigidbody2D>();
    AddSet<CircleCollider2D>(ball, [](CircleCollider2D& c) { c.radius = 0.25f; });
    auto* ballProbe = ball->Add<ContactProbe>();

    Seconds(2);
    EXPECT_EQ(ballProbe->seen,
              (std::vector<std::string>{"trigger+Zone", "trigger-Zone", "collision+Ground"}));
    EXPECT_EQ(zone->Get<ContactProbe>()->seen,
              (std::vector<std::string>{"trigger+Player", "trigger-Player"}));
    EXPECT_EQ(groundProbe->seen, (std::vector<std::string>{"collision+Player"}));

    // Hiding the ball ends its contact: the ground hears of it after the next step,
    // the hidden ball hears nothing.
    ball->SetActive(false);
    // SetActive itself delivers nothing, so the count is still one here. The exit event needs a
    // step, which the three frames below provide.
    EXPECT_EQ(groundProbe->seen.size(), 1u);
    Seconds(0.05f);
    EXPECT_EQ(groundProbe->seen, (std::vector<std::string>{"collision+Player", "collision-Player"}));
    EXPECT_EQ(ballProbe->seen.size(), 3u);
}

TEST_F(PhysicsTest, ATriggerSwitchedOnLateAndAHandlerThatDestroysAreSafe) {
    // A contact handler that destroys the other object: the step is already over,
    // so Box2D is not touched from inside its callback; the body goes at the frame's end.
    struct Eater : eng::Behaviour {
        int eaten = 0;
        void OnTriggerEnter(SceneObject& o) override {
            ++eaten;
            // Destroy only marks the crate for removal at the end of the frame, so the reference
            // passed to this handler stays valid until it returns.
            world().Destroy(&o);
        }
    };
    SceneObject* mouth = Object("Mouth", {0, 0}, "Mouth");
    auto* eater = mouth->Add<Eater>();
    AddSet<BoxCollider2D>(mouth, [](BoxCollider2D& b) { b.size = {4, 1}; });
    // The box goes live as a solid one first. If the switch did not reach the existing fixture,
    // the crates would land on it and no trigger event would come.
    mouth->Get<BoxCollider2D>()->SetTrigger(true);  // switched on while live
    // The crates sit at x = -1, 0 and 1, all above the mouth, which spans -2 to 2. They start
    // level and so arrive together, which means several objects may be destroyed after one step.
    for (int i = 0; i < 3; ++i) Crate({float(i) - 1, 2}, "Food");
    Seconds(1.5f);
    EXPECT_EQ(eater->eaten, 3);
    // The one body left is the static one of the mouth.
    EXPECT_EQ(physics->bodyCount(), 1u);
    EXPECT_TRUE(world.FindWithTag("Food").empty());
}

TEST_F(PhysicsTest, OverlapCircleHonoursTheLayerMask) {
    SceneObject* a = Ground({0, 0}, {1, 1}, "A", 3);
    SceneObject* b = Ground({2, 0}, {1, 1}, "B", 8);
    SceneObject* c = Ground({4, 0}, {1, 1}, "C", 20);  // above Box2D's 16 filter bits
    SceneObject* t = Ground({6, 0}, {1, 1}, "T", 3);
    t->Get<BoxCollider2D>()->SetTrigger(true);
    struct Case {
        const char* what;
        Vec2 center;
        float radius;
        uint32_t mask;
        bool triggers;
        // Compared as a list, so the order of hits counts too, and OverlapCircle must return the
        // first of them. In the case between the boxes, the circle covers x = 0.4 to 1.6, while A
        // ends at 0.5 and B starts at 1.5.
        std::vector<SceneObject*> expected;
    } cases[] = {
        {"own layer", {0, 0.7f}, 0.3f, 1u << 3, true, {a}},
        {"other layer only", {0, 0.7f}, 0.3f, 1u << 8, true, {}},
        {"circle between, reaching both", {1, 0}, 0.6f, (1u << 3) | (1u << 8), true, {a, b}},
        {"same circle, one layer", {1, 0}, 0.6f, 1u << 8, true, {b}},
        {"layer 20", {4, 0}, 0.1f, 1u << 20, true, {c}},
        {"empty mask", {4, 0}, 5, 0, true, {}},
        {"circle just short of the box (past its 1 cm skin)",
         {0, 0.83f},
         0.3f,
         PhysicsSystem::kAllLayers,
         true,
         {}},
        {"trigger counted", {6, 0}, 0.1f, 1u << 3, true, {t}},
        {"trigger left out", {6, 0}, 0.1f, 1u << 3, false, {}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(physics->OverlapCircleAll(k.center, k.radius, k.mask, k.triggers), k.expected) << k.what;
        EXPECT_EQ(physics->OverlapCircle(k.center, k.radius, k.mask, k.triggers),
                  k.expected.empty() ? nullptr : k.expected.front())
            << k.what;
    }
    // A layer changed at run time counts at once; an object moved by code is found where it is now.
    b->layer = 3;
    // No frame has run since the layer changed, so the query must read the object's present layer
    // and not a copy taken when the fixture was made.
    EXPECT_EQ(physics->OverlapCircle({2, 0}, 0.1f, 1u << 3), b);
    a->localPosition = {-10, 0, 0};
    // The same holds for the position: the box must be found at its new place, and no longer at
    // the old one, before any step has run.
    EXPECT_EQ(physics->OverlapCircle({-10, 0}, 0.1f), a);
    EXPECT_EQ(physics->OverlapCircle({0, 0}, 0.1f), nullptr);
}

TEST_F(PhysicsTest, PositionAndRotationLocksHold) {
    struct Case {
        const char* what;
        bool freezeX, freezeY, freezeRotation;
    } cases[] = {
        {"free", false, false, false},
        {"x locked", true, false, false},
        {"y locked", false, true, false},
        {"rotation locked", false, false, true},
    };
    std::vector<SceneObject*> objs;
    for (const auto& c : cases) {
        SceneObject* o = Object(c.what, {float(objs.size()) * 10, 10});
        auto* rb = AddSet<Rigidbody2D>(o, [&](Rigidbody2D& r) {
            r.freezeX = c.freezeX;
            r.freezeY = c.freezeY;
            r.freezeRotation = c.freezeRotation;
        });
        o->Add<BoxCollider2D>();
        rb->SetVelocity({3, 0});
        // The spin goes straight to the Box2D body. With the rotation lock on, it must have no
        // effect; in the other cases it turns the object, so the rotation check has something to
        // see.
        physics->BodyOf(*o)->SetAngularVelocity(2);
        objs.push_back(o);
    }
    Seconds(0.5f);
    for (size_t i = 0; i < objs.size(); ++i) {
        const Case& c = cases[i];
        SceneObject* o = objs[i];
        Vec2 v = o->Get<Rigidbody2D>()->velocity();
        float x0 = float(i) * 10;
        // The comparisons are exact on purpose and work both ways: a locked axis may not drift by
        // even one bit, and a free one must have moved, here by about 1.5 m.
        EXPECT_EQ(o->localPosition.x == x0, c.freezeX) << c.what;
        EXPECT_EQ(v.x == 0, c.freezeX) << c.what;
        EXPECT_EQ(o->localPosition.y == 10, c.freezeY) << c.what;
        EXPECT_EQ(v.y == 0, c.freezeY) << c.what;
        EXPECT_EQ(o->localRotation == 0, c.freezeRotation) << c.what;
    }
    // Setting a locked component does nothing.
    auto* rb = objs[1]->Get<Rigidbody2D>();
    // Index 1 is the case with x locked, so the 5 is dropped while the 1 still gets through on y.
    rb->SetVelocity({5, 1});
    EXPECT_EQ(rb->velocity().x, 0);
    EXPECT_EQ(rb->velocity().y, 1);
}

TEST_F(PhysicsTest, AStoppedClockStepsNothing) {
    SceneObject* crate = Crate({0, 5});
    world.time.SetTimeScale(0);
    Seconds(1);
    EXPECT_EQ(physics->stepCount(), 0);
    EXPECT_EQ(crate->localPosition.y, 5);

    world.time.SetTimeScale(1);
    Seconds(1);
    // 60 frames of 1/60 s hold 50 steps of 0.02 s. A count of 100 would mean the stopped second
    // had been saved up and run afterwards.
    EXPECT_EQ(physics->stepCount(), 50);
    EXPECT_LT(crate->localPosition.y, 1);
}

TEST_F(PhysicsTest, BodiesFollowTheirObjectsLife) {
    SceneObject* crate = Crate({0, 5});
    auto* rb = crate->Get<Rigidbody2D>();
    rb->SetVelocity({1, 0});
    EXPECT_EQ(physics->bodyCount(), 1u);

    // Hidden: no body, the velocity is kept; shown again: a body where the object is.
    crate->SetActive(false);
    EXPECT_EQ(physics->bodyCount(), 0u);
    // Moved while there is no body to teleport, so the new body has to take its place from the
    // object.
    crate->localPosition = {7, 7, 0};
    crate->SetActive(true);
    ASSERT_NE(physics->BodyOf(*crate), nullptr);
    EXPECT_EQ(physics->BodyOf(*crate)->GetPosition().x, 7);
    EXPECT_EQ(rb->velocity().x, 1);

    // Without its Rigidbody2D the collider stays as a static body.
    rb->SetEnabled(false);
    ASSERT_NE(physics->BodyOf(*crate), nullptr);
    EXPECT_EQ(physics->BodyOf(*crate)->GetType(), b2_staticBody);
    Seconds(0.5f);
    EXPECT_EQ(crate->localPosition.y, 7);

    world.Destroy(crate);
    // A single frame is enough, because destroyed objects go at the end of the frame.
    Seconds(0.02f);
    EXPECT_EQ(physics->bodyCount(), 0u);
}

TEST_F(PhysicsTest, BehavioursLiveBeforeTheSystemGetBodiesWhenItIsInstalled) {
    world.Remove<eng::Physics>();
    // Removing the system destroys it, so the borrowed pointer is cleared at once.
    physics = nullptr;
    SceneObject* crate = Crate({0, 5});  // warns: no system yet
    EXPECT_TRUE(world.log.Contains("without a physics system"));
    EXPECT_FALSE(crate->Get<Rigidbody2D>()->hasBody());
    // Installing the system must also look for behaviours that are already live; nothing on the
    // crate is added or switched on again.
    physics = &world.Add<eng::Physics>(std::make_unique<PhysicsSystem>(world));
    EXPECT_TRUE(crate->Get<Rigidbody2D>()->hasBody());
    Seconds(0.5f);
    EXPECT_LT(crate->localPosition.y, 5);
}

TEST_F(PhysicsTest, SceneDataSetsBodiesAndReportsBadValues) {
    auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Lift", "layer": 5, "position": [1, 2], "behaviours": [
            {"type": "Rigidbody2D", "bodyType": "kinematic", "gravityScale": 0, "freezeRotation": true},
            {"type": "BoxCollider2D", "size": [2, 0.5], "offset": [0, 0.25], "isTrigger": true}]},
        {"name": "Coin", "behaviours": [{"type": "CircleCollider2D", "radius": 0.3}]}]})");
    std::vector<std::unique_ptr<SceneObject>> out;
    std::vector<std::string> errors;
    ASSERT_TRUE(world.BuildScene("phys", scene, out, errors)) << (errors.empty() ? "" : errors.front());
    auto* rb = out[0]->Get<Rigidbody2D>();
    EXPECT_EQ(rb->bodyType, BodyType::Kinematic);
    EXPECT_TRUE(rb->freezeRotation);
    EXPECT_EQ(out[0]->Get<BoxCollider2D>()->size, Vec2(2, 0.5f));
    EXPECT_TRUE(out[0]->Get<BoxCollider2D>()->isTrigger);
    EXPECT_EQ(out[1]->Get<CircleCollider2D>()->radius, 0.3f);

    auto bad = nlohmann::json::parse(
        R"({"objects": [{"name": "Lift", "behaviours": [{"type": "Rigidbody2D", "bodyType": "floaty"}]}]})");
    EXPECT_FALSE(world.BuildScene("phys", bad, out, errors));
    // Exactly one error: the good scene before added none, and the bad value is reported once. The
    // text must lead to the spot by scene file, object, behaviour and field.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scenes/phys.json: /Lift: Rigidbody2D.bodyType: unknown body type"),
              std::string::npos)
        << errors[0];
}

TEST_F(PhysicsTest, ADegenerateColliderWarnsAndDoesNothing) {
    SceneObject* o = Object("Flat", {0, 0});
    AddSet<BoxCollider2D>(o, [](BoxCollider2D& b) { b.size = {1, 0}; });
    AddSet<CircleCollider2D>(o, [](CircleCollider2D& c) { c.radius = -1; });
    // One warning for each collider, a box without height and a circle with negative radius.
    // Neither leaves a body behind, and the frames below check that stepping copes with such an
    // object.
    EXPECT_EQ(world.log.Count("needs a positive"), 2);
    EXPECT_EQ(physics->bodyCount(), 0u);
    Seconds(0.1f);
}

}  // namespace
