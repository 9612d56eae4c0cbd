// The player controller and its input: how the keyboard and the on-screen
// buttons merge, when a jump request is kept or dropped, what the interaction
// lock stops, a whole jump through the real animation data, the bag key, and
// the input holder that outlives its scene.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"
#include "tests/game/game_fixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsBehaviours.h"
#include "engine/scene/World.h"
#include "engine/ui/SpriteRenderer.h"
#include "game/field/CustomInputManager.h"
#include "game/field/MovementButton.h"
#include "game/field/PlayerMove.h"
#include "game/system/PanelAnim.h"

namespace game {
namespace {

std::filesystem::path FreshDataDir() {
    return jxtest::FreshDataDir("player_test");
}

eng::WorldOptions Options(const std::filesystem::path& dataDir) {
    // The scene is test data; the controller file and the art are the game's own.
    return gametest::GameWorldOptions(dataDir, {JX_TEST_DATA});
}

// tests/data/scenes/player_field.json in a game world (physics, animation and
// the interface running), settled with the player standing on the ground.
class PlayerTest : public ::testing::Test {
  protected:
    PlayerTest() : dataDir_(FreshDataDir()), world(Options(dataDir_)) { gametest::BuildGameWorld(world); }
    ~PlayerTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    void SetUp() override {
        // The holder's values are static and outlive every World.
        CustomInputManager::jumpPressed = false;
        CustomInputManager::SetHorizontalAxis(0);
        ASSERT_TRUE(world.LoadScene("player_field")) << LogText();
        player = world.Find("/Player");
        ASSERT_NE(player, nullptr);
        move = player->Get<PlayerMove>();
        body = player->Get<eng::Rigidbody2D>();
        animator = player->Get<eng::Animator>();
        ASSERT_TRUE(move && body && animator);
        Frames(30);
        ASSERT_TRUE(move->isGround) << "the player should stand on the ground; y = " << Y();
        ASSERT_EQ(animator->CurrentStateName(), "idle");
    }

    std::string LogText() const {
        std::string s;
        for (const auto& e : world.log.Entries()) s += e.text + "\n";
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
    }
    // Runs frames until `done` holds, at most `limit`; false if it never did.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    float X() const { return player->WorldPosition().x; }
    float Y() const { return player->WorldPosition().y; }
    MovementButton* Button(const char* path) {
        eng::SceneObject* o = world.Find(path);
        return o ? o->Get<MovementButton>() : nullptr;
    }
    eng::Vec2 ButtonCentre(const char* path) { return world.Find(path)->CanvasRect().Center(); }
    bool Param(const char* name) const { return animator->GetBool(name); }
    // Moves the player up into the air (the physics system takes the new place).
    void LiftBy(float dy) {
        eng::Vec3 p = player->localPosition;
        player->localPosition = {p.x, p.y + dy, p.z};
    }

