// The interface toolkit: which element a tap lands on, when a button clicks,
// run-time and scene-data click handlers, layout groups, sliders, group alpha,
// text labels and easing curves.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PhoneRules.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBehaviours.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace eng;

// A target for scene-data bindings: counts Hit() calls and records Set(value).
class Probe : public Behaviour {
  public:
    // Counters start at zero and nothing resets them, so a test that checks them more than once
    // compares running totals.
    int hits = 0;
    std::vector<float> values;
    void Hit() { ++hits; }
    void Set(float v) { values.push_back(v); }
    static void DescribeFields(Fields<Probe>& f) {
        // These strings are the names by which scene data reaches the methods. The lost-target
        // test also expects "(Hit)" in the log text, so a rename has to be carried through there
        // too.
        f.Op("Hit", &Probe::Hit);
        f.Op("Set", &Probe::Set);
    }
};

std::filesystem::path FreshDataDir() {
    return jxtest::FreshDataDir("ui_test");
}

// Shared by the UiTest fixture and by PhoneRulesTest, which builds its own World. Scene names
// given to LoadScene are looked up with JX_TEST_DATA as the asset directory, a macro that the
// build must define.
WorldOptions TestOptions(const std::filesystem::path& dataDir) {
    WorldOptions o;
    o.dataDir = dataDir;
    o.headless = true;
    o.assetDirs = {JX_TEST_DATA};
    return o;
}

class UiTest : public ::testing::Test {
  protected:
    // The World takes its options from dataDir_, so that member has to be initialised first.
    // Members are initialised in the order they are declared, not in the order written here.
    UiTest() : dataDir_(FreshDataDir()), world(TestOptions(dataDir_)) {
        world.log.SetEcho(false);
        // Both registrations come before any scene is loaded, because scene data names behaviours
        // by type string and the registry is what turns such a string into an object.
        RegisterUiBehaviours(world.registry);
        world.registry.Register<Probe>("Probe");
        ui = &world.Add<UiSystem>();
    }
    ~UiTest() override {
        // This also runs after the test that has already removed the system itself, so removing an
        // absent system has to stay harmless.
        world.Remove<UiSystem>();
        std::error_code ec;
        // The error_code overload reports a failed delete through ec, so a file system error does
        // not throw out of the destructor.
        std::filesystem::remove_all(dataDir_, ec);
    }

