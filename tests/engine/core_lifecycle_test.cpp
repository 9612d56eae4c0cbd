// Scene objects through their lives: the order of creation, before-first-frame,
// physics and frame ticks and destroyed events; objects shown late and copies
// made mid-frame; disabled behaviours; deferred destruction and the weak
// handles that must read empty afterwards; objects that survive a scene load.
#include "tests/engine/core_fixture.h"

#include "engine/core/Handle.h"

namespace {

using coretest::CoreTest;
using coretest::Events;
using coretest::Probe;
using coretest::Record;
using Strings = std::vector<std::string>;

// Notes the World's fixed points of the frame between the behaviours' events.
class PhaseRecorder : public eng::System {
  public:
    void PhysicsStep(float) override { Record("sys:physics"); }
    void PointerEvents() override { Record("sys:pointer"); }
    void Animate(float) override { Record("sys:animate"); }
    void Draw() override { Record("sys:draw"); }
    void SceneSwitched() override { Record("sys:switched"); }
};

// Runs a routine every frame and destroys `doomed` in the frame ticks of frame 2.
class Phases : public Probe {
  public:
    eng::Ref<eng::SceneObject> doomed;
    static void DescribeFields(eng::Fields<Phases>& f) { f.Field("doomed", &Phases::doomed); }
    void OnStart() override {
        Probe::OnStart();
        StartRoutine(EveryFrame());
    }
    void OnTick() override {
        Probe::OnTick();
        if (Time().frameCount() != 2 || !doomed) return;
        world().Destroy(doomed.Get());
        // Destruction waits for the end of the frame.
        Rec(doomed && doomed->destroyPending() ? "destroy-requested" : "destroyed-too-early");
    }
    eng::Routine EveryFrame() {
        for (;;) {
            Rec("routine");
            co_await eng::NextFrame{};
        }
    }
};

// The copy's own part, reached through a template-relative reference.
class Aim : public eng::Behaviour {
  public:
    eng::Ref<eng::SceneObject> target;
    static void DescribeFields(eng::Fields<Aim>& f) { f.Field("target", &Aim::target); }
};

// Copies `prefab` under itself during the frame ticks of frame `atFrame`.
class Spawner : public Probe {
  public:
    eng::Template prefab;
    int atFrame = 1;
    eng::Ref<eng::SceneObject> made;
    static void DescribeFields(eng::Fields<Spawner>& f) {
        f.Field("prefab", &Spawner::prefab);
        f.Field("atFrame", &Spawner::atFrame);
    }
    void OnTick() override {
        Probe::OnTick();
        if (Time().frameCount() != atFrame) return;
        Rec("copy");
        made = world().Instantiate(prefab, &object());
        Rec("copied");
    }
};

// A controller with a static instance slot, as the game's controllers have.
class Controller : public eng::Behaviour {
  public:
    static inline eng::Slot<Controller> instance;
    void OnCreate() override { instance.Set(this); }
};

class LifecycleTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        world->registry.Register<Phases>("Phases");
        world->registry.Register<Aim>("Aim");
        world->registry.Register<Spawner>("Spawner");
        world->registry.Register<Controller>("Controller");
    }
    static constexpr const char* kEmpty = R"({"objects": []})";
};

