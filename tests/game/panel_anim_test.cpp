// The sliding panel: where it rests, how long a slide takes, which requests are
// dropped while one runs, the self-timed slides (autoOut, animInStart) and the
// "LoadPanel" cover that stays visible in place.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/World.h"
#include "game/system/PanelAnim.h"
#include "tests/game/logic_world.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60;
const char* kMissingEffect = "未找到名为 panelOut 的音效";

class PanelAnimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("jx-panel-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        world = gametest::MakeLogicWorld(dir, {});
    }
    void TearDown() override {
        world.reset();
        std::filesystem::remove_all(dir);
    }
    // A hidden interface panel laid out at (100, 50); fields set before it is first shown.
    PanelAnim* MakePanel(const std::string& tag = "Untagged") {
        auto* obj = world->CreateObject("Panel");
        obj->SetActive(false);
        obj->tag = tag;
        obj->rect = eng::RectPlacement{};
        obj->rect->anchoredPosition = {100, 50};
        obj->rect->sizeDelta = {400, 300};
        return obj->Add<PanelAnim>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    eng::Vec2 Pos(PanelAnim* p) { return p->object().CanvasPosition(); }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
};

TEST_F(PanelAnimTest, ASlideInTakesHalfASecondFromTheHiddenPlace) {
    PanelAnim* p = MakePanel();
    p->PlayInAnim();
    // Shown at once, standing at the hidden place 2200 above, the slide flagged.
    EXPECT_TRUE(p->object().activeSelf());
    EXPECT_TRUE(p->isInAnimating);
    EXPECT_FLOAT_EQ(Pos(p).x, 100);
    EXPECT_FLOAT_EQ(Pos(p).y, 2250);
    Frames(15);  // a quarter second: half way along the ease-in-out, still moving
    EXPECT_TRUE(p->isInAnimating);
    EXPECT_GT(Pos(p).y, 50);
    EXPECT_LT(Pos(p).y, 2250);
    Frames(16);
    EXPECT_FALSE(p->isInAnimating);
    EXPECT_FLOAT_EQ(Pos(p).y, 50);
    EXPECT_EQ(p->object().WorldPosition().z, 0);
}

TEST_F(PanelAnimTest, RequestsDuringASlideAreDropped) {
    PanelAnim* p = MakePanel();
    p->inWithSfx = true;
    p->PlayInAnim();
    Frames(5);
    p->PlayInAnim();   // only keeps it shown
    p->PlayOutAnim();  // dropped, not queued
    EXPECT_EQ(world->log.Count(kMissingEffect), 1);
    Frames(40);
    EXPECT_TRUE(p->object().activeSelf());
    EXPECT_FLOAT_EQ(Pos(p).y, 50);
    EXPECT_FALSE(p->isInAnimating);
    EXPECT_FALSE(p->isOutAnimating);
}

TEST_F(PanelAnimTest, PlayOutRightAfterPlayInInTheSameFrameLeavesThePanelShown) {
    PanelAnim* p = MakePanel();
    p->PlayInAnim();
    p->PlayOutAnim();
    Frames(40);
    EXPECT_TRUE(p->object().activeSelf());
    EXPECT_FLOAT_EQ(Pos(p).y, 50);
}

TEST_F(PanelAnimTest, PlayInOnAShownIdlePanelJumpsBackAndSlidesAgain) {
    PanelAnim* p = MakePanel();
    p->inWithSfx = true;
    p->PlayInAnim();
    Frames(40);
    p->PlayInAnim();
    EXPECT_FLOAT_EQ(Pos(p).y, 2250);
    EXPECT_TRUE(p->isInAnimating);
    EXPECT_EQ(world->log.Count(kMissingEffect), 2);
}