    // A fixed step of a sixtieth of a second keeps the tests independent of real time.
    void Frame() { world.Frame(1.0f / 60); }
    void Load(const std::string& scene) {
        // A failed ASSERT returns from Load alone, not from the calling test. The frame is then
        // skipped and the test carries on with whatever the World holds.
        ASSERT_TRUE(world.LoadScene(scene)) << "scene " << scene << " did not load";
        Frame();
    }
    // Same point for press and release, still spread over two frames by the overload below.
    void Tap(Vec2 p) { Tap(p, p); }
    // Press at `down`, release at `up`, a frame each.
    void Tap(Vec2 down, Vec2 up) {
        // The frame between press and release lets the interface see the held state. The move
        // comes before the release, so both agree on where the pointer ended up.
        world.input.PointerDown(down);
        Frame();
        world.input.PointerMove(up);
        world.input.PointerUp(up);
        Frame();
    }
    // EXPECT is used because the ASSERT macros need a function returning void. A wrong path is
    // recorded as a failure and null is returned, which callers that dereference at once will trip
    // over.
    SceneObject* Obj(const std::string& path) {
        SceneObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // An interface object with a rectangle, built in code.
    SceneObject* Box(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
        SceneObject* o = world.CreateObject(name, parent);
        // The rectangle has to exist before its fields are written through the arrow below.
        // Passing a null parent makes the object a root.
        o->rect = RectPlacement{};
        o->rect->anchoredPosition = pos;
        o->rect->sizeDelta = size;
        return o;
    }

    // Keep this above world: the constructor feeds it into the World's options, and declaration
    // order decides which is ready first.
    std::filesystem::path dataDir_;
    World world;
    UiSystem* ui = nullptr;  // owned by the World
};

// Turning null into a word lets the hit tests compare plain strings, so a failure prints the paths
// instead of two addresses.
std::string PathOf(const SceneObject* o) {
    return o ? o->Path() : std::string("nothing");
}

// --- Hit-testing ---

TEST_F(UiTest, TapLandsOnTheTopmostElementThatCatchesPointers) {
    Load("ui_hit");
    std::vector<std::string> clicks;
    // A std::function rather than auto, because the lambda calls itself by name while walking down
    // the tree.
    std::function<void(SceneObject&)> listen = [&](SceneObject& o) {
        if (auto* b = o.Get<Button>()) {
            // The path is copied into the listener since this local is gone by the time a click
            // arrives. The clicks list is captured by reference and outlives the taps.
            std::string path = o.Path();
            b->AddListener([&clicks, path] { clicks.push_back(path); });
        }
        for (const auto& c : o.children()) listen(*c);
    };
    for (const auto& r : world.roots()) listen(*r);

    // Hit and click are separate columns because an element can catch a tap, and so shield what is
    // below it, without any button clicking.
    struct Case {
        const char* what;
        Vec2 point;
        const char* hit;      // path, or "nothing"
        const char* clicked;  // path, or "" for no click
    };
    // Points are in canvas units with the origin at the centre of the canvas and y pointing up.
    const Case cases[] = {
        {"a button covered by a later sibling", {-600, 0}, "/Cover", ""},
        {"a hidden button", {-300, 0}, "nothing", ""},
        {"a button that is not interactable still catches the tap", {0, 0}, "/Off", ""},
        {"a group that does not block lets the tap through to what is below", {300, 0}, "/Floor", ""},
        {"a non-interactable group: caught, no click", {600, 0}, "/Locked/Button", ""},
        {"the upper of two overlapping buttons", {20, 300}, "/Upper", "/Upper"},
        {"the part of the lower one left uncovered", {-80, 300}, "/Lower", "/Lower"},
        {"a label that does not catch pointers passes to its button", {0, -300}, "/Labelled", "/Labelled"},
        {"an image that does not catch pointers", {-300, 300}, "nothing", ""},
        {"a group at alpha 0 still takes taps", {-600, 300}, "/Faded/Button", "/Faded/Button"},
        {"outside everything", {900, 500}, "nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathOf(ui->HitTest(c.point)), c.hit);
        ASSERT_EQ(world.Get<UiSystem>(), ui);
        // Each row starts with an empty list, so a click from an earlier row cannot satisfy this
        // one.
        clicks.clear();
        Tap(c.point);
        // An empty string stands for an empty list. Comparing whole lists also fails when a tap
        // clicks twice or clicks a second button.
        EXPECT_EQ(clicks, std::string(c.clicked).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.clicked});
    }
}

TEST_F(UiTest, ShowingAndHidingChangesWhatATapHits) {
    Load("ui_hit");
    Obj("/Hidden")->SetActive(true);
    EXPECT_EQ(PathOf(ui->HitTest({-300, 0})), "/Hidden");
    Obj("/Cover")->SetActive(false);
    EXPECT_EQ(PathOf(ui->HitTest({-600, 0})), "/Covered");
    // The group's button is still there, but once the group stops blocking it no longer catches,
    // and nothing else lies at this point.
    Obj("/Locked")->Get<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(PathOf(ui->HitTest({600, 0})), "nothing");
    // The picture is disabled before the object is shown again, so the object is active and its
    // image alone is off. That separates this case from the hidden object tested above.
    Obj("/Cover")->Get<Image>()->SetEnabled(false);
    Obj("/Cover")->SetActive(true);
    EXPECT_EQ(PathOf(ui->HitTest({-600, 0})), "/Covered") << "a disabled image catches nothing";
}

// --- Clicks and pointer callbacks ---

TEST_F(UiTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    Load("ui_buttons");
    Button* ok = Obj("/Ok")->Get<Button>();
    Button* other = Obj("/Other")->Get<Button>();
    int okClicks = 0, otherClicks = 0, downs = 0, ups = 0;
    ok->AddListener([&] { ++okClicks; });
    other->AddListener([&] { ++otherClicks; });
    // The pointer callbacks are plain lists to append to, unlike click listeners, which are added
    // through AddListener and can be removed by id.
    ok->onPointerDown.push_back([&] { ++downs; });
    ok->onPointerUp.push_back([&] { ++ups; });

    // Ok gets its press and its release callbacks, yet neither button clicks, because the click
    // needs both ends on one button.
    Tap({0, 0}, {0, -300});  // press on Ok, release on Other
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1) << "a hold-button hears the release wherever it happens";

    Tap({0, -300}, {0, 0});  // press on Other, release on Ok
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(downs, 1);

    Tap({800, 400}, {0, 0});  // press on nothing
    EXPECT_EQ(okClicks, 0);

    // Press, wander off while held, come back, release: a click.
    world.input.PointerDown({0, 0});
    Frame();
    EXPECT_TRUE(ok->isPressed());
    EXPECT_EQ(ok->targetGraphic.Get(), Obj("/Ok")->Get<Image>());
    // The tint is checked after a frame has run with the pointer down. The same graphic must
    // return to normalColor after the release further down.
    EXPECT_EQ(ok->targetGraphic->stateTint, ok->pressedColor);
    world.input.PointerMove({0, -300});
    Frame();
    // The return and the release fall in one frame. The target under the pointer must therefore be
    // worked out from the final position, not from where the last frame left it.
    world.input.PointerMove({10, 10});
    world.input.PointerUp({10, 10});
    Frame();
    EXPECT_EQ(okClicks, 1);
    EXPECT_FALSE(ok->isPressed());
    EXPECT_EQ(ok->targetGraphic->stateTint, ok->normalColor);

