// Timed routines and the clock: when a routine's steps run, each kind of wait,
// every way a routine ends (and the ways it must not), and the fixed physics
// step against scaled time.
#include "tests/engine/core_fixture.h"

#include <stdexcept>

namespace {

using coretest::CoreTest;
using coretest::Events;
using coretest::Record;
using Strings = std::vector<std::string>;

// Routines written as a game would write them; each step notes "tag@frame".
class Worker : public coretest::Probe {
  public:
    bool flag = false;
    eng::RoutineHandle other;

    void Note(const std::string& tag) { Record(tag + "@" + std::to_string(Time().frameCount())); }

    eng::Routine Counting(std::string tag, int frames) {
        for (int i = 0; i < frames; ++i) {
            Note(tag + std::to_string(i));
            co_await eng::NextFrame{};
        }
        Note(tag + "-end");
    }
    eng::Routine Forever(std::string tag) {
        for (;;) {
            Note(tag);
            co_await eng::NextFrame{};
        }
    }
    eng::Routine WaitSeconds(float s) {
        Note("begin");
        co_await eng::Seconds{s};
        Note("after");
    }
    eng::Routine WaitRealtime(float s) {
        Note("begin");
        co_await eng::SecondsRealtime{s};
        Note("after");
    }
    eng::Routine WaitUntil() {
        co_await eng::Until{[this] { return flag; }};
        Note("until");
    }
    eng::Routine WaitWhile() {
        co_await eng::While{[this] { return flag; }};
        Note("while");
    }
    eng::Routine WaitOther() {
        Note("waiting");
        co_await other;
        Note("joined");
    }
    // The three below act in a resumed step, inside a frame, as game code does.
    eng::Routine DestroyOwnObject() {
        co_await eng::NextFrame{};
        Note("destroying");
        world().Destroy(&object());
        co_await eng::NextFrame{};
        Note("resumed");
    }
    eng::Routine HideOwnObject() {
        co_await eng::NextFrame{};
        Note("hiding");
        object().SetActive(false);
        Note("hidden");  // the rest of the step still runs
        co_await eng::NextFrame{};
        Note("resumed");
    }
    eng::Routine StopsItself() {
        co_await eng::NextFrame{};
        Note("stopping");
        StopAllRoutines();
        co_await eng::NextFrame{};
        Note("resumed");
    }
    eng::Routine Throws() {
        Note("throwing");
        co_await eng::NextFrame{};
        throw std::runtime_error("broken step");
    }
    eng::Routine Immediate() {
        Note("only");
        co_return;
    }
};

class RoutineTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        world->registry.Register<Worker>("Worker");
        ASSERT_TRUE(Load("Routines", R"({"objects": [
            {"name": "W", "behaviours": [{"type": "Worker"}], "children": [
                {"name": "Child", "behaviours": [{"type": "Worker"}]}]},
            {"name": "Bystander", "behaviours": [{"type": "Worker"}]}]})"))
            << LogText();
        w = world->Find("/W")->Get<Worker>();
        child = world->Find("/W/Child")->Get<Worker>();
        bystander = world->Find("/Bystander")->Get<Worker>();
        Frames(1);
        Events().clear();
        start = world->time.frameCount();
    }
    // Notes of the routines only (not the probes' own events).
    static Strings Notes() {
        Strings out;
        for (const auto& e : Events())
            if (e.find('@') != std::string::npos) out.push_back(e);
        return out;
    }
    std::string At(const std::string& tag, int64_t framesAfterStart) const {
        return tag + "@" + std::to_string(start + framesAfterStart);
    }

    Worker* w = nullptr;
    Worker* child = nullptr;
    Worker* bystander = nullptr;
    int64_t start = 0;
};

TEST_F(RoutineTest, TheFirstStepRunsInsideStartAndEachNextFrameResumesOnce) {
    auto h = w->StartRoutine(w->Counting("c", 3));
    EXPECT_EQ(Notes(), Strings{At("c0", 0)}) << "the first step runs inside StartRoutine";
    EXPECT_TRUE(h.Running());
    Frames(1);
    EXPECT_EQ(Notes().back(), At("c1", 1));
    Frames(3);
    EXPECT_EQ(Notes(), (Strings{At("c0", 0), At("c1", 1), At("c2", 2), At("c-end", 3)}));
    EXPECT_FALSE(h.Running());

    // A routine that returns in its first step has ended when StartRoutine returns.
    EXPECT_FALSE(w->StartRoutine(w->Immediate()).Running());
}