TEST_F(PanelAnimTest, SlideOutHidesThePanelAtTheEnd) {
    PanelAnim* p = MakePanel();
    p->PlayInAnim();
    Frames(40);
    p->PlayOutAnim();
    EXPECT_TRUE(p->isOutAnimating);
    Frames(29);
    EXPECT_TRUE(p->object().activeSelf());
    Frames(2);
    EXPECT_FALSE(p->object().activeSelf());
    EXPECT_FALSE(p->isOutAnimating);
    EXPECT_FLOAT_EQ(Pos(p).y, 2250);
    // On a hidden panel a slide out cannot start.
    p->PlayOutAnim();
    EXPECT_FALSE(p->isOutAnimating);
}

TEST_F(PanelAnimTest, AutoOutSlidesOutThreeSecondsAfterShowingAndCarriesTheTimer) {
    PanelAnim* p = MakePanel();
    p->autoOut = true;
    p->PlayInAnim();
    Frames(31);
    EXPECT_FALSE(p->isInAnimating);  // fully in after 0.5 s
    Frames(180 - 31 - 2);
    EXPECT_FALSE(p->isOutAnimating);
    Frames(3);
    EXPECT_TRUE(p->isOutAnimating);  // starts out at 3 s
    Frames(31);
    EXPECT_FALSE(p->object().activeSelf());  // hidden at about 3.5 s
    // Shown again: the half second of the slide out is carried, so it leaves about 2.5 s later.
    p->PlayInAnim();
    Frames(145);
    EXPECT_FALSE(p->isOutAnimating);
    Frames(10);
    EXPECT_TRUE(p->isOutAnimating);
}

TEST_F(PanelAnimTest, AnimInStartWithNoDelaySlidesInOnTheFirstActiveFrame) {
    PanelAnim* p = MakePanel();
    p->animInStart = true;
    p->startDelayTime = 0;
    p->object().SetActive(true);
    EXPECT_FALSE(p->isInAnimating);
    Frames(2);
    EXPECT_TRUE(p->isInAnimating);
    EXPECT_FALSE(p->animInStart);
}

TEST_F(PanelAnimTest, ALoadPanelIsSeenInPlaceAndSlidesAwayWhenAsked) {
    PanelAnim* p = MakePanel("LoadPanel");
    p->object().SetActive(true);
    EXPECT_FLOAT_EQ(Pos(p).y, 50);
    p->PlayOutAnim();
    Frames(31);
    EXPECT_FALSE(p->object().activeSelf());
    EXPECT_FLOAT_EQ(Pos(p).y, 2250);
}

TEST_F(PanelAnimTest, ANegativeXHideSlidesInFromTheLeft) {
    PanelAnim* p = MakePanel();
    p->xHide = -1500;
    p->yHide = 0;
    p->PlayInAnim();
    EXPECT_FLOAT_EQ(Pos(p).x, -1400);
    EXPECT_FLOAT_EQ(Pos(p).y, 50);
    Frames(10);
    EXPECT_GT(Pos(p).x, -1400);
    EXPECT_LT(Pos(p).x, 100);
    EXPECT_FLOAT_EQ(Pos(p).y, 50);
}

TEST_F(PanelAnimTest, NothingMovesWhileTheGameIsPaused) {
    PanelAnim* p = MakePanel();
    p->PlayInAnim();
    world->time.SetTimeScale(0);
    Frames(120);
    EXPECT_TRUE(p->isInAnimating);
    EXPECT_FLOAT_EQ(Pos(p).y, 2250);
    world->time.SetTimeScale(1);
    Frames(31);
    EXPECT_FALSE(p->isInAnimating);
}

TEST_F(PanelAnimTest, HidingThePanelMidSlideFreesItForTheNextShowing) {
    PanelAnim* p = MakePanel();
    p->PlayInAnim();
    Frames(5);
    p->object().SetActive(false);
    p->PlayInAnim();
    EXPECT_TRUE(p->isInAnimating);
    EXPECT_FLOAT_EQ(Pos(p).y, 2250);
}

}  // namespace
}  // namespace game