    // Press and release between two frames (a quick tap) still clicks.
    world.input.PointerDown({0, 0});
    world.input.PointerUp({0, 0});
    Frame();
    EXPECT_EQ(okClicks, 2);
    // Three presses began on Ok: the one released on Other, the one that wandered off, and the
    // quick tap. Taps that began elsewhere add nothing, and each of the three presses has its own
    // release.
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(ups, 3);
}

TEST_F(UiTest, ANonInteractableButtonGivesNoPressNoClick) {
    Load("ui_buttons");
    Button* ok = Obj("/Ok")->Get<Button>();
    // The scene binds Ok's click to Hit on this object, so its counter shows clicks without adding
    // a listener.
    Probe* probe = Obj("/Probe")->Get<Probe>();
    int downs = 0;
    ok->onPointerDown.push_back([&] { ++downs; });
    ok->interactable = false;
    // The tint follows the flag when a frame runs, so one is needed before the check.
    Frame();
    EXPECT_EQ(ok->targetGraphic->stateTint, ok->disabledColor);
    Tap({0, 0});
    EXPECT_EQ(probe->hits, 0);
    EXPECT_EQ(downs, 0);

    // Made non-interactable while held: the release still comes, the click does not.
    ok->interactable = true;
    int ups = 0;
    ok->onPointerUp.push_back([&] { ++ups; });
    world.input.PointerDown({0, 0});
    Frame();
    ok->interactable = false;
    world.input.PointerUp({0, 0});
    Frame();
    // The press callback from the first half is still attached. The refused tap left it at 0, and
    // the later press while interactable brings it to 1.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(probe->hits, 0);
}

// --- Several pointers ---

TEST_F(UiTest, EachFingerPressesAndReleasesItsOwnButton) {
    Load("ui_buttons");
    Button* ok = Obj("/Ok")->Get<Button>();
    Button* other = Obj("/Other")->Get<Button>();
    int okClicks = 0, otherClicks = 0, okUps = 0;
    ok->AddListener([&] { ++okClicks; });
    other->AddListener([&] { ++otherClicks; });
    ok->onPointerUp.push_back([&] { ++okUps; });

    // Finger 1 holds Ok; finger 2 taps Other twice meanwhile.
    world.input.PointerDown(1, {0, 0});
    Frame();
    // Two rounds show that finger 2 can press again with the same id after letting go, while
    // finger 1's hold goes on undisturbed.
    for (int i = 0; i < 2; ++i) {
        world.input.PointerDown(2, {0, -300});
        Frame();
        EXPECT_TRUE(ok->isPressed());
        EXPECT_TRUE(other->isPressed());
        world.input.PointerUp(2, {0, -300});
        Frame();
        EXPECT_TRUE(ok->isPressed()) << "the other finger's release leaves Ok held";
        EXPECT_FALSE(other->isPressed());
    }
    EXPECT_EQ(otherClicks, 2);
    EXPECT_EQ(okUps, 0);
    // The held object is looked up by pointer id, so finger 1 still reports Ok after finger 2 has
    // come and gone.
    EXPECT_EQ(ui->pressedObject(1), Obj("/Ok"));
    world.input.PointerUp(1, {0, 0});
    Frame();
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(okUps, 1);
    EXPECT_FALSE(ok->isPressed());

    // The mouse and a finger at once, both on Ok: held until the last lets go,
    // one release for the hold, a click for each.
    world.input.PointerDown(Input::kMouse, {0, 0});
    world.input.PointerDown(3, {5, 5});
    Frame();
    world.input.PointerUp(Input::kMouse, {0, 0});
    Frame();
    EXPECT_TRUE(ok->isPressed());
    // Still 1 from finger 1's earlier release: the mouse let go, but finger 3 keeps the button
    // held, so no new release is announced.
    EXPECT_EQ(okUps, 1);
    world.input.PointerUp(3, {5, 5});
    Frame();
    EXPECT_FALSE(ok->isPressed());
    EXPECT_EQ(okUps, 2);
    // One click from finger 1, one from the mouse and one from finger 3.
    EXPECT_EQ(okClicks, 3);
}

TEST_F(UiTest, ASceneSwitchReleasesEveryFingersHold) {
    Load("ui_buttons");
    Button* ok = Obj("/Ok")->Get<Button>();
    Button* other = Obj("/Other")->Get<Button>();
    // Keeping both objects across the load keeps the two pointers valid. Without this they would
    // point at destroyed buttons when the test reads them after the switch.
    world.DontDestroyOnLoad(Obj("/Ok"));
    world.DontDestroyOnLoad(Obj("/Other"));
    world.input.PointerDown(1, {0, 0});
    world.input.PointerDown(2, {0, -300});
    Frame();
    ASSERT_TRUE(ok->isPressed());
    ASSERT_TRUE(other->isPressed());
    // No PointerUp is ever sent. The switch itself has to end both holds, otherwise the surviving
    // buttons would stay pressed.
    Load("ui_buttons");
    EXPECT_FALSE(ok->isPressed());
    EXPECT_FALSE(other->isPressed());
}

