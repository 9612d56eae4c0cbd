// The wetland's hazards in a physics World of their own, frame by frame: the
// mist's drift (its speed, its own axes, standing still under a paused clock),
// what happens when it reaches the player (panel, "failed", −5, the player held
// where it is, the mist stopped) and what does not (anything else entering),
// and the poison grass (−1 and "dizzy" per entry, nothing for staying in).
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimController.h"
#include "engine/anim/Animator.h"
#include "engine/physics/PhysicsBehaviours.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/field/PlayerMove.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/PanelAnim.h"
#include "game/wetland/MistInPoision.h"
#include "game/wetland/MistMove.h"
#include "game/wetland/PoisionGrass.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60;

class WetlandWorld : public ::testing::Test {
  protected:
    WetlandWorld() : dir(jxtest::FreshDataDir("wetland_test")), world(Options(dir)) {
        world.log.SetEcho(false);
        world.Add<eng::Physics>(std::make_unique<eng::PhysicsSystem>(world));
        world.Add<eng::AnimSystem>();
    }
    ~WetlandWorld() override { std::filesystem::remove_all(dir); }

    static eng::WorldOptions Options(const std::filesystem::path& d) {
        eng::WorldOptions o;
        o.dataDir = d;
        o.headless = true;
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    eng::SceneObject* At(const std::string& name, eng::Vec3 p, eng::SceneObject* parent = nullptr) {
        eng::SceneObject* o = world.CreateObject(name, parent);
        o->localPosition = p;
        return o;
    }
    eng::SceneObject* Ui(const std::string& name, eng::SceneObject* parent) {
        eng::SceneObject* o = world.CreateObject(name, parent);
        o->rect = eng::RectPlacement{};
        return o;
    }
    eng::SceneObject* Panel(const std::string& name) {
        eng::SceneObject* o = Ui(name, nullptr);
        o->SetActive(false);
        o->Add<PanelAnim>();
        return o;
    }

    // The scene's preparation meter with its bar, label and tips on stand-ins.
    void MakeMeter() {
        eng::SceneObject* root = Ui("ChouBei", nullptr);
        root->SetActive(false);
        eng::SceneObject* bar = Ui("Bar", root);
        eng::SceneObject* fill = Ui("Fill", bar);
        auto* slider = bar->Add<eng::Slider>();
        slider->fillRect.Set(fill);
        meter = root->Add<ChouBeiSyatem>();
        meter->chouBeiValueSlider.Set(slider);
        meter->sliderFill.Set(fill->Add<eng::Image>());
        meter->chouBeiValueText.Set(Ui("Value", root)->Add<eng::Text>());
        reduceTip = Panel("ReduceTip");
        meter->chouBeiAddTip.Set(Panel("AddTip"));
        meter->chouBeiReduceTip.Set(reduceTip);
        meter->failedPanel.Set(Panel("FailedPanel"));
        root->SetActive(true);
    }

    // A player as the rig builds it: body, one box, an animator with "dizzy",
    // the controller. `gravity` 0 keeps it where a test puts it.
    void MakePlayer(eng::Vec3 at, float gravity = 0) {
        player = At("Player", at);
        player->tag = "Player";
        player->SetActive(false);
        body = player->Add<eng::Rigidbody2D>();
        body->gravityScale = gravity;
        body->freezeRotation = true;
        player->Add<eng::BoxCollider2D>()->size = {0.7f, 1.9f};
        auto def = std::make_shared<eng::AnimController>();
        def->parameters = {{"dizzy", false}, {"running", false}};
        eng::AnimState idle{"idle", {}};
        idle.clip.length = 1;
        def->states = {idle};
        animator = player->Add<eng::Animator>();
        animator->SetController(def);
        move = player->Add<PlayerMove>();
        player->SetActive(true);
    }

    // The mist with its drift and, on a child, its trigger area and the poisoning panel.
    void MakeMist(eng::Vec3 at, float width = 4) {
        mist = At("Mist", at);
        mist->SetActive(false);
        drift = mist->Add<MistMove>();
        eng::SceneObject* area = At("Area", {0, 0, 0}, mist);
        auto* rb = area->Add<eng::Rigidbody2D>();
        rb->bodyType = eng::BodyType::Kinematic;
        auto* box = area->Add<eng::BoxCollider2D>();
        box->size = {width, 6};
        box->isTrigger = true;
        poisoningPanel = Panel("PoisoningPanel");
        poison = area->Add<MistInPoision>();
        poison->poisioningPanel.Set(poisoningPanel);
        poison->mistMove.Set(drift);
        mist->SetActive(true);
    }

    PoisionGrass* MakeGrass(float x) {
        eng::SceneObject* patch = At("Grass", {x, 0, 0});
        patch->SetActive(false);
        auto* box = patch->Add<eng::BoxCollider2D>();
        box->size = {1.5f, 1};
        box->isTrigger = true;
        auto* grass = patch->Add<PoisionGrass>();
        patch->SetActive(true);
        return grass;
    }

    float Stored() { return world.prefs().GetFloat(kChouBeiValueKey, -1); }

    std::filesystem::path dir;
    eng::World world;
    ChouBeiSyatem* meter = nullptr;
    eng::SceneObject* reduceTip = nullptr;
    eng::SceneObject* player = nullptr;
    eng::Rigidbody2D* body = nullptr;
    eng::Animator* animator = nullptr;
    PlayerMove* move = nullptr;
    eng::SceneObject* mist = nullptr;
    MistMove* drift = nullptr;
    MistInPoision* poison = nullptr;
    eng::SceneObject* poisoningPanel = nullptr;
};

// --- The drift ----------------------------------------------------------------

TEST_F(WetlandWorld, TheMistCreepsHalfAUnitASecondAlongItsOwnAxes) {
    struct Case {
        const char* what;
        float rotation;  // degrees, counter-clockwise
        eng::Vec2 scale;
        float speed;  // < 0: left at the default
        eng::Vec2 after1s;
    };
    const Case cases[] = {
        {"unrotated, the default speed", 0, {1, 1}, -1, {0.5f, 0}},
        {"turned a quarter: it creeps up", 90, {1, 1}, -1, {0, 0.5f}},
        {"turned half: it creeps left", 180, {1, 1}, -1, {-0.5f, 0}},
        {"scaled up: the step is not stretched", 0, {3, 2}, -1, {0.5f, 0}},
        {"a speed from scene data", 0, {1, 1}, 2, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::SceneObject* o = At("Mist", {-10, 1, 3});
        o->localRotation = c.rotation;
        o->localScale = c.scale;
        auto* m = o->Add<MistMove>();
        if (c.speed >= 0) m->moveSpeed = c.speed;
        EXPECT_EQ(m->moveDir().x, 1);
        EXPECT_EQ(m->moveDir().y, 0);
        Frames(60);
        EXPECT_NEAR(o->WorldPosition().x, -10 + c.after1s.x, 1e-3);
        EXPECT_NEAR(o->WorldPosition().y, 1 + c.after1s.y, 1e-3);
        EXPECT_EQ(o->WorldPosition().z, 3);  // no depth change
        world.Destroy(o);
        Frames(1);
    }
}

TEST_F(WetlandWorld, UnderAPausedClockTheMistDoesNotAdvance) {
    eng::SceneObject* o = At("Mist", {0, 0, 0});
    o->Add<MistMove>();
    world.time.SetTimeScale(0);  // the loading cover
    Frames(120);
    EXPECT_EQ(o->WorldPosition().x, 0);
    world.time.SetTimeScale(1);  // a tap lifted it
    Frames(60);
    EXPECT_NEAR(o->WorldPosition().x, 0.5f, 1e-3);
}

// --- The mist catching the player --------------------------------------------

TEST_F(WetlandWorld, TheMistReachingThePlayerPoisonsAndFreezesBothWhereTheyAre) {
    MakeMeter();
    // Gravity on and no ground: only the lock keeps the player from falling.
    MakePlayer({0, 0, 0}, 1);
    // The area's right edge (x -0.65) 0.3 short of the player's left side: reached about 0.6 s in.
    MakeMist({-2.65f, 0, 0});
    Frames(2);
    EXPECT_EQ(poison->panelAnim(), poisoningPanel->Get<PanelAnim>());
    body->SetVelocity({0, 0});

    int frames = 0;
    while (!poisoningPanel->activeSelf() && frames < 120) {
        player->localPosition = {0, 0, 0};  // standing still where the mist comes
        body->SetVelocity({0, 0});
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(poisoningPanel->activeSelf()) << "the mist never reached the player";
    EXPECT_NEAR(frames * kFrame, 0.6f, 0.1f);
    // The panel slides in, "failed" is asked for, the value drops by 5 and is stored.
    EXPECT_TRUE(poisoningPanel->Get<PanelAnim>()->isInAnimating);
    EXPECT_EQ(world.log.Count("未找到名为 failed 的音效"), 1);
    EXPECT_EQ(meter->ChouBeiValue, 45);
    EXPECT_EQ(Stored(), 45);
    EXPECT_TRUE(reduceTip->activeSelf());
    // The controller is off and the body locked every way; the mist is stopped.
    EXPECT_FALSE(move->enabled());
    EXPECT_TRUE(body->freezeX);
    EXPECT_TRUE(body->freezeY);
    EXPECT_TRUE(body->freezeRotation);
    EXPECT_FALSE(drift->enabled());

    const eng::Vec3 playerAt = player->WorldPosition(), mistAt = mist->WorldPosition();
    Frames(120);
    EXPECT_NEAR(player->WorldPosition().x, playerAt.x, 1e-4);
    EXPECT_NEAR(player->WorldPosition().y, playerAt.y, 1e-4);  // it cannot fall
    EXPECT_EQ(mist->WorldPosition().x, mistAt.x);
    // Nothing moves, so nothing enters again: still one loss of 5.
    EXPECT_EQ(meter->ChouBeiValue, 45);
    EXPECT_EQ(world.log.Count("未找到名为 failed 的音效"), 1);
}

TEST_F(WetlandWorld, ANonPlayerInTheMistChangesNothing) {
    MakeMeter();
    MakePlayer({0, 0, 0});
    player->tag = "Untagged";
    MakeMist({0, 0, 0});
    Frames(30);
    EXPECT_FALSE(poisoningPanel->activeSelf());
    EXPECT_EQ(meter->ChouBeiValue, 50);
    EXPECT_TRUE(move->enabled());
    EXPECT_FALSE(body->freezeX);
    EXPECT_TRUE(drift->enabled());
    EXPECT_GT(mist->WorldPosition().x, 0.2f);  // still creeping
}

TEST_F(WetlandWorld, WithoutAMeterTheCatchIsReportedAndTheRestStillHappens) {
    MakePlayer({0, 0, 0});
    MakeMist({0, 0, 0});
    Frames(3);
    EXPECT_TRUE(poisoningPanel->activeSelf());
    EXPECT_TRUE(world.log.Contains("no preparation meter in this scene"));
    EXPECT_FALSE(move->enabled());
    EXPECT_FALSE(drift->enabled());
}

// --- Poison grass -------------------------------------------------------------

TEST_F(WetlandWorld, EachEntryIntoPoisonGrassCostsOneAndMakesThePlayerDizzy) {
    MakeMeter();
    MakePlayer({-4, 0, 0});
    PoisionGrass* first = MakeGrass(0);
    MakeGrass(3);
    Frames(2);
    EXPECT_EQ(first->playerAnimator(), nullptr);

    struct Step {
        const char* what;
        float x;
        float value;
        bool dizzy;
    };
    const Step walk[] = {
        {"into the first patch", 0, 49, true},
        {"staying in it", 0.3f, 49, true},
        {"out between the patches, the dizziness over", 1.5f, 49, false},
        {"into the second patch", 3, 48, true},
        {"out past it", 5, 48, true},
        {"back into the second", 3, 47, true},
    };
    for (const Step& s : walk) {
        SCOPED_TRACE(s.what);
        player->localPosition = {s.x, 0, 0};
        Frames(3);
        if (std::string(s.what).find("dizziness over") != std::string::npos) move->EndInteract();
        EXPECT_EQ(meter->ChouBeiValue, s.value);
        EXPECT_EQ(Stored(), s.value);
        EXPECT_EQ(animator->GetBool("dizzy"), s.dizzy);
    }
    EXPECT_EQ(first->playerAnimator(), animator);
}

TEST_F(WetlandWorld, GrassIgnoresOthersAndTakesItsPointEvenFromAPlayerWithoutAnimator) {
    MakeMeter();
    eng::SceneObject* duck = At("Duck", {-4, 0, 0});
    duck->Add<eng::Rigidbody2D>()->gravityScale = 0;
    duck->Add<eng::BoxCollider2D>();
    MakeGrass(0);
    Frames(2);
    duck->localPosition = {0, 0, 0};
    Frames(3);
    EXPECT_EQ(meter->ChouBeiValue, 50);

    duck->localPosition = {-4, 0, 0};
    duck->tag = "Player";
    Frames(3);
    duck->localPosition = {0, 0, 0};
    Frames(3);
    EXPECT_EQ(meter->ChouBeiValue, 49);
    EXPECT_TRUE(world.log.Contains("has no Animator; it cannot turn dizzy"));
}

}  // namespace
}  // namespace game