TEST_F(RoutineTest, SecondsCountScaledGameTime) {
    // 1.5 s at 60 frames per second: exactly 90 frames, not 89 nor 91.
    auto h = w->StartRoutine(w->WaitSeconds(1.5f));
    Frames(89);
    EXPECT_EQ(Notes(), Strings{At("begin", 0)});
    Frames(1);
    EXPECT_EQ(Notes(), (Strings{At("begin", 0), At("after", 90)}));
    EXPECT_FALSE(h.Running());

    // At time scale 0 a seconds wait never ends while the frame ticks go on.
    Events().clear();
    start = world->time.frameCount();
    world->time.SetTimeScale(0);
    w->StartRoutine(w->WaitSeconds(0.5f));
    Frames(300);
    EXPECT_EQ(Notes(), Strings{At("begin", 0)});
    EXPECT_EQ(CountOf("W:tick"), 300);
    EXPECT_EQ(world->time.deltaTime(), 0.0f);
    // Back to normal speed: the 0.5 s still lie ahead in full.
    world->time.SetTimeScale(1);
    Frames(29);
    EXPECT_EQ(Notes().size(), 1u);
    Frames(1);
    EXPECT_EQ(Notes().back(), At("after", 330));
}

TEST_F(RoutineTest, ARealtimeWaitIgnoresTheTimeScale) {
    world->time.SetTimeScale(0);
    w->StartRoutine(w->WaitRealtime(0.5f));
    Frames(29);
    EXPECT_EQ(Notes().size(), 1u);
    Frames(1);
    EXPECT_EQ(Notes().back(), At("after", 30));
}

TEST_F(RoutineTest, AWaitStartedDuringAFrameCountsFromTheNextFrame) {
    // Started from a frame tick (as game code does), not between frames.
    class Starter : public Worker {
      public:
        void OnTick() override {
            if (!started) StartRoutine(WaitSeconds(0.1f));
            started = true;
        }
        bool started = false;
    };
    auto* s = world->Find("/W")->Add<Starter>();
    Frames(1);  // started in this frame (frame start+1)
    Frames(5);
    EXPECT_EQ(Notes(), Strings{At("begin", 1)});
    Frames(1);
    EXPECT_EQ(Notes().back(), At("after", 7));
    (void)s;
}

TEST_F(RoutineTest, UntilAndWhileCheckTheirConditionEachFrame) {
    w->StartRoutine(w->WaitUntil());
    child->flag = true;
    child->StartRoutine(child->WaitWhile());
    Frames(5);
    EXPECT_EQ(Notes(), Strings{});
    w->flag = true;
    child->flag = false;
    Frames(1);
    EXPECT_EQ(Notes(), (Strings{At("until", 6), At("while", 6)}));
}

TEST_F(RoutineTest, ARoutineCanWaitForAnotherToEnd) {
    w->other = bystander->StartRoutine(bystander->Counting("b", 3));
    w->StartRoutine(w->WaitOther());
    Frames(4);
    // It joins in the frame the other ended or the one after, never before.
    EXPECT_EQ(Matching("b-end"), Strings{At("b-end", 3)});
    auto joined = Matching("joined");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(joined[0] == At("joined", 3) || joined[0] == At("joined", 4)) << joined[0];

    // Waiting for a routine that gets stopped ends too.
    Events().clear();
    start = world->time.frameCount();
    w->other = bystander->StartRoutine(bystander->Forever("f"));
    w->StartRoutine(w->WaitOther());
    Frames(2);
    bystander->StopRoutine(w->other);
    Frames(2);
    EXPECT_EQ(Matching("joined").size(), 1u);
}

TEST_F(RoutineTest, StoppingByHandleOrAllEndsOnlyThoseRoutines) {
    auto a = w->StartRoutine(w->Forever("a"));
    auto b = w->StartRoutine(w->Forever("b"));
    auto c = bystander->StartRoutine(bystander->Forever("c"));
    w->StopRoutine(a);
    EXPECT_FALSE(a.Running());
    Frames(2);
    EXPECT_EQ(Matching("a@").size(), 1u);
    EXPECT_EQ(Matching("b@").size(), 3u);

    w->StopAllRoutines();
    EXPECT_FALSE(b.Running());
    Frames(2);
    EXPECT_EQ(Matching("b@").size(), 3u);
    EXPECT_TRUE(c.Running()) << "another behaviour's routine goes on";
    EXPECT_EQ(Matching("c@").size(), 5u);
    w->StopRoutine(a);  // stopping an ended routine again is harmless
    w->StopRoutine(eng::RoutineHandle{});
}

TEST_F(RoutineTest, DestroyingOrHidingTheOwnerEndsItsRoutinesButDisablingDoesNot) {
    auto kept = w->StartRoutine(w->Forever("kept"));
    w->SetEnabled(false);
    Frames(2);
    EXPECT_TRUE(kept.Running()) << "disabling a behaviour leaves its routines running";
    EXPECT_EQ(Matching("kept@").size(), 3u);
    w->SetEnabled(true);

    // Hiding the parent hides the child: both stop, and showing again does not restart them.
    auto inChild = child->StartRoutine(child->Forever("child"));
    world->Find("/W")->SetActive(false);
    EXPECT_FALSE(kept.Running());
    EXPECT_FALSE(inChild.Running());
    Frames(2);
    world->Find("/W")->SetActive(true);
    Frames(2);
    EXPECT_EQ(Matching("kept@").size(), 3u);
    EXPECT_EQ(Matching("child@").size(), 1u);

    // Destroying the owner: the routine runs to the end of that frame, never after.
    auto doomed = bystander->StartRoutine(bystander->Forever("doomed"));
    world->Destroy(&bystander->object());
    Frames(1);
    EXPECT_FALSE(doomed.Running());
    size_t seen = Matching("doomed@").size();
    Frames(3);
    EXPECT_EQ(Matching("doomed@").size(), seen);
}

