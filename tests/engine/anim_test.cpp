// Animation controllers: states follow their parameters, clips show their frames
// on the sprite, clip events call the object's operations once per pass of the
// clip, a stopped clock holds everything, and faulty controller data (or an
// event naming an operation nobody has) stops the scene from loading.
#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/common/ProcessTempDir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/World.h"
#include "engine/ui/SpriteRenderer.h"

namespace {

using eng::Animator;
using eng::AnimController;
using eng::SceneObject;

// The operations walker.json's clip events call.
class Walker : public eng::Behaviour {
  public:
    int steps = 0, jumps = 0, landings = 0, staggered = 0;
    void Step() { ++steps; }
    void Jump() {
        ++jumps;
        object().Get<Animator>()->SetBool("prejump", false);
    }
    void Landed() { ++landings; }
    void Stagger(int n) { staggered += n; }
    static void DescribeFields(eng::Fields<Walker>& f) {
        f.Op("Step", &Walker::Step);
        f.Op("Jump", &Walker::Jump);
        f.Op("Landed", &Walker::Landed);
        f.Op("Stagger", &Walker::Stagger);
    }
};

class AnimTest : public ::testing::Test {
  protected:
    AnimTest() : world(Options()) {
        world.log.SetEcho(false);
        eng::RegisterAnimBehaviours(world.registry);
        world.registry.Register<Walker>("Walker");
        anim = &world.Add<eng::AnimSystem>();
    }
    static eng::WorldOptions Options() {
        eng::WorldOptions o;
        o.dataDir = jxtest::ProcessTempDir("anim_test");
        o.headless = true;
        o.assetDirs = {JX_TEST_DATA};
        return o;
    }
    std::shared_ptr<const AnimController> WalkerController() {
        std::vector<std::string> errors;
        auto c = AnimController::Load("anim/walker.json", world, errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        return c;
    }
    // A hero with a sprite, the walker operations and an Animator running walker.json.
    // Behaviours go in as the registry makes them, so FindOp knows their type names.
    SceneObject* Hero() {
        SceneObject* o = world.CreateObject("Hero");
        sprite = o->Add<eng::SpriteRenderer>();
        walker = static_cast<Walker*>(o->AddBehaviour(world.registry.Create("Walker")));
        auto a = world.registry.Create("Animator");
        static_cast<Animator*>(a.get())->SetController(WalkerController());
        animator = static_cast<Animator*>(o->AddBehaviour(std::move(a)));
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
    }

    eng::World world;
    eng::AnimSystem* anim = nullptr;  // owned by the World
    eng::SpriteRenderer* sprite = nullptr;
    Walker* walker = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimTest, StatesFollowTheirParametersAndShowTheirFrames) {
    Hero();
    EXPECT_EQ(animator->CurrentStateName(), "idle");
    EXPECT_EQ(sprite->picture.file, "art/frame0.svg");  // shown at creation, before any frame

    animator->SetBool("running", true);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("run"));
    Frames(12);  // 0.2 s into the run at 6 frames a second: its second frame
    EXPECT_EQ(sprite->picture.file, "art/frame1.svg");
    Frames(12);
    EXPECT_EQ(sprite->picture.file, "art/frame2.svg");
    Frames(8);  // past 0.5 s the loop starts over
    EXPECT_EQ(sprite->picture.file, "art/frame0.svg");

    // "*" transitions are tried first: dizzy wins over running.
    animator->SetBool("dizzy", true);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("dizzy"));
    Frames(3);
    EXPECT_TRUE(animator->IsInState("dizzy"));  // no re-entry of the state it is in
    animator->SetBool("dizzy", false);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("idle"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("run"));  // still running

    animator->SetBool("running", false);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("idle"));
    EXPECT_FALSE(animator->GetBool("running"));
}