TEST_F(UiTest, RemovingRunTimeListenersKeepsTheSceneBindings) {
    Load("ui_buttons");
    Button* ok = Obj("/Ok")->Get<Button>();
    Probe* probe = Obj("/Probe")->Get<Probe>();
    std::vector<std::string> order;
    // The listener records the probe's counter as it finds it. "first:1" therefore proves that the
    // scene binding had already called Hit when this ran; the reverse order would give "first:0".
    ok->AddListener([&] { order.push_back("first:" + std::to_string(probe->hits)); });
    // AddListener returns an id, which is what RemoveListener takes.
    int second = ok->AddListener([&] { order.push_back("second"); });

    // Click() fires the handlers directly, with no pointer or frame involved. The later steps use
    // Tap to cover the full path.
    ok->Click();
    EXPECT_EQ(probe->hits, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"first:1", "second"}))
        << "scene bindings run before run-time ones";

    ok->RemoveListener(second);
    order.clear();
    Tap({0, 0});
    EXPECT_EQ(probe->hits, 2);
    EXPECT_EQ(order, (std::vector<std::string>{"first:2"}));

    ok->RemoveAllListeners();
    order.clear();
    Tap({0, 0});
    EXPECT_EQ(probe->hits, 3) << "the scene-data binding stays";
    EXPECT_TRUE(order.empty());
    // The count covers run-time listeners, so it is 0 although the scene binding has just run.
    EXPECT_EQ(ok->listenerCount(), 0u);
}

TEST_F(UiTest, AListenerThatClearsTheListDuringAClickDoesNotBreakIt) {
    Load("ui_buttons");
    Button* ok = Obj("/Ok")->Get<Button>();
    int later = 0;
    // This listener empties the list while Click is going through it. The second listener must
    // still run in that click, and from the next click on neither is left.
    ok->AddListener([ok] { ok->RemoveAllListeners(); });
    ok->AddListener([&] { ++later; });
    ok->Click();
    EXPECT_EQ(later, 1) << "handlers present at the click all run";
    ok->Click();
    EXPECT_EQ(later, 1);
}

TEST_F(UiTest, AClickBindingWhoseTargetIsGoneIsLoggedNotFatal) {
    Load("ui_buttons");
    world.Destroy(Obj("/Probe"));
    Frame();
    Obj("/Ok")->Get<Button>()->Click();
    // The message gives the binding's index in the button's onClick list and the operation's name,
    // so the broken entry can be found in the scene data.
    EXPECT_TRUE(world.log.Contains("onClick[0] (Hit): its target is gone"));
}

// --- Sliders ---

TEST_F(UiTest, SliderValueMovesTheFillAndCallsHandlers) {
    Load("ui_buttons");
    Slider* s = Obj("/Volume")->Get<Slider>();
    SceneObject* fill = Obj("/Volume/Area/Fill");
    Probe* probe = Obj("/Probe")->Get<Probe>();
    EXPECT_FLOAT_EQ(fill->rect->anchorMax.x, 0.5f) << "the fill shows the scene's value from the start";
    std::vector<float> heard;
    s->AddListener([&](float v) { heard.push_back(v); });

    s->SetValue(0.25f);
    EXPECT_FLOAT_EQ(fill->rect->anchorMax.x, 0.25f);
    // A quarter of the fill's parent area, which is therefore 400 units wide.
    EXPECT_FLOAT_EQ(fill->CanvasRect().w, 100.0f);
    s->SetValue(0.25f);  // no change: no calls
    s->SetValue(7.0f);
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    EXPECT_FLOAT_EQ(fill->rect->anchorMax.x, 1.0f);
    s->SetValue(-3.0f);
    EXPECT_FLOAT_EQ(s->value(), 0.0f);
    // Four SetValue calls give three entries, since the repeated 0.25 is silent. Handlers hear the
    // clamped values: 7 arrives as 1 and -3 as 0.
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f, 0.0f}));
    EXPECT_EQ(probe->values, heard) << "a binding without an argument gets the new value";

    s->SetValueWithoutNotify(0.75f);
    EXPECT_FLOAT_EQ(fill->rect->anchorMax.x, 0.75f);
    // The fill moved to 0.75 but the list did not grow, which is the whole difference from
    // SetValue.
    EXPECT_EQ(heard.size(), 3u);

    s->minValue = 0;
    s->maxValue = 10;
    // With the range now 0 to 10, a value of 5 normalises to 0.5, and the fill follows the
    // normalised value, not the raw one.
    s->SetValue(5);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(fill->rect->anchorMax.x, 0.5f);
}

TEST_F(UiTest, DraggingTheSliderFollowsThePointer) {
    Load("ui_buttons");
    Slider* s = Obj("/Volume")->Get<Slider>();
    SceneObject* fill = Obj("/Volume/Area/Fill");
    // The slider spans x from -200 to 200.
    world.input.PointerDown({-100, 300});
    Frame();
    // The press alone sets the value: (-100 + 200) / 400 = 0.25. Moving to x = 100 gives 300 / 400
    // = 0.75, and the change in y plays no part.
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    world.input.PointerMove({100, 310});
    Frame();
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    world.input.PointerMove({900, 0});  // past the end while held: clamped
    Frame();
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    world.input.PointerUp({900, 0});
    Frame();
    world.input.PointerMove({-200, 300});  // not held any more
    Frame();
    // Had the slider still followed the pointer, x = -200 would have brought it down to 0.
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    EXPECT_FLOAT_EQ(fill->rect->anchorMax.x, 1.0f);

    s->interactable = false;
    // On an interactable slider this tap would set 0.25, so an unchanged 1 shows that it was
    // refused.
    Tap({-100, 300});
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
}