TEST_F(RoutineTest, ARoutineThatEndsItsOwnOwnerIsNeverResumed) {
    auto destroyer = bystander->StartRoutine(bystander->DestroyOwnObject());
    auto hider = child->StartRoutine(child->HideOwnObject());
    auto stopper = w->StartRoutine(w->StopsItself());
    Frames(1);
    EXPECT_FALSE(hider.Running());
    EXPECT_FALSE(stopper.Running());
    EXPECT_FALSE(destroyer.Running());
    Frames(3);
    EXPECT_EQ(Matching("resumed"), Strings{});
    EXPECT_EQ(Notes(), (Strings{At("destroying", 1), At("hiding", 1), At("hidden", 1), At("stopping", 1)}));
    EXPECT_EQ(world->Find("/Bystander"), nullptr);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectWarnsAndRunsNothing) {
    world->Find("/W/Child")->SetActive(false);
    auto h = child->StartRoutine(child->Counting("never", 2));
    EXPECT_FALSE(h.Running());
    Frames(3);
    EXPECT_EQ(Notes(), Strings{});
    ASSERT_FALSE(world->log.Entries().empty());
    const auto& last = world->log.Entries().back();
    EXPECT_EQ(last.level, eng::LogLevel::Warning);
    EXPECT_NE(last.text.find("/W/Child"), std::string::npos) << last.text;
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithAnError) {
    auto h = w->StartRoutine(w->Throws());
    Frames(1);
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(world->log.Contains("broken step")) << LogText();
    Frames(1);
}

// --- The clock and the physics step ---

struct PhysicsCase {
    const char* name;
    float timeScale;
    float frameSeconds;
    int frames;
    int physicsTicks;
};

class PhysicsStepTest : public CoreTest, public ::testing::WithParamInterface<PhysicsCase> {};

TEST_P(PhysicsStepTest, PhysicsTicksFollowScaledTimeInFixedSteps) {
    const PhysicsCase& c = GetParam();
    ASSERT_TRUE(Load("Physics", R"({"objects": [{"name": "Body", "behaviours": [{"type": "Probe"}]}]})"));
    world->time.SetTimeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) world->Frame(c.frameSeconds);
    EXPECT_EQ(CountOf("Body:physics"), c.physicsTicks);
    EXPECT_EQ(CountOf("Body:tick"), c.frames) << "frame ticks go on whatever the time scale";
}

INSTANTIATE_TEST_SUITE_P(
    Clock, PhysicsStepTest,
    ::testing::Values(PhysicsCase{"OneSecond", 1, 1 / 60.0f, 60, 50},    // 1 s of 0.02 s steps
                      PhysicsCase{"NoDrift", 1, 1 / 60.0f, 6000, 5000},  // over 100 s
                      PhysicsCase{"HalfSpeed", 0.5f, 1 / 60.0f, 60, 25},
                      PhysicsCase{"Stopped", 0, 1 / 60.0f, 120, 0},
                      PhysicsCase{"SlowDevice", 1, 0.1f, 10, 50},           // 5 steps a frame
                      PhysicsCase{"QuarterSecondFrames", 1, 0.25f, 4, 50},  // 12.5 steps a frame
                      PhysicsCase{"Stall", 1, 2.0f, 3, 50}),                // counts for 1/3 s at most
    [](const ::testing::TestParamInfo<PhysicsCase>& info) {
        return std::string(info.param.name);
    });  // a stall counts for 1/3 s at most

TEST_F(CoreTest, FrameTimeIsCappedScaledAndSummed) {
    world->Frame(2.0f);
    EXPECT_FLOAT_EQ(world->time.unscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(world->time.deltaTime(), 1.0f / 3.0f);
    world->time.SetTimeScale(0.5f);
    world->Frame(0.1f);
    EXPECT_FLOAT_EQ(world->time.deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(world->time.unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(world->time.time(), 1.0 / 3.0 + 0.05, 1e-6);
    EXPECT_NEAR(world->time.unscaledTime(), 1.0 / 3.0 + 0.1, 1e-6);
    world->time.SetTimeScale(-1);
    EXPECT_EQ(world->time.timeScale(), 0.0f) << "a negative time scale is held at 0";
    EXPECT_EQ(world->time.frameCount(), 2);
}

}  // namespace
