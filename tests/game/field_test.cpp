// The field scenes' motion and pickups, frame by frame in a World of their
// own: the trailing camera, the parallax layers, the bobbing props, the gate
// that opens ten seconds after the first bump, and the pickups a player walks
// into (with real trigger contacts and an animation controller).
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "engine/anim/AnimController.h"
#include "engine/anim/Animator.h"
#include "engine/physics/PhysicsBehaviours.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/bamboo_forest/MountainParallax.h"
#include "game/bamboo_forest/NewBehaviourScript.h"
#include "game/field/CamFollow.h"
#include "game/field/ItemFloat.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemPickUp.h"

namespace game {
namespace {

// One simulated frame at 60 a second, so frame counts in these tests turn into seconds by dividing
// by 60: 300 frames are 5 s.
constexpr float kFrame = 1.0f / 60;

eng::WorldOptions Options(const std::filesystem::path& dir) {
    eng::WorldOptions o;
    o.dataDir = dir;
    o.headless = true;
    return o;
}

// Base fixture for every test here. It owns one headless World and moves time only through
// Frames(), so nothing depends on the real clock. The World starts bare: fixtures and tests that
// need physics or animation add those systems themselves.
class FieldWorld : public ::testing::Test {
  protected:
    FieldWorld() : dir(jxtest::FreshDataDir("field_test")), world(Options(dir)) { world.log.SetEcho(false); }
    ~FieldWorld() override { std::filesystem::remove_all(dir); }

    void Frames(int n, float seconds = kFrame) {
        for (int i = 0; i < n; ++i) world.Frame(seconds);
    }
    // Creates an object with no parent given, so the local position set here is also the world
    // position the tests read back.
    eng::SceneObject* At(const std::string& name, eng::Vec3 p) {
        eng::SceneObject* o = world.CreateObject(name);
        o->localPosition = p;
        return o;
    }

    // Must stay declared above world: members are initialised in declaration order, and the
    // World's options are built from this path.
    std::filesystem::path dir;
    eng::World world;
};

// --- Camera -----------------------------------------------------------------

class CameraTest : public FieldWorld {
  protected:
    // The camera is switched off before CamFollow is added, so the component can be given its
    // target and speed before it first becomes active. The speed is checked on activation, as the
    // zero-speed test shows, so a value set later would miss that check.
    CameraTest() {
        player = At("Player", {100, 40, 0});
        camera = At("Camera", {0, 0, -10});
        camera->SetActive(false);
        cam = camera->Add<CamFollow>();
        cam->follow.Set(player);
    }
    void Start(float followSpeed) {
        cam->followSpeed = followSpeed;
        camera->SetActive(true);
    }
    // One frame of exactly one physics step.
    void Step(int n = 1) { Frames(n, eng::Time::kFixedStep); }
    // Positive while the camera is left of the player, zero when level, and negative once it has
    // gone past. It starts at 100 - 0 = 100.
    float GapX() const { return player->WorldPosition().x - camera->WorldPosition().x; }