// --- Layout groups ---

class LayoutTest : public UiTest {
  protected:
    // A container of `n` children of the given size, built in code.
    SceneObject* MakeContainer(Vec2 size, int n, Vec2 childSize) {
        SceneObject* c = Box("Container", nullptr, {0, 0}, size);
        for (int i = 0; i < n; ++i) Box("Item" + std::to_string(i), c, {0, 0}, childSize);
        return c;
    }
    // The child's centre relative to the container's centre.
    static Vec2 Centre(const SceneObject& container, size_t i) {
        // Taking the difference of two canvas rectangles lets the expected numbers ignore where
        // the container sits on the canvas.
        return container.Child(i)->CanvasRect().Center() - container.CanvasRect().Center();
    }
};

TEST_F(LayoutTest, ThreeByThreeGridFillsTheContainer) {
    SceneObject* c = MakeContainer({300, 300}, 9, {10, 10});
    // At the centre, a layout that mixed up canvas and container coordinates would still give the
    // right numbers.
    c->rect->anchoredPosition = {400, -200};  // away from the canvas centre
    auto* g = c->Add<LayoutGroup>();
    g->kind = LayoutKind::Grid;
    g->spacing = 5;
    g->columns = 3;
    g->rows = 3;
    g->Rebuild();

    // Three cells share the width left after two gaps of 5, and the children's own size of 10 by
    // 10 is overridden.
    const float cell = (300.0f - 10.0f) / 3.0f;  // 96.667
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        SceneObject* tile = c->Child(i);
        EXPECT_NEAR(tile->RectSize().x, cell, 1e-3);
        EXPECT_NEAR(tile->RectSize().y, cell, 1e-3);
        // Children fill the grid row by row from the top left, so child 5 is in column 2 of row 1.
        float col = float(i % 3), row = float(i / 3);
        // The first centre is half a cell in from the left edge: -150 + 48.333 = -101.667. Each
        // further column adds a cell and a gap, 101.667, so the middle column lands on 0.
        EXPECT_NEAR(Centre(*c, i).x, -101.667f + col * (cell + 5), 1e-3);
        EXPECT_NEAR(Centre(*c, i).y, 101.667f - row * (cell + 5), 1e-3);
    }
    // The stored position is checked as well as the resulting canvas rectangle: it must be
    // relative to the container, with no trace of the container's own offset.
    EXPECT_NEAR(c->Child(0)->rect->anchoredPosition.x, -101.667f, 1e-3);
    EXPECT_NEAR(c->Child(0)->rect->anchoredPosition.y, 101.667f, 1e-3);
    EXPECT_NEAR(Centre(*c, 8).x, 101.667f, 1e-3);
    EXPECT_NEAR(Centre(*c, 8).y, -101.667f, 1e-3);
}

TEST_F(LayoutTest, GridWithFixedCellsIsAlignedAndWrapsRows) {
    SceneObject* c = MakeContainer({300, 300}, 5, {10, 10});
    auto* g = c->Add<LayoutGroup>();
    g->kind = LayoutKind::Grid;
    // No column count is given, so the number of columns follows from the cell width and the
    // container.
    g->cellSize = {100, 50};
    g->spacing = 10;
    g->childAlignment = Alignment::Top;
    g->Rebuild();
    // Two columns fit in 300 (100 + 10 + 100 + 10 + 100 = 320 does not): block 210 wide, centred.
    EXPECT_NEAR(Centre(*c, 0).x, -55, 1e-3);
    EXPECT_NEAR(Centre(*c, 1).x, 55, 1e-3);
    EXPECT_NEAR(Centre(*c, 2).x, -55, 1e-3);
    // The top row's centre is 150 - 25 = 125. Rows are 50 + 10 = 60 apart, giving 65 and then 5
    // for the fifth child, alone in its row.
    EXPECT_NEAR(Centre(*c, 0).y, 125, 1e-3);
    EXPECT_NEAR(Centre(*c, 2).y, 65, 1e-3);
    EXPECT_NEAR(Centre(*c, 4).y, 5, 1e-3);
}