TEST_F(LifecycleTest, EventsComeInSceneOrderThroughALoadFramesAndTheSwitch) {
    ASSERT_TRUE(Load("Order", R"({"objects": [
        {"name": "Root", "behaviours": [{"type": "Probe", "label": "a"}, {"type": "Probe", "label": "b"}],
         "children": [
            {"name": "C1", "behaviours": [{"type": "Probe"}]},
            {"name": "C2", "behaviours": [{"type": "Probe"}], "children": [
                {"name": "G", "behaviours": [{"type": "Probe"}]}]}]},
        {"name": "Second", "behaviours": [{"type": "Probe"}]}]})"))
        << LogText();
    const Strings order = {"Root.a", "Root.b", "C1", "C2", "G", "Second"};
    auto each = [&](std::initializer_list<const char*> events) {
        Strings out;
        for (const char* e : events)
            for (const auto& who : order) out.push_back(who + ":" + e);
        return out;
    };
    auto pairs = [&](const char* first, const char* second) {
        Strings out;
        for (const auto& who : order) {
            out.push_back(who + ":" + first);
            out.push_back(who + ":" + second);
        }
        return out;
    };

    // Creation inside the load, each behaviour created then enabled.
    EXPECT_EQ(Events(), pairs("create", "enable"));

    // Frame 1 (1/60 s) is shorter than a physics step: starts, then ticks.
    Events().clear();
    Frames(1);
    Strings want = each({"start"});
    for (const auto& e : each({"tick"})) want.push_back(e);
    EXPECT_EQ(Events(), want);

    // Frame 2 reaches 0.033 s: one physics step before the ticks, no second start.
    Events().clear();
    Frames(1);
    want = each({"physics"});
    for (const auto& e : each({"tick"})) want.push_back(e);
    EXPECT_EQ(Events(), want);

    // Switching away destroys everything, parents before children.
    Events().clear();
    ASSERT_TRUE(Load("Empty", kEmpty));
    EXPECT_EQ(Events(), pairs("disable", "destroyed"));
}

TEST_F(LifecycleTest, FrameOrderPutsEachPhaseInItsPlace) {
    world->Add<PhaseRecorder>();
    ASSERT_TRUE(Load("Phases", R"({"objects": [
        {"name": "Doomed", "behaviours": [{"type": "Probe"}]},
        {"name": "A", "behaviours": [{"type": "Phases", "doomed": "/Doomed"}]}]})"))
        << LogText();
    EXPECT_EQ(Events(), (Strings{"sys:switched", "Doomed:create", "Doomed:enable", "A:create", "A:enable"}));

    Events().clear();
    Frames(1);
    // The routine's first step runs inside StartRoutine, within A's start; it is not
    // resumed again in the frame it began.
    EXPECT_EQ(Events(), (Strings{"Doomed:start", "A:start", "A:routine", "sys:pointer", "Doomed:tick",
                                 "A:tick", "sys:animate", "sys:draw"}));

    Events().clear();
    Frames(1);
    EXPECT_EQ(Events(), (Strings{"Doomed:physics", "A:physics", "sys:physics", "sys:pointer", "Doomed:tick",
                                 "A:tick", "A:destroy-requested", "A:routine", "sys:animate", "sys:draw",
                                 "Doomed:disable", "Doomed:destroyed"}));
    EXPECT_EQ(world->Find("/Doomed"), nullptr);
}

TEST_F(LifecycleTest, AHiddenObjectIsCreatedInsideTheCallThatShowsIt) {
    ASSERT_TRUE(Load("Hidden", R"({"objects": [
        {"name": "Panel", "active": false, "behaviours": [{"type": "Probe"}], "children": [
            {"name": "Slide", "behaviours": [{"type": "Probe"}]},
            {"name": "Sub", "active": false, "behaviours": [{"type": "Probe"}]}]}]})"))
        << LogText();
    Frames(3);
    EXPECT_EQ(Events(), Strings{}) << "a hidden object gets nothing";

    eng::SceneObject* panel = world->Find("/Panel");
    ASSERT_NE(panel, nullptr);
    panel->SetActive(true);
    Record("returned");
    // Sub stays hidden under the shown panel, so it is not created.
    EXPECT_EQ(Events(),
              (Strings{"Panel:create", "Panel:enable", "Slide:create", "Slide:enable", "returned"}));

    Events().clear();
    Frames(1);
    EXPECT_EQ(Events(), (Strings{"Panel:start", "Slide:start", "Panel:physics", "Slide:physics", "Panel:tick",
                                 "Slide:tick"}));

    // Hiding and showing again: enable and disable only, never a second creation or start.
    Events().clear();
    panel->SetActive(false);
    Frames(2);
    panel->SetActive(true);
    EXPECT_EQ(Events(), (Strings{"Panel:disable", "Slide:disable", "Panel:enable", "Slide:enable"}));

    // Sub was never created, so it gets no destroyed event either.
    Events().clear();
    ASSERT_TRUE(Load("Empty", kEmpty));
    EXPECT_EQ(Matching("Sub"), Strings{});
    EXPECT_EQ(CountOf("Slide:destroyed"), 1);
}

