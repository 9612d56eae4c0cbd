// The preparation meter, frame by frame: what the bar, the number and the fill
// show for each stored value, when the failure panel slides in (one frame after
// the change that reaches 10, on the first frame for a value read at 10 or
// below), what stays frozen afterwards, and what is stored when.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/PanelAnim.h"

namespace game {
namespace {

// Builds a preparation meter by hand on a headless world, so each test fixes the stored value, the
// frames that pass and the expected display. MakeWorld writes the preference and wires the meter
// while its root is hidden; ShowMeter activates it, and the tests then step frames and read label,
// bar, fill and panels. AddChouBei and ReduceChouBei store their result at once, while the label
// and fill follow on the next frame. A further MakeWorld destroys the previous world, so objects
// fetched earlier must not be used after it.
constexpr float kFrame = 1.0f / 60;
const eng::Color kNormalFill{0.4f, 0.7f, 0.3f, 1};

TEST(ShortestDecimal, WholeValuesHaveNoPointAndFractionsRoundTrip) {
    struct Case {
        float value;
        const char* text;
    };
    for (Case c :
         {Case{50, "50"}, Case{45.5f, "45.5"}, Case{110, "110"}, Case{0, "0"}, Case{-5, "-5"},
          Case{0.1f, "0.1"}, Case{30.000002f, "30.000002"}, Case{1e7f, "10000000"}, Case{1e-3f, "0.001"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortestDecimal(c.value), c.text);
    }
}

class MeterTest : public ::testing::Test {
  protected:
    MeterTest() : dir(jxtest::FreshDataDir("choubei_test")) {}
    ~MeterTest() override {
        // The world goes before its folder is deleted, so whatever it still does while closing
        // down finds the folder in place.
        world.reset();
        std::filesystem::remove_all(dir);
    }

    // A world whose store holds `stored` (nothing when unset) and a hidden meter
    // with its bar, fill, label, tips and failure panel; ShowMeter creates it.
    void MakeWorld(std::optional<float> stored = std::nullopt) {
        eng::WorldOptions o;
        o.dataDir = dir;
        o.headless = true;
        world = std::make_unique<eng::World>(o);
        world->log.SetEcho(false);
        // Written before the meter exists, so the meter starts from this value. With no value the
        // key stays absent, which is how a first run is played and why such tests begin at 50.
        if (stored) world->prefs().SetFloat(kChouBeiValueKey, *stored);

        eng::SceneObject* root = Ui("ChouBei", nullptr);
        // The root is inactive before the meter is added to it, which holds the meter back until
        // the slider, fill, label and panels below have been set.
        root->SetActive(false);
        eng::SceneObject* bar = Ui("Bar", root);
        eng::SceneObject* fillObj = Ui("Fill", bar);
        fill = fillObj->Add<eng::Image>();
        fill->color = kNormalFill;
        slider = bar->Add<eng::Slider>();
        slider->fillRect.Set(fillObj);
        label = Ui("Value", root)->Add<eng::Text>();
        // The tips and the failure panel are root objects of their own, so each one's active state
        // belongs to it alone and not to the meter's hidden root.
        addTip = Panel("AddTip");
        reduceTip = Panel("ReduceTip");
        failed = Panel("FailedPanel");
        meter = root->Add<ChouBeiSyatem>();
        meter->chouBeiValueSlider.Set(slider);
        meter->sliderFill.Set(fill);
        meter->chouBeiValueText.Set(label);
        meter->chouBeiAddTip.Set(addTip);
        meter->chouBeiReduceTip.Set(reduceTip);
        meter->failedPanel.Set(failed);
    }
    eng::SceneObject* Ui(const std::string& name, eng::SceneObject* parent) {
        eng::SceneObject* o = world->CreateObject(name, parent);
        o->rect = eng::RectPlacement{};
        return o;
    }
    eng::SceneObject* Panel(const std::string& name) {
        eng::SceneObject* o = Ui(name, nullptr);
        o->SetActive(false);
        o->Add<PanelAnim>();
        return o;
    }
    void ShowMeter() { meter->object().SetActive(true); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    bool Red() const { return fill->color == eng::Color{1, 0, 0, 1}; }
    // Being active is not enough, as the panel's own animation must be running too. Only objects
    // made by Panel may be passed, since the PanelAnim is used without a check.
    static bool SlidingIn(eng::SceneObject* panel) {
        return panel->activeSelf() && panel->Get<PanelAnim>()->isInAnimating;
    }
    // The fallback of -1 means the key is missing; no test here stores -1 as a value.
    float Stored() const { return world->prefs().GetFloat(kChouBeiValueKey, -1); }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    // These pointers are owned by the world and are unset until MakeWorld has run.
    ChouBeiSyatem* meter;
    eng::Slider* slider;
    eng::Image* fill;
    eng::Text* label;
    eng::SceneObject *addTip, *reduceTip, *failed;
};

TEST_F(MeterTest, WhatTheMeterShowsOnTheFirstFrameForEachStoredValue) {
    struct Case {
        std::optional<float> stored;
        const char* label;
        float bar;
        bool red, failedPanel;
    };
    // The rows sit on both sides of each limit: 30.5 keeps the normal fill and 30 is red, 11 keeps
    // the panel away and 10 brings it. The bar is the value divided by 100 and held between 0 and
    // 1, so -3 gives an empty bar although the label still says -3.
    const Case cases[] = {
        {std::nullopt, "50", 0.5f, false, false},  // first run
        {30.5f, "30.5", 0.305f, false, false},
        {30, "30", 0.3f, true, false},
        {11, "11", 0.11f, true, false},
        {10, "10", 0.1f, true, true},
        {9, "9", 0.09f, true, true},
        {-3, "-3", 0, true, true},
        {110, "110", 1, false, false},  // the number passes 100, the bar stays full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MakeWorld(c.stored);
        ShowMeter();
        EXPECT_FALSE(failed->activeSelf());  // nothing before the first frame
        Frames(1);
        EXPECT_EQ(label->text(), c.label);
        EXPECT_FLOAT_EQ(slider->value(), c.bar);
        EXPECT_EQ(Red(), c.red);
        EXPECT_EQ(SlidingIn(failed), c.failedPanel);
        // The meter stops checking once it has brought up the failure panel.
        EXPECT_EQ(meter->needCheck(), !c.failedPanel);
    }
}

TEST_F(MeterTest, FourDropsOfFiveTurnTheFillRedOnTheNextFrameAndItStaysRed) {
    MakeWorld();
    ShowMeter();
    Frames(1);
    // No frame runs between the four drops, so 50 - 4 x 5 = 30 is reached before the display is
    // refreshed, and 30 itself already counts as red.
    for (int i = 0; i < 4; ++i) meter->ReduceChouBei(5);
    EXPECT_EQ(label->text(), "50");  // the display follows on the next frame
    EXPECT_FALSE(Red());
    Frames(1);
    EXPECT_EQ(label->text(), "30");
    EXPECT_TRUE(Red());
    meter->ReduceChouBei(5);
    Frames(1);
    EXPECT_TRUE(Red());
    // 25 + 10 = 35 lies above the red limit again, so only the lasting colour can explain a red
    // fill here.
    meter->AddChouBei(10);
    Frames(1);
    EXPECT_EQ(label->text(), "35");
    EXPECT_TRUE(Red());  // nothing turns it back in this scene
    EXPECT_EQ(Stored(), 35);
}

TEST_F(MeterTest, ReachingTenSlidesTheFailurePanelInOneFrameLater) {
    struct Case {
        float from, drop;
    };
    for (Case c : {Case{15, 5}, Case{11, 1}}) {
        SCOPED_TRACE(c.from);
        MakeWorld(c.from);
        ShowMeter();
        // This frame handles the starting value, 15 or 11, which is above 10 and must not bring
        // the panel; the drop then lands exactly on 10.
        Frames(1);
        meter->ReduceChouBei(c.drop);
        EXPECT_FALSE(failed->activeSelf());
        Frames(1);
        EXPECT_TRUE(SlidingIn(failed));
        EXPECT_EQ(label->text(), "10");
    }
}

TEST_F(MeterTest, AfterTheFailurePanelTheDisplayFreezesButChangesStillCount) {
    MakeWorld(9);
    ShowMeter();
    Frames(1);
    ASSERT_TRUE(SlidingIn(failed));
    // Forty frames are two thirds of a second, enough for the slide in to finish before the slide
    // out is started; the second forty let the panel deactivate itself.
    Frames(40);
    failed->Get<PanelAnim>()->PlayOutAnim();
    Frames(40);
    ASSERT_FALSE(failed->activeSelf());
    meter->AddChouBei(10);
    Frames(2);
    EXPECT_EQ(label->text(), "9");  // frozen
    EXPECT_FLOAT_EQ(slider->value(), 0.09f);
    EXPECT_TRUE(SlidingIn(addTip));  // the tip still shows
    EXPECT_EQ(Stored(), 19);
    // 19 - 15 = 4 is a second fall below 10, which would bring the panel again if the meter were
    // still checking.
    meter->ReduceChouBei(15);
    Frames(2);
    EXPECT_FALSE(failed->activeSelf());  // not shown again by this meter
    EXPECT_TRUE(SlidingIn(reduceTip));
    EXPECT_EQ(Stored(), 4);
}

TEST_F(MeterTest, EachChangeIsStoredAtOnceWithItsTip) {
    MakeWorld();
    ShowMeter();
    // No frame has run yet, so the stored 60 shows that the starting 50 is in place as soon as the
    // meter is activated.
    meter->AddChouBei(10);
    EXPECT_EQ(Stored(), 60);
    EXPECT_TRUE(SlidingIn(addTip));
    EXPECT_FALSE(reduceTip->activeSelf());
    meter->ReduceChouBei(2.5f);
    EXPECT_EQ(Stored(), 57.5f);
    EXPECT_TRUE(SlidingIn(reduceTip));
    Frames(1);
    EXPECT_EQ(label->text(), "57.5");
}

TEST_F(MeterTest, AResetOfAllKeysLeavesTheValueInMemoryAndQuitStoresItAgain) {
    MakeWorld(42);
    ShowMeter();
    Frames(1);
    // Removes the key behind the meter's back. The label keeps showing 42 because the meter works
    // from its own copy, and quitting writes that copy back.
    world->prefs().DeleteAll();
    EXPECT_EQ(Stored(), -1);
    Frames(1);
    EXPECT_EQ(label->text(), "42");
    world->SendAppQuit();
    EXPECT_EQ(Stored(), 42);
    // The flush reached the disk: a fresh store over the same folder reads it.
    world.reset();
    eng::WorldOptions o;
    o.dataDir = dir;
    o.headless = true;
    eng::World again(o);
    again.log.SetEcho(false);
    EXPECT_EQ(again.prefs().GetFloat(kChouBeiValueKey, -1), 42);
}

TEST_F(MeterTest, TheNewestScenesMeterTakesTheSlot) {
    MakeWorld();
    ShowMeter();
    EXPECT_EQ(ChouBeiSyatem::instance.Get(), meter);
    world->Destroy(&meter->object());
    // One frame passes before the slot is read, and by then it must be empty. The fixture's meter
    // pointer is stale until the next MakeWorld sets it.
    Frames(1);
    EXPECT_EQ(ChouBeiSyatem::instance.Get(), nullptr);
    MakeWorld();
    ShowMeter();
    EXPECT_EQ(ChouBeiSyatem::instance.Get(), meter);
}

}  // namespace
}  // namespace game