    std::filesystem::path dataDir_;
    eng::World world;
    eng::SceneObject* player = nullptr;
    PlayerMove* move = nullptr;
    eng::Rigidbody2D* body = nullptr;
    eng::Animator* animator = nullptr;
};

TEST_F(PlayerTest, TakesTheSlotsAndTheSceneDefaults) {
    EXPECT_EQ(PlayerMove::instance.Get(), move);
    EXPECT_EQ(CustomInputManager::Instance.Get(), world.Find("/Input")->Get<CustomInputManager>());
    EXPECT_FLOAT_EQ(move->moveSpeed, 5.0f);
    EXPECT_FLOAT_EQ(move->jumpForce, 10.0f);
    EXPECT_TRUE(move->facingRight());
    EXPECT_TRUE(Param("land"));
    EXPECT_FALSE(Param("running"));
}

// Keyboard keys and on-screen buttons held together: the button wins; the
// speed is set outright, so it is full from the first physics step.
struct SteerCase {
    const char* name;
    eng::Key key;        // Key::None: no key held
    const char* button;  // nullptr: no button held
    float speed;         // expected horizontal speed
    bool facingRight;
};

class Steering : public PlayerTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, SpeedRunningAndFacing) {
    const SteerCase& c = GetParam();
    if (c.key != eng::Key::None) world.input.KeyDown(c.key);
    if (c.button) world.input.PointerDown(ButtonCentre(c.button));
    float x0 = X();
    Frames(30);  // half a second
    EXPECT_NEAR(body->velocity().x, c.speed, 1e-4f);
    EXPECT_NEAR(X() - x0, c.speed * 0.5f, 0.15f);
    EXPECT_EQ(Param("running"), c.speed != 0);
    EXPECT_EQ(move->facingRight(), c.facingRight);
    EXPECT_EQ(animator->CurrentStateName(), c.speed != 0 ? "run" : "idle");
    EXPECT_TRUE(move->isGround);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerMove, Steering,
    ::testing::Values(SteerCase{"KeyboardRight", eng::Key::Right, nullptr, 5.0f, true},
                      SteerCase{"KeyboardLeftWithA", eng::Key::A, nullptr, -5.0f, false},
                      SteerCase{"LeftButton", eng::Key::None, "/Left", -5.0f, false},
                      SteerCase{"LeftButtonBeatsRightKey", eng::Key::Right, "/Left", -5.0f, false},
                      SteerCase{"RightButtonBeatsLeftKey", eng::Key::Left, "/Right", 5.0f, true},
                      SteerCase{"JumpButtonLeavesTheKeyboardInCharge", eng::Key::Left, "/JumpBtn", -5.0f,
                                false}),
    [](const ::testing::TestParamInfo<SteerCase>& i) { return std::string(i.param.name); });

TEST_F(PlayerTest, ReleasingEitherButtonHandsBackToTheKeyboard) {
    // Two fingers: both buttons held (the last pressed sets the value), the
    // keyboard says right. Releasing one clears the on-screen value outright.
    world.input.KeyDown(eng::Key::Right);
    Button("/Right")->HandlePointerDown({});
    Button("/Left")->HandlePointerDown({});
    Frames(5);
    EXPECT_NEAR(body->velocity().x, -5.0f, 1e-4f);
    Button("/Right")->HandlePointerUp({});
    EXPECT_EQ(CustomInputManager::horizontalAxis(), 0.0f);
    Frames(5);
    EXPECT_NEAR(body->velocity().x, 5.0f, 1e-4f);
    EXPECT_TRUE(move->facingRight());
}

TEST_F(PlayerTest, ReleasingTheButtonStopsAtOnce) {
    world.input.PointerDown(ButtonCentre("/Right"));
    Frames(20);
    world.input.PointerUp(ButtonCentre("/Right"));
    Frames(3);
    EXPECT_EQ(body->velocity().x, 0.0f);
    EXPECT_FALSE(Param("running"));
}

TEST_F(PlayerTest, TurningMirrorsWhatHangsOffTheSideAndTheSprite) {
    eng::SceneObject* hand = world.Find("/Player/Hand");
    eng::SceneObject* tool = world.Find("/Player/Hand/Tool");
    auto toolOffset = [&] { return tool->WorldPosition().xy() - player->WorldPosition().xy(); };
    const eng::Vec2 before = toolOffset();
    eng::SceneObject* feet = world.Find("/Player/GroundCheck");
    auto* sprite = player->Get<eng::SpriteRenderer>();
    world.input.KeyDown(eng::Key::Left);
    Frames(2);
    EXPECT_FALSE(move->facingRight());
    EXPECT_TRUE(sprite->flipX);
    EXPECT_FLOAT_EQ(hand->localPosition.x, -0.3f);
    EXPECT_FLOAT_EQ(hand->localRotation, -20.0f);
    // The whole arm turns: what the hand holds ends up mirrored too.
    EXPECT_NEAR(toolOffset().x, -before.x, 1e-4f);
    EXPECT_NEAR(toolOffset().y, before.y, 1e-4f);
    EXPECT_FLOAT_EQ(feet->localPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(feet->localPosition.y, -0.8f);
    // No mirrored scale anywhere: colliders and children keep their own sizes.
    EXPECT_EQ(player->localScale.x, 1.0f);
    // Holding on does not turn again; turning back restores everything.
    Frames(10);
    EXPECT_TRUE(sprite->flipX);
    world.input.KeyUp(eng::Key::Left);
    world.input.KeyDown(eng::Key::Right);
    Frames(2);
    EXPECT_TRUE(move->facingRight());
    EXPECT_FALSE(sprite->flipX);
    EXPECT_FLOAT_EQ(hand->localPosition.x, 0.3f);
    EXPECT_NEAR(toolOffset().x, before.x, 1e-4f);
}

TEST_F(PlayerTest, JumpButtonInTheAirIsDropped) {
    LiftBy(3);
    Frames(2);
    ASSERT_FALSE(move->isGround);
    Button("/JumpBtn")->Jump();
    EXPECT_FALSE(CustomInputManager::jumpPressed);
    ASSERT_TRUE(FramesUntil([&] { return move->isGround; }, 120));
    Frames(10);
    EXPECT_FALSE(Param("prejump"));
    EXPECT_FALSE(CustomInputManager::jumpPressed);
}

TEST_F(PlayerTest, JumpRequestKeptWhileAirborneBecomesPrejumpOnLanding) {
    Button("/JumpBtn")->Jump();  // grounded: stored
    ASSERT_TRUE(CustomInputManager::jumpPressed);
    LiftBy(3);  // leaves the ground before the next frame tick
    Frames(1);
    ASSERT_FALSE(move->isGround);
    EXPECT_TRUE(CustomInputManager::jumpPressed);
    EXPECT_FALSE(Param("prejump"));
    ASSERT_TRUE(FramesUntil([&] { return move->isGround; }, 120));
    EXPECT_FALSE(CustomInputManager::jumpPressed);
    EXPECT_TRUE(Param("prejump"));
}

TEST_F(PlayerTest, WhileInteractingStopsButStillFallsAndKeepsTheRequest) {
    const float groundY = Y();
    world.input.KeyDown(eng::Key::Right);
    Frames(10);
    ASSERT_NEAR(body->velocity().x, 5.0f, 1e-4f);
    Button("/JumpBtn")->Jump();
    LiftBy(4);
    move->StartInteract();
    world.input.KeyUp(eng::Key::Right);
    world.input.KeyDown(eng::Key::Left);
    const bool running = Param("running");
    float y0 = Y();
    Frames(2);
    EXPECT_EQ(body->velocity().x, 0.0f);
    Frames(10);
    EXPECT_LT(body->velocity().y, 0.0f);
    EXPECT_LT(Y(), y0 - 0.1f);
    EXPECT_TRUE(move->facingRight());
    EXPECT_TRUE(CustomInputManager::jumpPressed);
    EXPECT_EQ(Param("running"), running);  // the frame tick changed nothing
    EXPECT_FALSE(Param("falling"));
    // Landed under the lock, then freed: the waiting request turns into prejump.
    ASSERT_TRUE(
        FramesUntil([&] { return std::fabs(body->velocity().y) < 1e-3f && Y() < groundY + 0.05f; }, 120));
    EXPECT_TRUE(CustomInputManager::jumpPressed);
    move->EndInteract();
    Frames(1);
    EXPECT_TRUE(Param("prejump"));
    EXPECT_FALSE(move->facingRight());
}

TEST_F(PlayerTest, EndInteractClearsDizzy) {
    animator->SetBool("dizzy", true);
    move->StartInteract();
    Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "dizzy");
    move->EndInteract();
    EXPECT_FALSE(move->isInteracting);
    Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "idle");
}