TEST_F(LayoutTest, HorizontalRowSkipsHiddenChildrenAndReflowsWhenShown) {
    SceneObject* c = MakeContainer({400, 100}, 3, {100, 50});
    c->Child(1)->SetActive(false);
    auto* g = c->Add<LayoutGroup>();
    g->kind = LayoutKind::Horizontal;
    g->spacing = 10;
    g->padding = {20, 0, 0, 0};
    g->childAlignment = Alignment::Left;
    Frame();  // laid out before drawing, without an explicit rebuild
    // Left edge -200, plus 20 of padding, plus half of a 100-wide child gives -130. The next slot
    // is 110 further on, at -20, and child 2 takes it while child 1 is hidden.
    EXPECT_NEAR(Centre(*c, 0).x, -130, 1e-3);
    EXPECT_NEAR(Centre(*c, 2).x, -20, 1e-3);
    EXPECT_NEAR(Centre(*c, 0).y, 0, 1e-3);
    EXPECT_NEAR(c->Child(2)->RectSize().x, 100, 1e-3) << "sizes kept when the group does not control them";

    c->Child(1)->SetActive(true);
    Frame();
    EXPECT_NEAR(Centre(*c, 0).x, -130, 1e-3);
    EXPECT_NEAR(Centre(*c, 1).x, -20, 1e-3);
    EXPECT_NEAR(Centre(*c, 2).x, 90, 1e-3);

    Box("Late", c, {0, 0}, {50, 50});  // a child added at run time
    Frame();
    // Child 2 ends at 90 + 50 = 140. A gap of 10 and half of the new child's 50 give 175; the row
    // simply continues, with each child's own width counted.
    EXPECT_NEAR(Centre(*c, 3).x, 175, 1e-3);
}

TEST_F(LayoutTest, VerticalColumnStacksFromTheTop) {
    SceneObject* c = MakeContainer({200, 400}, 3, {80, 50});
    auto* g = c->Add<LayoutGroup>();
    g->kind = LayoutKind::Vertical;
    g->spacing = 10;
    g->padding = {10, 10, 10, 10};
    g->childAlignment = Alignment::Top;
    g->childControlWidth = true;
    g->Rebuild();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The group controls the width, so the children's 80 becomes 200 less 10 of padding on
        // each side. Their height of 50 is not controlled yet and stays.
        EXPECT_NEAR(c->Child(i)->RectSize().x, 180, 1e-3);
        EXPECT_NEAR(c->Child(i)->RectSize().y, 50, 1e-3);
        EXPECT_NEAR(Centre(*c, i).x, 0, 1e-3);
        // The first centre is 200 - 10 - 25 = 165, and each child below it is 50 + 10 lower.
        EXPECT_NEAR(Centre(*c, i).y, 165 - 60 * float(i), 1e-3);
    }
    // Bottom alignment with shared heights: the column fills the inside exactly.
    g->childAlignment = Alignment::Bottom;
    g->childControlHeight = true;
    g->Rebuild();
    // Inside the padding there are 380 units. Two gaps of 10 leave 360, or 120 each, so the column
    // reaches from 190 to -190 and the Bottom setting has no spare room to shift it.
    EXPECT_NEAR(c->Child(0)->RectSize().y, (380.0f - 20) / 3, 1e-3);
    EXPECT_NEAR(Centre(*c, 0).y, 190 - 60, 1e-3);
    EXPECT_NEAR(Centre(*c, 2).y, -190 + 60, 1e-3);
}

TEST_F(LayoutTest, SceneDataNamesLayoutKindsAndRejectsUnknownOnes) {
    using nlohmann::json;
    json good = json::parse(R"({"objects": [{"name": "Grid", "rect": {"size": [300, 300]},
        "behaviours": [{"type": "LayoutGroup", "kind": "grid", "columns": 3, "rows": 3, "spacing": 5,
                        "padding": [1, 2, 3, 4], "childAlignment": "center"}]}]})");
    std::vector<std::unique_ptr<SceneObject>> out;
    std::vector<std::string> errors;
    ASSERT_TRUE(world.BuildScene("good", good, out, errors)) << (errors.empty() ? "" : errors[0]);
    auto* g = out.at(0)->Get<LayoutGroup>();
    EXPECT_EQ(g->kind, LayoutKind::Grid);
    EXPECT_EQ(g->padding, (Padding{1, 2, 3, 4}));
    EXPECT_EQ(g->childAlignment, Alignment::Center);

    // The value is raw JSON text, so one table can hold both strings with their quotes and an
    // array of the wrong length.
    struct Case {
        const char* field;
        const char* value;
    };
    for (Case c :
         {Case{"kind", R"("diagonal")"}, Case{"padding", "[1, 2]"}, Case{"childAlignment", R"("middle")"}}) {
        SCOPED_TRACE(c.field);
        json bad = json::parse(
            std::string(
                R"({"objects": [{"name": "G", "rect": {}, "behaviours": [{"type": "LayoutGroup", ")") +
            c.field + "\": " + c.value + "}]}]}");
        // Both outputs are emptied before each build, so an error left by the previous row cannot
        // pass for this one's.
        out.clear();
        errors.clear();
        EXPECT_FALSE(world.BuildScene("bad", bad, out, errors));
        ASSERT_FALSE(errors.empty());
        // The message must name the object's path, the behaviour type and the field, which is what
        // someone editing scene data needs to find the mistake.
        EXPECT_NE(errors[0].find(std::string("/G: LayoutGroup.") + c.field), std::string::npos) << errors[0];
    }
}