TEST_F(AnimTest, ALoopingClipsEventFiresOncePerPass) {
    // The run clip is 0.5 s long with a footstep at 0.25 s.
    struct Case {
        int frames;
        int steps;
    } cases[] = {{14, 0}, {16, 1}, {44, 1}, {46, 2}, {60, 2}, {90, 3}};
    for (const auto& c : cases) {
        SceneObject* hero = Hero();
        animator->SetBool("running", true);
        animator->Play("run");
        Frames(c.frames);
        EXPECT_EQ(walker->steps, c.steps) << c.frames << " frames";
        world.Destroy(hero);
        Frames(1);
    }
}

TEST_F(AnimTest, ALongFrameFiresEachPassItCrosses) {
    Hero();
    animator->SetBool("running", true);
    animator->Play("run");
    animator->Advance(1.0f);  // two passes in one step
    EXPECT_EQ(walker->steps, 2);
    animator->Advance(0.2f);  // 1.2 s: the third footstep is at 1.25 s
    EXPECT_EQ(walker->steps, 2);
    animator->Advance(0.1f);
    EXPECT_EQ(walker->steps, 3);
}

TEST_F(AnimTest, AOneShotClipCallsItsEventsOnceThenLeavesAtItsEnd) {
    Hero();
    animator->SetBool("prejump", true);
    Frames(1);
    ASSERT_TRUE(animator->IsInState("prejump"));
    EXPECT_EQ(sprite->picture.file, "art/frame1.svg");
    Frames(8);  // 0.133 s: Jump (at 0.1 s) has been called and cleared the parameter
    EXPECT_EQ(walker->jumps, 1);
    EXPECT_FALSE(animator->GetBool("prejump"));
    EXPECT_TRUE(sprite->picture.hasRect);  // the second frame is a cut-out
    Frames(6);                             // past 0.2 s: the end-of-clip event, then the exit-time transition
    EXPECT_EQ(walker->landings, 1);
    EXPECT_TRUE(animator->IsInState("air"));
    Frames(120);
    EXPECT_EQ(walker->jumps, 1);
    EXPECT_EQ(walker->landings, 1);
}

TEST_F(AnimTest, AnEventAtTheStartFiresOnEntryWithItsArgument) {
    Hero();
    animator->SetBool("dizzy", true);
    Frames(1);  // enters dizzy
    EXPECT_EQ(walker->staggered, 0);
    Frames(1);
    EXPECT_EQ(walker->staggered, 2);
    Frames(59);  // the clip is 1 s long: the second pass begins
    EXPECT_EQ(walker->staggered, 2);
    Frames(1);
    EXPECT_EQ(walker->staggered, 4);
}

TEST_F(AnimTest, AStoppedClockHoldsTheAnimation) {
    Hero();
    animator->SetBool("running", true);
    world.time.SetTimeScale(0);
    Frames(60);
    EXPECT_TRUE(animator->IsInState("idle"));
    world.time.SetTimeScale(1);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("run"));
}

TEST_F(AnimTest, ParametersSetByABehaviourCreatedFirstAreKept) {
    // The player's controller may set parameters in its own creation, before the Animator's.
    struct Early : eng::Behaviour {
        void OnCreate() override { object().Get<Animator>()->SetBool("running", true); }
    };
    SceneObject* o = world.CreateObject("Hero");
    o->SetActive(false);  // behaviours added now are created, in order, when it shows
    o->AddBehaviour(world.registry.Create("Walker"));
    o->Add<Early>();
    auto a = std::make_unique<Animator>();
    a->SetController(WalkerController());
    Animator* made = static_cast<Animator*>(o->AddBehaviour(std::move(a)));
    o->SetActive(true);
    EXPECT_TRUE(made->GetBool("running"));
    Frames(1);
    EXPECT_TRUE(made->IsInState("run"));
}

TEST_F(AnimTest, UnknownParametersWarnOnceAndChangeNothing) {
    Hero();
    animator->SetBool("flying", true);
    animator->SetBool("flying", false);
    EXPECT_FALSE(animator->GetBool("flying"));
    EXPECT_EQ(world.log.Count("no parameter flying"), 1);
}