    eng::SceneObject *player, *camera;
    CamFollow* cam;
};

// Each step moves the camera by gap / followSpeed. With a speed of 20 the first step covers 100 /
// 20 = 5 and leaves 95, and the second covers 95 / 20 = 4.75 and leaves 90.25. The vertical gap of
// 40 shrinks by the same factor of 0.95 per step.
TEST_F(CameraTest, ClosesATwentiethOfTheGapPerPhysicsStep) {
    Start(20);
    Step();
    EXPECT_FLOAT_EQ(GapX(), 95);
    EXPECT_FLOAT_EQ(cam->Pos().x, 100);  // the gap measured before the move
    EXPECT_FLOAT_EQ(cam->Pos().y, 40);
    EXPECT_EQ(cam->Pos().z, 0);
    Step();
    EXPECT_FLOAT_EQ(GapX(), 90.25f);
    EXPECT_FLOAT_EQ(player->WorldPosition().y - camera->WorldPosition().y, 40 * 0.95f * 0.95f);
    EXPECT_EQ(camera->WorldPosition().z, -10);  // depth never changes
}

// A larger followSpeed makes a slower camera. At 1 the whole gap closes in one step, and at 40 the
// camera moves 2.5 and leaves 97.5. Below 1 it overshoots: at 0.5 it moves 100 / 0.5 = 200 and
// ends 100 beyond the player.
TEST_F(CameraTest, FollowSpeedIsADivisorOfTheGap) {
    struct Case {
        float speed;
        float gapAfterOneStep;
    };
    for (Case c : {Case{1, 0}, Case{2, 50}, Case{0.5f, -100}, Case{40, 97.5f}}) {
        SCOPED_TRACE(c.speed);
        // Puts the camera back so that every case starts from a horizontal gap of 100, whatever
        // the previous case left. A height of 40 matches the player's.
        camera->localPosition = {0, 40, -10};
        cam->followSpeed = c.speed;
        camera->SetActive(true);
        Step();
        EXPECT_NEAR(GapX(), c.gapAfterOneStep, 1e-3);
    }
}

TEST_F(CameraTest, ConvergesOnAStillPlayerWithoutPassingIt) {
    Start(20);
    float last = GapX();
    for (int i = 0; i < 600; ++i) {
        Step();
        ASSERT_GE(GapX(), 0);
        // Equality has to be allowed. Near x = 100 neighbouring floats are about 7.6e-6 apart, so
        // a twentieth of a very small gap can round away and leave the camera where it was.
        ASSERT_LE(GapX(), last);
        last = GapX();
    }
    EXPECT_LT(GapX(), 1e-3);
}

TEST_F(CameraTest, StandsStillWhileTheGameIsPaused) {
    Start(20);
    world.time.SetTimeScale(0);
    Frames(120);
    EXPECT_FLOAT_EQ(GapX(), 100);
    world.time.SetTimeScale(1);
    // Exactly one step's worth of movement, 100 to 95, shows that the 120 paused frames were not
    // saved up and caught up on afterwards.
    Step();
    EXPECT_FLOAT_EQ(GapX(), 95);
}

TEST_F(CameraTest, AFollowSpeedOfZeroIsReportedAndReplaced) {
    for (float bad : {0.0f, -5.0f}) {
        SCOPED_TRACE(bad);
        eng::SceneObject* other = At("OtherCamera", {0, 40, 0});
        other->SetActive(false);
        auto* c = other->Add<CamFollow>();
        c->follow.Set(player);
        c->followSpeed = bad;
        other->SetActive(true);
        // Checked before any frame has run: the replacement happens during activation itself. The
        // next step then moves the camera 100 / 20 = 5, and the log must hold one report for each
        // of the two bad values.
        EXPECT_EQ(c->followSpeed, 20);
        Step();
        EXPECT_FLOAT_EQ(other->WorldPosition().x, 5);
        world.Destroy(other);
    }
    EXPECT_EQ(world.log.Count("is not above 0; using 20"), 2);
}

// --- Parallax ---------------------------------------------------------------

TEST_F(FieldWorld, ParallaxLayersFollowThePlayersAbsolutePosition) {
    // A layer's place is its laid-out position plus the player's position times the factor on each
    // axis. The first case gives x = 1 + 10 × 0.5 = 6 and y = -1 + 2 × 0.3 = -0.4.
    eng::SceneObject* player = At("Player", {10, 2, 0});
    struct Case {
        float fx, fy;
        eng::Vec3 expected;  // layer laid out at (1, -1, 5)
    };
    const Case cases[] = {
        {0.5f, 0.3f, {1 + 5, -1 + 0.6f, 5}},  // left at the defaults: 10 × 0.5 on the first frame
        {0, 0, {1, -1, 5}},                   // pinned
        {1, 1, {11, 1, 5}},                   // moves with the player
    };
    std::vector<eng::SceneObject*> layers;
    for (const Case& c : cases) {
        eng::SceneObject* layer = At("Layer", {1, -1, 5});
        auto* p = layer->Add<MountainParallax>();
        p->playerTransform.Set(player);
        // The first layer keeps the component's own default factors, so this case also pins those
        // defaults to 0.5 and 0.3. Comparing addresses works because c is a reference into the
        // array, not a copy.
        if (&c != &cases[0]) {
            p->parallaxFactor = c.fx;
            p->parallaxFactorY = c.fy;
        }
        layers.push_back(layer);
    }
    Frames(1);
    for (size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(layers[i]->WorldPosition().x, cases[i].expected.x, 1e-5);
        EXPECT_NEAR(layers[i]->WorldPosition().y, cases[i].expected.y, 1e-5);
        EXPECT_EQ(layers[i]->WorldPosition().z, 5);
    }
    // Paused, the layers still follow.
    world.time.SetTimeScale(0);
    // The new x is 1 + (-4 × 0.5) = -1, worked out from the layout again. A layer that added each
    // movement to its current place would drift, and this second position guards against that.
    player->localPosition = {-4, 0, 0};
    Frames(1);
    EXPECT_NEAR(layers[0]->WorldPosition().x, 1 - 2, 1e-5);
    EXPECT_NEAR(layers[0]->WorldPosition().y, -1, 1e-5);
}

// --- Floating props -----------------------------------------------------------

TEST_F(FieldWorld, PropsBobInStepWithAPeriodOfPi) {
    // The two props differ in position on every axis but share the default speed and height, so
    // equal offsets from their own start heights show that both run on the same clock.
    eng::SceneObject* a = At("Strip", {3, 1, 2});
    eng::SceneObject* b = At("Wood", {-7, 4, 0});
    a->Add<ItemFloat>();
    b->Add<ItemFloat>();
    const double period = std::numbers::pi;
    // Sampled at a quarter, a half, three quarters and a full period (a frame
    // is capped at a third of a second, so ten frames to each quarter).
    const float tenth = float(period / 40);
    // Ten frames of π/40 bring time to π/4. The expected heights fit 0.5 × sin(2t), which is at
    // its peak there: sin(π/2) = 1, so the first prop stands at 1 + 0.5.
    Frames(10, tenth);
    EXPECT_NEAR(a->WorldPosition().y, 1.5, 1e-4);  // top: half a unit above
    EXPECT_NEAR(b->WorldPosition().y, 4.5, 1e-4);  // in step
    Frames(10, tenth);
    EXPECT_NEAR(a->WorldPosition().y, 1.0, 1e-4);
    Frames(10, tenth);
    EXPECT_NEAR(a->WorldPosition().y, 0.5, 1e-4);  // bottom
    Frames(10, tenth);
    EXPECT_NEAR(a->WorldPosition().y, 1.0, 1e-4);
    EXPECT_FLOAT_EQ(a->WorldPosition().x, 3);
    EXPECT_FLOAT_EQ(a->WorldPosition().z, 2);
}

// The wave follows the World's clock, not the prop's age. At the check t is 31/60 s, so y is about
// 1 + 2 × sin(2.07) = 2.76. Counting from the prop's creation would give only about 1.13.
TEST_F(FieldWorld, PropsReadGameTimeSinceStartAndStopWhilePaused) {
    Frames(30);  // half a second passes before the prop exists
    eng::SceneObject* a = At("Strip", {0, 1, 0});
    auto* f = a->Add<ItemFloat>();
    f->floatSpeed = 4;
    f->floatHeight = 2;
    Frames(1);
    const double t = world.time.time();
    EXPECT_NEAR(a->WorldPosition().y, 1 + 2 * std::sin(t * 4), 1e-4);
    // The start position stays at the laid-out height while the object moves, which keeps the
    // offsets from adding up frame after frame.
    EXPECT_FLOAT_EQ(f->startPosition().y, 1);
    const float y = a->WorldPosition().y;
    world.time.SetTimeScale(0);
    Frames(45);
    EXPECT_FLOAT_EQ(a->WorldPosition().y, y);
}

// --- The gate ------------------------------------------------------------------

class GateTest : public FieldWorld {
  protected:
    GateTest() {
        gate = At("Gate", {5, 0, 0})->Add<eng::BoxCollider2D>();
        opener = At("Stone", {2, 0, 0})->Add<NewBehaviourScript>();
        opener->easterEggerGate.Set(gate);
        player = At("Player", {0, 0, 0});
        player->tag = "Player";
        Frames(1);
    }
    NewBehaviourScript* opener;
    eng::BoxCollider2D* gate;
    eng::SceneObject* player;
};

// The bumps are direct calls, as this World has no physics system. The wait runs 300 + 294 = 594
// frames, or 9.9 s, and 7 more make 601, just past ten seconds. Had the second bump restarted it,
// only about 5 s would have counted and the gate would still be shut.
TEST_F(GateTest, OpensTenSecondsAfterTheFirstBumpAndBumpsDoNotRestartTheWait) {
    opener->OnCollisionEnter(*player);
    Frames(300);  // 5 s
    opener->OnCollisionEnter(*player);
    Frames(294);  // 9.9 s
    EXPECT_TRUE(gate->enabled());
    Frames(7);
    EXPECT_FALSE(gate->enabled());
    EXPECT_TRUE(opener->gateOpen());
    EXPECT_LT(opener->timer(), 0.1f);  // starts again from 0 and keeps repeating the switch-off
}

TEST_F(GateTest, OthersThanThePlayerDoNothingAndPausedTimeDoesNotCount) {
    eng::SceneObject* crate = At("Crate", {1, 0, 0});
    opener->OnCollisionEnter(*crate);
    // 700 frames are about 11.7 s, longer than the whole wait, so a gate that is still enabled
    // means the wait never began. The paused half below uses the same length.
    Frames(700);
    EXPECT_TRUE(gate->enabled());
    EXPECT_FALSE(opener->gateOpen());

    opener->OnCollisionEnter(*player);
    world.time.SetTimeScale(0);
    Frames(700);
    EXPECT_TRUE(gate->enabled());
    EXPECT_EQ(opener->timer(), 0);
}

TEST_F(GateTest, ASolidBumpInThePhysicsWorldStartsTheWait) {
    world.Add<eng::Physics>(std::make_unique<eng::PhysicsSystem>(world));
    eng::SceneObject* body = At("Walker", {2, 3, 0});
    body->tag = "Player";
    body->SetActive(false);
    body->Add<eng::Rigidbody2D>();
    body->Add<eng::BoxCollider2D>();
    opener->object().Add<eng::BoxCollider2D>();
    body->SetActive(true);
    // At most 120 frames, or 2 s, far short of the ten-second wait. So gateOpen() turns true at
    // the bump that starts the wait, not when the gate's collider is switched off; use
    // gate->enabled() to test for the latter.
    for (int i = 0; i < 120 && !opener->gateOpen(); ++i) Frames(1);
    EXPECT_TRUE(opener->gateOpen());
}

// --- Pickups --------------------------------------------------------------------

// A bag with items 0 to 4 defined, a player body with two colliders and,
// optionally, an animator whose "catch" state lasts `catchSeconds`.
class PickupTest : public FieldWorld {
  protected:
    PickupTest() {
        world.Add<eng::Physics>(std::make_unique<eng::PhysicsSystem>(world));
        world.Add<eng::AnimSystem>();
        eng::SceneObject* bag = world.CreateObject("Inventory");
        bag->SetActive(false);
        inventory = bag->Add<InventorySystem>();
        // The references a scene's inventory must hold, on stand-ins.
        eng::SceneObject* slots = world.CreateObject("Slots", bag);
        inventory->bagSlot.Set(slots);
        inventory->descriptionText.Set(slots->Add<eng::Text>());
        for (auto* icon : {&inventory->luBanMemPiece1, &inventory->luBanMemPiece2, &inventory->luBanMemPiece3,
                           &inventory->tool})
            icon->Set(slots);
        // The defined ids are exactly 0 to 4, each stored at the index equal to its id. The
        // undefined-item test relies on 42 being outside this list.
        for (int id = 0; id <= 4; ++id)
            inventory->allItems.push_back(Item{id, "item" + std::to_string(id), {}, ""});
        bag->SetActive(true);
    }