// --- Group alpha, labels ---

TEST_F(UiTest, GroupAlphaMultipliesDownTheTree) {
    SceneObject* outer = Box("Outer", nullptr, {0, 0}, {400, 400});
    SceneObject* inner = Box("Inner", outer, {0, 0}, {200, 200});
    SceneObject* leaf = Box("Leaf", inner, {0, 0}, {100, 100});
    outer->Add<CanvasGroup>()->alpha = 0.5f;
    auto* innerGroup = inner->Add<CanvasGroup>();
    innerGroup->alpha = 0.5f;
    auto* image = leaf->Add<Image>();
    image->color = {1, 0, 0, 0.8f};
    // 0.8 of its own times 0.5 and 0.5 from the two groups gives 0.2. Group alpha leaves the
    // colour channels alone.
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.2f);
    EXPECT_FLOAT_EQ(image->DrawColor().r, 1.0f);

    auto elements = UiSystem::CanvasElements(world);
    // Outer and Inner have rectangles but nothing to draw, so Leaf is the single element.
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].object, leaf);
    // This is the product of the group alphas alone, 0.5 × 0.5, without the image's own 0.8.
    EXPECT_FLOAT_EQ(elements[0].alpha, 0.25f);

    innerGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(*leaf), 0.5f) << "a disabled group counts for nothing";
}

TEST_F(UiTest, TextSplitsLinesAndCountsChanges) {
    SceneObject* o = Box("Label", nullptr, {0, 0}, {400, 100});
    auto* t = o->Add<Text>();
    EXPECT_EQ(t->fontSize(), 36);
    EXPECT_TRUE(t->wrap());
    EXPECT_FALSE(t->raycastTarget);
    uint64_t v0 = t->version();
    t->SetText("第一行\r\n第二行\n\n末");
    // Both kinds of line ending split the text with no stray carriage return left behind, and the
    // blank line survives as an empty entry.
    EXPECT_EQ(t->Lines(), (std::vector<std::string>{"第一行", "第二行", "", "末"}));
    uint64_t v1 = t->version();
    EXPECT_GT(v1, v0);
    t->SetText("第一行\r\n第二行\n\n末");
    EXPECT_EQ(t->version(), v1) << "the same text is no change";
    t->SetFontSize(48);
    t->SetColor({1, 0, 0, 1});
    // Each real change raises the version by exactly one, here one for the size and one for the
    // colour.
    EXPECT_EQ(t->version(), v1 + 2);
    t->SetText("");
    // Empty text still counts as one empty line, not as no lines.
    EXPECT_EQ(t->Lines(), (std::vector<std::string>{""}));

    // A label holding empty text and an object with no label at all are told apart: the first
    // gives an empty string, the second below gives no value.
    EXPECT_EQ(UiSystem::LabelText(*o), std::optional<std::string>(""));
    SceneObject* bare = world.CreateObject("Bare");
    EXPECT_EQ(UiSystem::LabelText(*bare), std::nullopt);
}

TEST_F(UiTest, LabelTextReadsTheLabelInsideAButton) {
    Load("ui_hit");
    EXPECT_EQ(UiSystem::LabelText(*Obj("/Labelled")), std::optional<std::string>("好"));
}

TEST_F(UiTest, ARemovedSystemLeavesTheFrameAndTapsReachNothing) {
    Load("ui_hit");
    int clicks = 0;
    Obj("/Labelled")->Get<Button>()->AddListener([&clicks] { ++clicks; });
    // This tap shows that the handler works while the system is present. Without it, the unchanged
    // count at the end would prove nothing.
    Tap({0, -300});
    ASSERT_EQ(clicks, 1);
    world.Remove<UiSystem>();
    // The World owned the system, so the fixture's pointer is dead after the removal and is
    // cleared.
    ui = nullptr;
    EXPECT_EQ(world.Get<UiSystem>(), nullptr);
    Tap({0, -300});  // no interface layer delivers it
    EXPECT_EQ(clicks, 1);
}

// --- World pictures and the camera ---