TEST_F(PlayerTest, CatchClipResetsCatch) {
    animator->SetBool("catch", true);
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "catch");
    ASSERT_TRUE(FramesUntil([&] { return !Param("catch"); }, 60));
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "idle");
}

// Two fingers, as on a phone: one holds the walk-right button, the other taps
// jump. The jump button feeds no walk, so the player keeps running right
// through the whole jump, at full speed while airborne.
TEST_F(PlayerTest, HoldingWalkWithOneFingerAndTappingJumpWithAnotherGivesARunningJump) {
    const float groundY = Y();
    world.input.PointerDown(1, ButtonCentre("/Right"));
    Frames(20);
    ASSERT_NEAR(body->velocity().x, 5.0f, 1e-4f);
    world.input.PointerDown(2, ButtonCentre("/JumpBtn"));
    Frames(1);
    world.input.PointerUp(2, ButtonCentre("/JumpBtn"));
    Frames(1);
    EXPECT_TRUE(Param("prejump"));
    EXPECT_EQ(CustomInputManager::horizontalAxis(), 1.0f);

    float top = groundY, x0 = X();
    int airborne = 0;
    for (int i = 0; i < 240 && (airborne == 0 || !move->isGround); ++i) {
        Frames(1);
        top = std::max(top, Y());
        if (!move->isGround) {
            ++airborne;
            EXPECT_NEAR(body->velocity().x, 5.0f, 1e-4f) << "airborne frame " << airborne;
        }
    }
    EXPECT_GT(top, groundY + 3.0f);
    EXPECT_GT(airborne, 30);
    // Running all the way: about 5 units for each second in the air.
    EXPECT_GT(X() - x0, 5.0f * float(airborne) / 60.0f - 0.2f);
    EXPECT_TRUE(move->facingRight());
    world.input.PointerUp(1, ButtonCentre("/Right"));
    Frames(2);
    EXPECT_EQ(body->velocity().x, 0.0f);
}