TEST_F(AnimTest, SceneDataNamesAControllerAndEveryEventMustHaveATarget) {
    auto scene = [](const char* behaviours) {
        return nlohmann::json::parse(std::string(R"({"objects": [{"name": "Hero", "behaviours": [)") +
                                     behaviours + "]}]}");
    };
    std::vector<std::unique_ptr<SceneObject>> out;
    std::vector<std::string> errors;
    EXPECT_TRUE(world.BuildScene(
        "hero", scene(R"({"type": "Animator", "controller": "anim/walker.json"}, {"type": "Walker"})"), out,
        errors))
        << (errors.empty() ? "" : errors.front());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->Get<Animator>()->controller.def->states.size(), 5u);

    struct Case {
        const char* behaviours;
        const char* error;
    } cases[] = {
        {R"({"type": "Animator", "controller": "anim/walker.json"})",
         "scenes/hero.json: /Hero: Animator.controller: anim/walker.json: state run: the event at 0.250000 s "
         "calls "
         "Step, which no behaviour on /Hero has"},
        {R"({"type": "Animator", "controller": "anim/nope.json"})",
         "scenes/hero.json: /Hero: Animator.controller: animation controller not found: anim/nope.json"},
        {R"({"type": "Animator", "controller": 3})",
         "/Hero: Animator.controller: expected a controller file"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(world.BuildScene("hero", scene(c.behaviours), out, errors)) << c.behaviours;
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

TEST_F(AnimTest, FaultyControllersAreReportedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"([])", "t.json: a controller must be a JSON object"},
        {R"({"states": []})", "t.json: states: expected a list of at least one state"},
        {R"({"states": [{"name": "a", "clip": {"length": 1}}], "transitions": [{"from": "a", "to": "b"}]})",
         "t.json: transitions[0].to: no state named b"},
        {R"({"states": [{"name": "a", "clip": {"length": 1}}], "transitions": [{"from": "a", "to": "a", "when": {"x": true}}]})",
         "t.json: transitions[0].when.x: no parameter named x"},
        {R"({"states": [{"name": "a", "clip": {"frames": ["art/none.svg"]}}]})",
         "t.json: states[0] (a).clip.frames: [0]: picture not found: art/none.svg"},
        {R"({"states": [{"name": "a", "clip": {}}]})",
         "t.json: states[0] (a).clip: a clip needs frames or a length"},
        {R"({"states": [{"name": "a", "clip": {"length": 1, "events": [{"time": 2, "call": "X"}]}}]})",
         "t.json: states[0] (a).clip.events[0].time: the clip is only"},
        {R"({"states": [{"name": "a", "clip": {"length": 1, "events": [{"time": 0}]}}]})",
         "t.json: states[0] (a).clip.events[0].call: expected the name of an operation"},
        {R"({"states": [{"name": "a", "clip": {"length": 1, "fps": 0}}]})", "t.json: states[0] (a).clip.fps"},
        {R"({"states": [{"name": "a", "clip": {"length": 1}}, {"name": "a", "clip": {"length": 1}}]})",
         "two states are named a"},
        {R"({"states": [{"name": "a", "clip": {"length": 1}}], "initial": "b"})", "t.json: initial"},
        {R"({"states": [{"name": "a", "clip": {"length": 1}}], "speed": 2})",
         "t.json: unknown key \"speed\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        auto def = AnimController::Parse(nlohmann::json::parse(c.json), "t.json", world, errors);
        EXPECT_EQ(def, nullptr) << c.json;
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

TEST_F(AnimTest, AControllerGivenByCodeWithAMissingOperationLogsAnError) {
    SceneObject* o = world.CreateObject("Bare");
    auto a = std::make_unique<Animator>();
    a->SetController(WalkerController());
    o->AddBehaviour(std::move(a));
    EXPECT_TRUE(world.log.Contains("a clip event calls Step, which no behaviour on the object has"));
    o->Get<Animator>()->SetBool("running", true);
    o->Get<Animator>()->Play("run");
    Frames(60);  // the event finds nobody on each pass: one more error, then quiet
    EXPECT_EQ(world.log.Count("calls Step"), 2);
}

}  // namespace