    // Builds the player inactive at x = -3, away from the pickups, and activates it once complete.
    // The two colliders let one arrival cause two contacts in a step. With enterCatch false the
    // controller still has its "catch" parameter and state, but no way from idle into that state.
    void MakePlayer(bool withAnimator, float catchSeconds = 0.5f, bool enterCatch = true) {
        player = At("Player", {-3, 0, 0});
        player->tag = "Player";
        player->SetActive(false);
        auto* rb = player->Add<eng::Rigidbody2D>();
        // Without gravity the body stays at y = 0, level with the pickups, until PlayerTo moves
        // it.
        rb->gravityScale = 0;
        player->Add<eng::BoxCollider2D>()->size = {0.6f, 1.6f};
        player->Add<eng::CircleCollider2D>()->radius = 0.4f;
        if (withAnimator) {
            auto def = std::make_shared<eng::AnimController>();
            def->parameters = {{"catch", false}};
            eng::AnimState idle{"idle", {}};
            idle.clip.length = 1;
            eng::AnimState grab{"catch", {}};
            grab.clip.length = catchSeconds;
            grab.clip.loop = false;
            def->states = {idle, grab};
            // Transitions name states by their index in the list above, idle 0 and catch 1, so
            // reordering that list would break them. The way back has no condition and waits for
            // the clip's full length.
            if (enterCatch) def->transitions.push_back({0, 1, {{"catch", true}}, std::nullopt});
            def->transitions.push_back({1, 0, {}, 1.0f});
            animator = player->Add<eng::Animator>();
            animator->SetController(def);
        }
        player->SetActive(true);
    }
    // The item id is set before activation, so the pickup already has it when it looks its item
    // up. The child's separate sprite lets a test see that collecting hides the children as well
    // as the object itself.
    ItemPickUp* MakePickup(int id, eng::Vec3 at) {
        eng::SceneObject* o = At("Pickup", at);
        o->SetActive(false);
        o->Add<eng::SpriteRenderer>();
        world.CreateObject("Glow", o)->Add<eng::SpriteRenderer>();
        o->Add<eng::BoxCollider2D>()->isTrigger = true;
        auto* p = o->Add<ItemPickUp>();
        p->SetItemID(id);
        o->SetActive(true);
        return p;
    }
    // Moves the player onto `x` between frames, as a walk would.
    void PlayerTo(float x) { player->localPosition = {x, 0, 0}; }