TEST_F(UiTest, CameraAndSpritesMapWorldUnitsToTheCanvas) {
    SceneObject* camObj = world.CreateObject("Camera");
    camObj->localPosition = {3, 1, -10};
    auto* cam = camObj->Add<Camera2D>();
    EXPECT_FLOAT_EQ(cam->CanvasUnitsPerWorldUnit(), 100.0f) << "100 picture pixels per unit at 1080 high";
    // One unit right of the camera and one below it: (4 - 3) × 100 = 100 and (0 - 1) × 100 = -100.
    // The inverse must give back the same point.
    EXPECT_EQ(cam->WorldToCanvas({4, 0}), (Vec2{100, -100}));
    EXPECT_EQ(cam->CanvasToWorld({100, -100}), (Vec2{4, 0}));
    Rect view = cam->ViewRect();
    // At 100 canvas units per world unit, a canvas of 1920 × 1080 shows 19.2 × 10.8 world units.
    EXPECT_FLOAT_EQ(view.w, 19.2f);
    EXPECT_FLOAT_EQ(view.h, 10.8f);
    EXPECT_EQ(Camera2D::Main(world), cam);

    SceneObject* a = world.CreateObject("A");
    a->localPosition = {2, 0, 0};
    a->localScale = {2, 2};
    auto* sa = a->Add<SpriteRenderer>();
    sa->picture.file = "art/a.svg";
    sa->picture.pivot = {0.5f, 0};  // feet at the position
    sa->sortingOrder = 5;
    // 200 x 100 pixels at 100 per unit, doubled.
    Rect r = sa->WorldRect({200, 100});
    // The size is 4 × 2 units. With the pivot halfway across and at the bottom, the left edge is 2
    // - 0.5 × 4 = 0 and the bottom edge stays at the object's y of 0.
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.w, 4);
    EXPECT_FLOAT_EQ(r.h, 2);
    sa->picture.hasRect = true;  // a cut-out decides the size, not the whole image
    sa->picture.pixelRect = {0, 0, 50, 50};
    // 50 pixels at 100 per unit, doubled by the scale, is 1. The 200 × 100 passed in no longer
    // matters.
    EXPECT_EQ(sa->WorldSize({200, 100}), (Vec2{1, 1}));

    SceneObject* b = world.CreateObject("B");
    auto* sb = b->Add<SpriteRenderer>();
    sb->picture.file = "art/b.svg";
    SceneObject* c = world.CreateObject("C");
    c->Add<SpriteRenderer>();  // no picture: nothing to draw
    // A was created first but has the higher sortingOrder, so it is drawn after B, on top of it.
    EXPECT_EQ(SpriteRenderer::CollectInDrawOrder(world), (std::vector<SpriteRenderer*>{sb, sa}));
    b->SetActive(false);
    EXPECT_EQ(SpriteRenderer::CollectInDrawOrder(world), (std::vector<SpriteRenderer*>{sa}));
}

// --- Easing curves ---

TEST(CurveTest, EvaluateClampsOutsideItsKeys) {
    Curve ease;  // the default: cubic ease-in-out from (0, 0) to (1, 1)
    struct Case {
        float t, want;
    };
    // At 0.25 the curve gives 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625. Times before the first key
    // and after the last return the value of that key.
    for (Case c : {Case{-1, 0}, Case{-0.001f, 0}, Case{0, 0}, Case{0.25f, 0.15625f}, Case{0.5f, 0.5f},
                   Case{1, 1}, Case{1.5f, 1}, Case{100, 1}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(ease.Evaluate(c.t), c.want, 1e-6);
    }
    // Keys are time and value, and here they neither start at 0 nor rise. Time 2 is midway between
    // the keys and gives the mean of 5 and -5; time 0 holds at 5.
    Curve down(std::vector<Curve::Key>{{1, 5}, {3, -5}});
    EXPECT_FLOAT_EQ(down.Evaluate(0), 5);
    EXPECT_FLOAT_EQ(down.Evaluate(2), 0);
    EXPECT_FLOAT_EQ(down.Evaluate(9), -5);
}

}  // namespace

// --- Phone rules ---

TEST(PhoneRulesTest, FindsSmallButtonsAndOverlapsInTheTopLayerOnly) {
    // This test does not use the UiTest fixture, so it repeats the same setup order: register the
    // behaviours, add the system, load, then run one frame. It also has to clean up at the end
    // itself.
    const std::filesystem::path dir = jxtest::FreshDataDir("phone_rules");
    World world(TestOptions(dir));
    world.log.SetEcho(false);
    RegisterUiBehaviours(world.registry);
    world.Add<UiSystem>();
    ASSERT_TRUE(world.LoadScene("ui_phone_rules"));
    world.Frame(1.0f / 60);
    // Each call runs the check afresh on the World's present state. The texts are kept in the
    // order reported, so the comparisons below depend on that order too.
    auto faults = [&] {
        std::vector<std::string> out;
        for (const PhoneRuleFault& f : CheckPhoneRules(world)) out.push_back(f.text);
        return out;
    };
    // A button's own labels, a shared edge, an empty label, an element off the
    // canvas and a transparent one break no rule.
    EXPECT_EQ(faults(), (std::vector<std::string>{
                            "button /Small is 100 × 200, under 110 in its smaller side",
                            "overlap: /LabelA and /LabelB by 200 × 40",
                        }));
    // Under a full-canvas backdrop that takes taps only what lies above it counts.
    world.Find("/Dim")->SetActive(true);
    world.Frame(1.0f / 60);
    // The earlier faults for /Small and the two labels are still in the scene, but they lie under
    // the backdrop and drop out. TopSmall fails on its width, since the smaller of 90 and 140 is
    // what counts.
    EXPECT_EQ(faults(),
              (std::vector<std::string>{"button /Dim/TopSmall is 90 × 140, under 110 in its smaller side"}));
    world.Remove<UiSystem>();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
