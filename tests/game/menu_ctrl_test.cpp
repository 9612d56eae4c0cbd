// The menu controller: one panel at a time whoever shows it, the backdrop
// while a panel shows, nothing opened while a story panel runs (and the walk
// buttons' group held), the slot taken by the first live controller only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "game/system/MenuCtrl.h"
#include "game/system/PanelAnim.h"
#include "tests/game/logic_world.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60;

class MenuCtrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("jx-menu-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        world = gametest::MakeLogicWorld(dir, {});
        settings = Panel("Settings");
        bag = Panel("Bag");
        work = Panel("Work");
        backdrop = world->CreateObject("Backdrop");
        backdrop->SetActive(false);
        story = world->CreateObject("Story");
        story->SetActive(false);
        controls = world->CreateObject("Controls")->Add<eng::CanvasGroup>();
        menu = world->CreateObject("Menu")->Add<MenuCtrl>();
        menu->workshopSettingPanel.Set(settings);
        menu->workshop_BagPanel.Set(bag);
        menu->workshopWorkPanel.Set(work);
        menu->backdrop.Set(backdrop);
        menu->storyPanels = {eng::Ref<eng::SceneObject>(story)};
        menu->lockedControls = {eng::Ref<eng::CanvasGroup>(controls)};
        Frames(1);
    }
    void TearDown() override {
        world.reset();
        std::filesystem::remove_all(dir);
    }
    eng::SceneObject* Panel(const std::string& name) {
        auto* obj = world->CreateObject(name);
        obj->SetActive(false);
        obj->rect = eng::RectPlacement{};
        obj->Add<PanelAnim>();
        return obj;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    eng::SceneObject *settings, *bag, *work, *backdrop, *story;
    eng::CanvasGroup* controls;
    MenuCtrl* menu;
};

TEST_F(MenuCtrlTest, TheFirstLiveControllerTakesTheSlot) {
    EXPECT_EQ(MenuCtrl::menuCtrl.Get(), menu);
    MenuCtrl* second = world->CreateObject("Menu2")->Add<MenuCtrl>();
    Frames(1);
    EXPECT_EQ(MenuCtrl::menuCtrl.Get(), menu);
    world->Destroy(&menu->object());
    Frames(1);
    EXPECT_EQ(MenuCtrl::menuCtrl.Get(), nullptr);
    (void)second;
}

TEST_F(MenuCtrlTest, OpeningAPanelSendsTheOpenOneAwayAndTheBackdropFollows) {
    menu->OpenWorkshopSettingPanel();
    EXPECT_TRUE(settings->activeSelf());
    EXPECT_EQ(menu->panelAnim.Get(), settings->Get<PanelAnim>());
    Frames(1);
    EXPECT_TRUE(backdrop->activeSelf());
    Frames(40);
    menu->OpenWorkshop_BagPanel();
    EXPECT_EQ(menu->current(), bag);
    Frames(40);
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_TRUE(bag->activeSelf());
    EXPECT_TRUE(backdrop->activeSelf());
    menu->CloseWorkshop_BagPanel();
    Frames(40);
    EXPECT_FALSE(bag->activeSelf());
    EXPECT_FALSE(backdrop->activeSelf());
}

// Opened over one still sliding in: the old one's slide-out is dropped by its
// PanelAnim, so the controller asks again until it goes.
TEST_F(MenuCtrlTest, APanelStillSlidingInIsSentAwayOnceItHasArrived) {
    menu->OpenWorkshopSettingPanel();
    Frames(5);
    menu->OpenWorkshop_BagPanel();
    EXPECT_TRUE(settings->Get<PanelAnim>()->isInAnimating);
    Frames(80);
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_TRUE(bag->activeSelf());
}

TEST_F(MenuCtrlTest, APanelShownByOtherCodeIsTheNewestAndStays) {
    menu->OpenWorkshop_BagPanel();
    Frames(40);
    work->SetActive(true);  // an interaction point opens its own panel
    work->Get<PanelAnim>()->PlayInAnim();
    Frames(40);
    EXPECT_TRUE(work->activeSelf());
    EXPECT_FALSE(bag->activeSelf());
    EXPECT_EQ(menu->current(), work);
}

// A panel of the scene's own (the title screen) named among otherPanels is one
// of the menu's: the backdrop shows under it, a menu panel opened over it
// sends it away, and once both are gone nothing counts as showing.
TEST_F(MenuCtrlTest, OtherPanelsAreKeptOneAtATimeWithTheMenusOwn) {
    eng::SceneObject* title = Panel("Title");
    menu->otherPanels = {eng::Ref<eng::SceneObject>(title)};
    EXPECT_FALSE(menu->AnyPanelShown());
    title->SetActive(true);
    title->Get<PanelAnim>()->PlayInAnim();
    EXPECT_TRUE(menu->AnyPanelShown());
    Frames(40);
    EXPECT_TRUE(backdrop->activeSelf());
    menu->OpenWorkshopSettingPanel();
    Frames(40);
    EXPECT_FALSE(title->activeSelf());
    EXPECT_TRUE(settings->activeSelf());
    menu->CloseWorkshopSettingPanel();
    Frames(40);
    EXPECT_FALSE(menu->AnyPanelShown());
    EXPECT_FALSE(backdrop->activeSelf());
}

TEST_F(MenuCtrlTest, WhileAStoryPanelRunsNothingOpensAndTheControlsTakeNoTaps) {
    story->SetActive(true);
    Frames(1);
    menu->OpenWorkshop_BagPanel();
    menu->OpenWorkshopSettingPanel();
    Frames(40);
    EXPECT_FALSE(bag->activeSelf());
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_FALSE(controls->interactable);
    story->SetActive(false);
    menu->OpenWorkshop_BagPanel();  // the first press after the story goes counts
    EXPECT_TRUE(bag->activeSelf());
    Frames(1);
    EXPECT_TRUE(controls->interactable);
}

TEST_F(MenuCtrlTest, APanelTheSceneLacksIsLoggedAndNothingHappens) {
    menu->OpenWorkshop_GrandpaNotePanel();
    menu->CloseBambooForest_LubanMemoryPanel();
    Frames(1);
    EXPECT_FALSE(backdrop->activeSelf());
    EXPECT_TRUE(world->log.Contains("workshop_GrandpaNotePanel is not a panel"));
}

}  // namespace
}  // namespace game