TEST_F(PlayerTest, JumpFromTheButtonThroughTheAnimationAndBack) {
    const float groundY = Y();
    // A tap: press one frame, release the next (the click).
    world.input.PointerDown(ButtonCentre("/JumpBtn"));
    Frames(1);
    world.input.PointerUp(ButtonCentre("/JumpBtn"));
    Frames(1);
    EXPECT_FALSE(CustomInputManager::jumpPressed);  // consumed in the same frame
    EXPECT_TRUE(Param("prejump"));

    std::vector<std::string> states;
    float top = groundY;
    bool sawJumping = false, sawFalling = false;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        if (states.empty() || states.back() != animator->CurrentStateName())
            states.push_back(animator->CurrentStateName());
        top = std::max(top, Y());
        sawJumping = sawJumping || Param("jumping");
        sawFalling = sawFalling || Param("falling");
        if (states.back() == "idle" && states.size() > 1) break;
    }
    // Lift-off at 10 units/s under gravity 9.81 peaks about 5 units up.
    EXPECT_GT(top, groundY + 3.0f);
    EXPECT_TRUE(sawJumping);
    EXPECT_TRUE(sawFalling);
    EXPECT_EQ(states, (std::vector<std::string>{"prejump", "jump", "fall", "land", "idle"}));
    EXPECT_TRUE(move->isGround);
    EXPECT_NEAR(Y(), groundY, 0.05f);
    EXPECT_FALSE(Param("prejump"));
    EXPECT_FALSE(Param("jumping"));
    EXPECT_FALSE(Param("falling"));
}

TEST_F(PlayerTest, SwitchedOffChangesNothing) {
    move->SetEnabled(false);
    LiftBy(3);
    world.input.KeyDown(eng::Key::Left);
    Frames(20);
    EXPECT_EQ(body->velocity().x, 0.0f);
    EXPECT_LT(body->velocity().y, 0.0f);  // gravity still acts
    EXPECT_TRUE(move->facingRight());
    EXPECT_FALSE(Param("falling"));
    EXPECT_TRUE(Param("land"));
    move->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(Param("falling"));
    EXPECT_FALSE(move->facingRight());
}

TEST_F(PlayerTest, TabOpensTheBagAndClosesItOnceShown) {
    eng::SceneObject* bag = world.Find("/Bag");
    auto* slide = bag->Get<PanelAnim>();
    world.input.KeyDown(eng::Key::Tab);
    Frames(1);
    world.input.KeyUp(eng::Key::Tab);
    EXPECT_TRUE(bag->activeSelf());
    EXPECT_TRUE(slide->isInAnimating);
    ASSERT_TRUE(FramesUntil([&] { return !slide->isInAnimating; }, 60));
    world.input.KeyDown(eng::Key::Tab);
    Frames(1);
    world.input.KeyUp(eng::Key::Tab);
    ASSERT_TRUE(FramesUntil([&] { return !bag->activeSelf(); }, 60));
}

TEST_F(PlayerTest, TabDoesNothingWhileInteracting) {
    move->StartInteract();
    world.input.KeyDown(eng::Key::Tab);
    Frames(1);
    EXPECT_FALSE(world.Find("/Bag")->activeSelf());
}

TEST_F(PlayerTest, InputHolderOutlivesItsSceneAndAnotherRemovesItself) {
    CustomInputManager* first = CustomInputManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    eng::SceneObject* firstObj = &first->object();
    EXPECT_TRUE(firstObj->dontDestroyOnLoad());
    CustomInputManager::SetHorizontalAxis(-1);
    ASSERT_TRUE(world.LoadScene("player_field"));
    Frames(1);
    EXPECT_EQ(CustomInputManager::Instance.Get(), first);
    EXPECT_EQ(world.FindAll("/Input").size(), 1u);
    EXPECT_EQ(world.Find("/Input"), firstObj);
    EXPECT_EQ(CustomInputManager::horizontalAxis(), -1.0f);
    // The new scene's player took over the slot.
    EXPECT_EQ(PlayerMove::instance.Get(), world.Find("/Player")->Get<PlayerMove>());
    EXPECT_NE(PlayerMove::instance.Get(), nullptr);
}

TEST(CustomInputManager, GetAxis) {
    eng::Input keys;
    keys.KeyDown(eng::Key::D);
    keys.KeyDown(eng::Key::W);
    keys.BeginFrame();
    struct Case {
        const char* axis;
        float onScreen, want;
    } cases[] = {
        {"Horizontal", 0.0f, 1.0f},    // keyboard
        {"Horizontal", -0.5f, -0.5f},  // the on-screen value as it is
        {"Vertical", -1.0f, 1.0f},     // not merged with the buttons
        {"Jump", 0.0f, 0.0f},          // unknown axis
    };
    for (const Case& c : cases) {
        CustomInputManager::SetHorizontalAxis(c.onScreen);
        EXPECT_EQ(CustomInputManager::GetAxis(c.axis, keys), c.want) << c.axis << " " << c.onScreen;
    }
    CustomInputManager::SetHorizontalAxis(0);
}

}  // namespace
}  // namespace game
