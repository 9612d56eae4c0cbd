// Tweens: which frames call `apply` and with what, the exact end at 1, paused
// and real time, durations of no length, and the ways a tween stops early
// (its owner destroyed or hidden, `apply` ending its own routine or throwing).
#include "tests/engine/core_fixture.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using coretest::CoreTest;

// One call of `apply`: in which frame (counted from the tween's start) and with what.
struct Sample {
    int64_t frame;
    float t;
};

// Behaviour whose routines run one tween and note every call of its `apply`.
class Tweener : public coretest::Probe {
  public:
    std::vector<Sample> samples;
    int64_t origin = 0;      // frame count the sample frames are counted from
    int64_t afterAt = -1;    // frame in which the routine went on past the tween
    int stopAfterCalls = 0;  // when set, `apply` hides its own object on that call
    bool throwOnSecond = false;
    std::string lastLabel;

    void Note(float t) {
        samples.push_back({Time().frameCount() - origin, t});
        coretest::Record("tween");  // outlives the behaviour, for the destruction test
        if (throwOnSecond && samples.size() == 2) throw std::runtime_error("broken tween");
        if (stopAfterCalls > 0 && int(samples.size()) == stopAfterCalls) object().SetActive(false);
    }
    eng::Routine Run(float seconds, eng::Curve curve, eng::TweenTime time) {
        // Three captures: too big for std::function's inner buffer, so the
        // closure lives on the heap, and reading them after Note (which may
        // have ended this routine) shows in the sanitizer build if the
        // scheduler freed `apply` while it ran. References only: see the
        // header's note on g++ 12 and closures in a co_await.
        std::string label = "a label too long for the small-string buffer";
        int calls = 0;
        co_await eng::Tween{seconds, std::move(curve),
                            [this, &label, &calls](float t) {
                                Note(t);
                                ++calls;
                                lastLabel = label;
                            },
                            time};
        afterAt = Time().frameCount() - origin;
    }
    // Waits `frames` frames first, so the tween is reached in a resumed step.
    eng::Routine RunLater(int frames, float seconds) {
        for (int i = 0; i < frames; ++i) co_await eng::NextFrame{};
        co_await eng::Tween{seconds, eng::Curve::Linear(), [this](float t) { Note(t); }};
        afterAt = Time().frameCount() - origin;
    }
};

class TweenTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        world->registry.Register<Tweener>("Tweener");
        ASSERT_TRUE(Load("Tweens", R"({"objects": [{"name": "T", "behaviours": [{"type": "Tweener"}]}]})"))
            << LogText();
        tw = world->Find("/T")->Get<Tweener>();
        Frames(1);
        tw->origin = world->time.frameCount();
    }
    eng::RoutineHandle Start(float seconds, eng::Curve curve = eng::Curve::Linear(),
                             eng::TweenTime time = eng::TweenTime::Scaled) {
        return tw->StartRoutine(tw->Run(seconds, std::move(curve), time));
    }
    // Frames of `dt` seconds.
    void FramesOf(int n, float dt) {
        for (int i = 0; i < n; ++i) world->Frame(dt);
    }
    Tweener* tw = nullptr;
};

TEST_F(TweenTest, TheFirstCallIsAtZeroInsideStartAndTheLastIsExactlyOneInTheFrameTimeRunsOut) {
    // 0.1 s at 60 frames per second: six frames, one call in each, then the routine goes on.
    auto h = Start(0.1f);
    ASSERT_EQ(tw->samples.size(), 1u);
    EXPECT_EQ(tw->samples[0].frame, 0);
    EXPECT_EQ(tw->samples[0].t, 0.0f);
    Frames(5);
    ASSERT_EQ(tw->samples.size(), 6u);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(tw->samples[i].frame, i);
        EXPECT_NEAR(tw->samples[i].t, i / 6.0f, 1e-5f) << "frame " << i;
    }
    EXPECT_TRUE(h.Running());
    EXPECT_EQ(tw->afterAt, -1);
    Frames(1);
    ASSERT_EQ(tw->samples.size(), 7u);
    EXPECT_EQ(tw->samples[6].frame, 6);
    EXPECT_EQ(tw->samples[6].t, 1.0f);
    EXPECT_EQ(tw->afterAt, 6) << "the routine goes on in the frame the tween ends";
    EXPECT_FALSE(h.Running());
    Frames(3);
    EXPECT_EQ(tw->samples.size(), 7u);
}