    InventorySystem* inventory;
    eng::SceneObject* player = nullptr;
    eng::Animator* animator = nullptr;
};

TEST_F(PickupTest, TwoContactsInOneFrameAddTheItemOnce) {
    MakePlayer(true);
    ItemPickUp* strip = MakePickup(3, {0, 0, 0});
    // The tests hold the pickup's object through a Ref because it reads as empty once the object
    // is destroyed, whereas the plain component pointer would be left dangling.
    eng::Ref<eng::SceneObject> obj(&strip->object());
    Frames(2);
    EXPECT_EQ(strip->item().id, 3);  // looked up before the first frame
    PlayerTo(0);
    Frames(1);  // both colliders enter in the same step
    EXPECT_EQ(inventory->ItemCount(3), 1);
    EXPECT_EQ(world.log.Count("add item 3"), 1);
    EXPECT_TRUE(strip->pickedUp());
    // Collected: invisible, takes no contacts, "catch" set, the effect asked for.
    EXPECT_FALSE(obj->Get<eng::SpriteRenderer>()->enabled());
    EXPECT_FALSE(obj->Find("Glow")->Get<eng::SpriteRenderer>()->enabled());
    EXPECT_FALSE(obj->Get<eng::BoxCollider2D>()->enabled());
    EXPECT_TRUE(animator->GetBool("catch"));
    // This World has no sound device or clips, so the logged message, "no sound effect named catch
    // was found", is the evidence that the effect was requested. The START line below marks the
    // beginning of the routine that waits for the animation.
    EXPECT_EQ(world.log.Count("未找到名为 catch 的音效"), 1);
    EXPECT_EQ(world.log.Count("--- 动画拾取调试 START ---"), 1);
    // Walking off and on again adds nothing more.
    PlayerTo(-3);
    Frames(2);
    // This return comes within five frames of the first contact, well inside the half-second
    // catch, so the pickup still exists and must itself refuse a second collection.
    PlayerTo(0);
    Frames(2);
    EXPECT_EQ(inventory->ItemCount(3), 1);
}

TEST_F(PickupTest, ThePickupGoesWhenTheCatchStateIsOver) {
    MakePlayer(true, 0.5f);
    ItemPickUp* strip = MakePickup(4, {0, 0, 0});
    eng::Ref<eng::SceneObject> obj(&strip->object());
    Frames(2);
    PlayerTo(0);
    Frames(1);
    EXPECT_EQ(inventory->ItemCount(4), 1);  // at the moment of contact
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "catch");
    EXPECT_TRUE(obj.Get());
    // Counted from the contact, 1 + 2 + 20 = 23 frames are about 0.38 s, inside the 0.5 s clip.
    // The 15 further frames make 38, about 0.63 s, which is past its end.
    Frames(20);  // about a third of a second: still catching
    EXPECT_TRUE(obj.Get());
    EXPECT_EQ(world.log.Count("--- 动画拾取调试 END ---"), 0);
    Frames(15);
    EXPECT_FALSE(obj.Get());
    EXPECT_EQ(world.log.Count("--- 动画拾取调试 END ---"), 1);
    // The routine does not clear "catch": the player's ResetCatch does.
    EXPECT_TRUE(animator->GetBool("catch"));
}

TEST_F(PickupTest, WithoutAnAnimatorThePickupVanishesAtOnceSilently) {
    MakePlayer(false);
    ItemPickUp* strip = MakePickup(3, {0, 0, 0});
    eng::Ref<eng::SceneObject> obj(&strip->object());
    Frames(2);
    PlayerTo(0);
    Frames(1);
    EXPECT_EQ(inventory->ItemCount(3), 1);
    EXPECT_FALSE(obj.Get());  // destroyed at the end of the contact's frame
    EXPECT_FALSE(world.log.Contains("catch 的音效"));
    EXPECT_FALSE(world.log.Contains("动画拾取调试"));
}

// Here "catch" can be set but the animator stays in idle. The pickup survives the contact frame,
// finds on the next one that the player is not catching, and goes, so it cannot wait forever for a
// state that never comes.
TEST_F(PickupTest, APlayerNotYetCatchingOneFrameLaterLetsThePickupGoThen) {
    MakePlayer(true, 0.5f, /*enterCatch=*/false);
    ItemPickUp* strip = MakePickup(3, {0, 0, 0});
    eng::Ref<eng::SceneObject> obj(&strip->object());
    Frames(2);
    PlayerTo(0);
    Frames(1);
    EXPECT_TRUE(obj.Get());
    Frames(1);
    EXPECT_FALSE(obj.Get());
    EXPECT_EQ(world.log.Count("--- 动画拾取调试 END ---"), 1);
}

TEST_F(PickupTest, OnlyThePlayerCollects) {
    MakePlayer(false);
    // Only the tag differs from a collecting player; body, colliders and path are the same, so the
    // tag alone decides.
    player->tag = "Untagged";
    ItemPickUp* strip = MakePickup(3, {0, 0, 0});
    Frames(2);
    PlayerTo(0);
    Frames(3);
    EXPECT_EQ(inventory->ItemCount(3), 0);
    EXPECT_FALSE(strip->pickedUp());
}

// Walks over three separate pickups in turn. The two with id 3 add up to a count of 2, and the one
// with id 4 is counted on its own.
TEST_F(PickupTest, EachPickupGivesItsOwnItemAndCountsAddUp) {
    MakePlayer(false);
    MakePickup(3, {0, 0, 0});
    MakePickup(3, {2, 0, 0});
    MakePickup(4, {4, 0, 0});
    Frames(2);
    for (float x : {0.0f, 2.0f, 4.0f}) {
        PlayerTo(x);
        Frames(2);
    }
    EXPECT_EQ(inventory->ItemCount(3), 2);
    EXPECT_EQ(inventory->ItemCount(4), 1);
}

TEST_F(PickupTest, AnUndefinedItemIsReportedAndStillTaken) {
    MakePlayer(false);
    ItemPickUp* odd = MakePickup(42, {0, 0, 0});
    eng::Ref<eng::SceneObject> obj(&odd->object());
    Frames(2);
    // The report comes before any contact, from the pickup's own lookup. Touching it afterwards
    // still asks the inventory to add item 42 and removes the object, so a missing definition does
    // not leave a pickup stuck in the scene.
    EXPECT_TRUE(world.log.Contains("item 42 is not defined in the scene's inventory"));
    PlayerTo(0);
    Frames(1);
    EXPECT_FALSE(obj.Get());
    EXPECT_EQ(world.log.Count("add item 42"), 1);
}

}  // namespace
}  // namespace game