TEST_F(LifecycleTest, ACopyMadeMidFrameIsCreatedInTheCallAndStartsNextFrame) {
    ASSERT_TRUE(Load("Copies", R"({"objects": [
        {"name": "Gun", "behaviours": [{"type": "Spawner", "prefab": "templates/core_bullet.json", "atFrame": 2}]}]})"))
        << LogText();
    Frames(1);
    Events().clear();
    Frames(1);
    EXPECT_EQ(Events(), (Strings{"Gun:physics", "Gun:tick", "Gun:copy", "Bullet(Clone):create",
                                 "Bullet(Clone):enable", "Tip:create", "Tip:enable", "Gun:copied"}))
        << "the copy is created inside the copy call and not ticked in the frame it was made";

    auto* gun = world->Find("/Gun");
    auto* spawner = gun->Get<Spawner>();
    eng::SceneObject* copy = spawner->made.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Bullet(Clone)");
    EXPECT_EQ(copy->parent(), gun);
    EXPECT_EQ(gun->Child(gun->ChildCount() - 1), copy) << "a copy goes last under its parent";
    EXPECT_EQ(copy->Find("Tip")->name, "Tip") << "only the copied object itself is renamed";

    Events().clear();
    Frames(1);
    ASSERT_GE(Events().size(), 2u);
    EXPECT_EQ(Events()[0], "Bullet(Clone):start");
    EXPECT_EQ(Events()[1], "Tip:start");
    EXPECT_LT(IndexOf("Tip:start"), IndexOf("Bullet(Clone):tick"));

    // Template-relative references point into each copy's own parts.
    auto* second = world->Instantiate(spawner->prefab, eng::Vec3{3, 4, 0});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_FLOAT_EQ(second->WorldPosition().x, 3);
    EXPECT_FLOAT_EQ(second->WorldPosition().y, 4);
    EXPECT_EQ(copy->Get<Aim>()->target.Get(), copy->Find("Tip"));
    EXPECT_EQ(second->Get<Aim>()->target.Get(), second->Find("Tip"));

    // A live object built from scene data can be copied too.
    auto* third = world->Instantiate(*gun);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->name, "Gun(Clone)");
}

TEST_F(LifecycleTest, ADisabledBehaviourGetsNoTicksUntilEnabled) {
    ASSERT_TRUE(Load("Off", R"({"objects": [
        {"name": "Off", "behaviours": [{"type": "Probe", "enabled": false}]}]})"))
        << LogText();
    EXPECT_EQ(Events(), Strings{"Off:create"}) << "created with its object, but not enabled";
    Frames(5);
    EXPECT_EQ(Events(), Strings{"Off:create"});

    auto* probe = world->Find("/Off")->Get<Probe>();
    probe->SetEnabled(true);
    EXPECT_EQ(Events().back(), "Off:enable");
    Events().clear();
    Frames(3);
    EXPECT_EQ(CountOf("Off:start"), 1);
    EXPECT_EQ(CountOf("Off:tick"), 3);
    EXPECT_EQ(IndexOf("Off:start"), 0) << "the start comes before anything else of that frame";
    EXPECT_GT(CountOf("Off:physics"), 0);

    probe->SetEnabled(false);
    Events().clear();
    Frames(5);
    EXPECT_EQ(Events(), Strings{});
}