TEST_F(TweenTest, CallsFollowTheFramesThatCameAndNeverPassOne) {
    struct Case {
        const char* what;
        float seconds;
        float dt;
        std::vector<float> expected;  // every call's t, the start call first
    } cases[] = {
        {"frames that divide the time evenly", 0.5f, 0.125f, {0, 0.25f, 0.5f, 0.75f, 1}},
        {"a last frame longer than what is left", 0.1f, 0.07f, {0, 0.7f, 1}},
        {"one frame longer than the whole tween", 0.1f, 0.3f, {0, 1}},
        {"a stall counts for a third of a second at most", 1.0f, 2.0f, {0, 1.0f / 3, 2.0f / 3, 1}},
    };
    for (const Case& c : cases) {
        tw->samples.clear();
        Start(c.seconds);
        FramesOf(int(c.expected.size()) + 2, c.dt);
        ASSERT_EQ(tw->samples.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(tw->samples[i].t, c.expected[i], 1e-5f) << c.what;
        EXPECT_EQ(tw->samples.back().t, 1.0f) << c.what;
    }
}

TEST_F(TweenTest, TheCurveShapesEveryCallButTheLast) {
    // Half way along the ease-in-out is half way; a quarter in is still slow.
    Start(1.0f, eng::Curve::EaseInOut());
    FramesOf(4, 0.25f);
    ASSERT_EQ(tw->samples.size(), 5u);
    EXPECT_NEAR(tw->samples[1].t, 0.15625f, 1e-5f);
    EXPECT_NEAR(tw->samples[2].t, 0.5f, 1e-5f);
    EXPECT_EQ(tw->samples[4].t, 1.0f);

    // A curve that starts at 0.2 and ends at 0.5: the first call is the curve's,
    // the last is 1 whatever the curve's last key says.
    tw->samples.clear();
    Start(1.0f, eng::Curve::Linear(0, 0.2f, 1, 0.5f));
    FramesOf(4, 0.25f);
    ASSERT_EQ(tw->samples.size(), 5u);
    EXPECT_FLOAT_EQ(tw->samples[0].t, 0.2f);
    EXPECT_NEAR(tw->samples[2].t, 0.35f, 1e-5f);
    EXPECT_EQ(tw->samples[4].t, 1.0f);
}

TEST_F(TweenTest, AtTimeScaleZeroGameTimeHoldsTheTweenWhileRealTimeGoesOn) {
    world->time.SetTimeScale(0);
    auto scaled = Start(0.5f);
    Frames(120);
    EXPECT_TRUE(scaled.Running());
    ASSERT_EQ(tw->samples.size(), 121u) << "one call a frame, also while paused";
    for (const Sample& s : tw->samples) EXPECT_EQ(s.t, 0.0f);
    tw->StopAllRoutines();

    tw->samples.clear();
    tw->origin = world->time.frameCount();
    auto real = Start(0.5f, eng::Curve::Linear(), eng::TweenTime::Realtime);
    Frames(29);
    EXPECT_TRUE(real.Running());
    EXPECT_NEAR(tw->samples.back().t, 29.0f / 30, 1e-5f);
    Frames(1);
    EXPECT_FALSE(real.Running());
    EXPECT_EQ(tw->samples.back().frame, 30);
    EXPECT_EQ(tw->samples.back().t, 1.0f);
}

TEST_F(TweenTest, NoLengthJumpsToOneOnceAndGoesOnWithoutWaiting) {
    const float lengths[] = {0.0f, -1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float seconds : lengths) {
        tw->samples.clear();
        tw->afterAt = -1;
        tw->origin = world->time.frameCount();
        auto h = Start(seconds);
        ASSERT_EQ(tw->samples.size(), 1u) << seconds;
        EXPECT_EQ(tw->samples[0].t, 1.0f) << seconds;
        EXPECT_EQ(tw->afterAt, 0) << "the routine went on inside StartRoutine: " << seconds;
        EXPECT_FALSE(h.Running()) << seconds;
        Frames(2);
        EXPECT_EQ(tw->samples.size(), 1u) << seconds;
    }
}

TEST_F(TweenTest, ATweenReachedLaterStartsAtZeroInThatFrame) {
    tw->StartRoutine(tw->RunLater(3, 0.05f));
    Frames(2);
    EXPECT_TRUE(tw->samples.empty());
    Frames(1);
    ASSERT_EQ(tw->samples.size(), 1u);
    EXPECT_EQ(tw->samples[0].frame, 3);
    EXPECT_EQ(tw->samples[0].t, 0.0f);
    Frames(3);
    ASSERT_EQ(tw->samples.size(), 4u);
    EXPECT_EQ(tw->samples[3].frame, 6);
    EXPECT_EQ(tw->samples[3].t, 1.0f);
    EXPECT_EQ(tw->afterAt, 6);
}

TEST_F(TweenTest, HidingTheOwnerStopsTheTweenWhereItStands) {
    auto h = Start(0.5f);
    Frames(10);
    const size_t calls = tw->samples.size();
    world->Find("/T")->SetActive(false);
    EXPECT_FALSE(h.Running());
    Frames(60);
    world->Find("/T")->SetActive(true);
    Frames(60);
    EXPECT_EQ(tw->samples.size(), calls) << "no more calls, no jump to 1, no restart";
    EXPECT_LT(tw->samples.back().t, 1.0f);
    EXPECT_EQ(tw->afterAt, -1);
}

TEST_F(TweenTest, DestroyingTheOwnerEndsTheTweenWithNoFurtherCall) {
    auto h = Start(0.5f);
    Frames(10);
    world->Destroy(&tw->object());
    Frames(1);  // the routine may run to the end of this frame, never after
    EXPECT_FALSE(h.Running());
    ASSERT_EQ(world->Find("/T"), nullptr);
    const int calls = CountOf("tween");
    EXPECT_LE(calls, 12);
    Frames(60);
    EXPECT_EQ(CountOf("tween"), calls);
}

TEST_F(TweenTest, AnApplyThatHidesItsOwnerOrThrowsEndsTheTweenCleanly) {
    // Hidden by its own third call (the second frame): that call was the last.
    tw->stopAfterCalls = 3;
    auto hidden = Start(0.5f);
    Frames(5);
    EXPECT_FALSE(hidden.Running());
    EXPECT_EQ(tw->samples.size(), 3u);
    EXPECT_EQ(tw->afterAt, -1);

    // Hidden by its first call, inside StartRoutine.
    world->Find("/T")->SetActive(true);
    tw->samples.clear();
    tw->stopAfterCalls = 1;
    auto atOnce = Start(0.5f);
    EXPECT_FALSE(atOnce.Running());
    Frames(3);
    EXPECT_EQ(tw->samples.size(), 1u);

    // A call that throws ends the routine with an error, as a throwing step does.
    world->Find("/T")->SetActive(true);
    tw->samples.clear();
    tw->stopAfterCalls = 0;
    tw->throwOnSecond = true;
    auto thrown = Start(0.5f);
    Frames(3);
    EXPECT_FALSE(thrown.Running());
    EXPECT_EQ(tw->samples.size(), 2u);
    EXPECT_TRUE(world->log.Contains("broken tween")) << LogText();
    EXPECT_EQ(tw->afterAt, -1);
}

}  // namespace