TEST_F(LifecycleTest, ObjectsMarkedToSurviveKeepGoingThroughASceneLoad) {
    ASSERT_TRUE(Load("First", R"({"objects": [
        {"name": "Keeper", "dontDestroyOnLoad": true, "behaviours": [{"type": "Probe"}]},
        {"name": "Holder", "children": [{"name": "Kid", "behaviours": [{"type": "Probe"}]}]},
        {"name": "Shelf", "active": false, "children": [{"name": "Box", "behaviours": [{"type": "Probe"}]}]},
        {"name": "Other", "behaviours": [{"type": "Probe"}]}]})"))
        << LogText();
    // Marking a child moves it to the top so it can outlive its parent.
    world->DontDestroyOnLoad(world->Find("/Holder/Kid"));
    EXPECT_NE(world->Find("/Kid"), nullptr);
    // Moved out from under a hidden parent it shows, and is created in that call.
    world->DontDestroyOnLoad(world->Find("/Shelf/Box"));
    EXPECT_EQ(Matching("Box"), (Strings{"Box:create", "Box:enable"}));
    Frames(1);

    Events().clear();
    ASSERT_TRUE(Load("Next", R"({"objects": [{"name": "Fresh", "behaviours": [{"type": "Probe"}]}]})"));
    EXPECT_EQ(Events(), (Strings{"Other:disable", "Other:destroyed", "Fresh:create", "Fresh:enable"}));
    EXPECT_NE(world->Find("/Keeper"), nullptr);
    EXPECT_NE(world->Find("/Kid"), nullptr);
    EXPECT_EQ(world->Find("/Holder"), nullptr);
    EXPECT_EQ(world->sceneName(), "Next");

    Events().clear();
    Frames(1);
    EXPECT_EQ(Events(), (Strings{"Fresh:start", "Keeper:tick", "Kid:tick", "Box:tick", "Fresh:tick"}));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameThenEveryHandleReadsEmpty) {
    ASSERT_TRUE(Load("Destroy", R"({"objects": [
        {"name": "Target", "behaviours": [{"type": "Probe"}, {"type": "Controller"}],
         "children": [{"name": "Part", "behaviours": [{"type": "Probe"}]}]}]})"))
        << LogText();
    eng::SceneObject* target = world->Find("/Target");
    eng::Ref<eng::SceneObject> targetRef(target);
    eng::Ref<eng::SceneObject> partRef(world->Find("/Target/Part"));
    eng::Ref<Probe> probeRef(target->Get<Probe>());
    ASSERT_TRUE(Controller::instance);

    // Between frames: the destroy waits for the end of the next frame.
    world->Destroy(target);
    world->Destroy(target);  // twice is harmless
    world->Destroy(nullptr);
    EXPECT_TRUE(targetRef);
    EXPECT_TRUE(partRef);
    EXPECT_TRUE(Controller::instance);
    EXPECT_EQ(Matching("destroyed"), Strings{});

    Frames(1);
    EXPECT_EQ(Matching("destroyed"), (Strings{"Target:destroyed", "Part:destroyed"}));
    EXPECT_FALSE(targetRef);
    EXPECT_EQ(targetRef.Get(), nullptr);
    EXPECT_FALSE(partRef) << "children go with their parent";
    EXPECT_FALSE(probeRef) << "behaviours go with their object";
    EXPECT_FALSE(Controller::instance);
    EXPECT_EQ(Controller::instance.Get(), nullptr);
}

TEST_F(LifecycleTest, AStaticSlotEmptiesWhenItsObjectGoesAwayWithItsScene) {
    ASSERT_TRUE(
        Load("WithController", R"({"objects": [{"name": "Boss", "behaviours": [{"type": "Controller"}]}]})"));
    ASSERT_TRUE(Controller::instance);
    EXPECT_EQ(&Controller::instance->object(), world->Find("/Boss"));
    Frames(2);
    ASSERT_TRUE(Load("Empty", kEmpty));
    EXPECT_FALSE(Controller::instance);
    EXPECT_EQ(Controller::instance.operator->(), nullptr);
}

TEST_F(LifecycleTest, AHandleToADestroyedObjectNeverNamesTheObjectThatReusesItsEntry) {
    eng::SceneObject* a = world->CreateObject("A");
    const eng::Handle old = a->handle();
    eng::Ref<eng::SceneObject> refA(a);
    world->Destroy(a);
    Frames(1);
    ASSERT_FALSE(refA);

    eng::SceneObject* b = world->CreateObject("B");
    // The freed table entry is handed out again at once; only the generation tells them apart.
    ASSERT_EQ(b->handle().index, old.index);
    EXPECT_NE(b->handle().generation, old.generation);
    EXPECT_EQ(refA.Get(), nullptr);
    EXPECT_EQ(eng::HandleTable::Resolve(old), nullptr);
    EXPECT_EQ(eng::Ref<eng::SceneObject>(b).Get(), b);
    EXPECT_EQ(eng::HandleTable::Resolve(eng::Handle{}), nullptr);
}

}  // namespace
