// The shared pieces a field scene is made of, loaded together from the game's
// own templates as a scene would hold them: the preparation meter with its
// failure panel and its way back, and the two kinds of floating pickup.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/physics/PhysicsBehaviours.h"
#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/field/ItemFloat.h"
#include "game/inventory/ItemPickUp.h"
#include "game/register.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/PanelAnim.h"
#include "tests/game/logic_world.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60;

class FieldRigTest : public ::testing::Test {
  protected:
    FieldRigTest() : dir(jxtest::FreshDataDir("field_rig_test")) {
        std::filesystem::create_directories(dir / "assets" / "scenes");
        std::ofstream(dir / "assets" / "scenes" / "Rig.json") << R"({ "objects": [
  { "name": "Canvas", "rect": { "anchor": "stretch", "size": [0, 0] },
    "children": [ { "include": "templates/system/ChouBeiMeter.json" } ] },
  { "include": "templates/field/Pickup_xizhutiao.json", "position": [2, 1] },
  { "include": "templates/field/Pickup_hongmu.json", "position": [5, 1] },
  { "include": "templates/system/LoadingScreen.json" }
] })";
    }
    ~FieldRigTest() override {
        world.reset();
        std::filesystem::remove_all(dir);
    }
    void Open(std::optional<float> stored) {
        world = gametest::MakeLogicWorld(dir / "data", {dir / "assets", JX_ASSET_DIR});
        if (stored) world->prefs().SetFloat(kChouBeiValueKey, *stored);
        std::string log;
        bool loaded = world->LoadScene("Rig");
        for (const auto& e : world->log.Entries()) log += e.text + "\n";
        ASSERT_TRUE(loaded) << log;
        // The cover holds time until a press; let it go as a player would.
        world->input.KeyDown(eng::Key::Space);
        Frames(1);
        world->input.KeyUp(eng::Key::Space);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    std::string Label(const std::string& path) const { return world->Find(path)->Get<eng::Text>()->text(); }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
};

TEST_F(FieldRigTest, TheMeterShowsFiftyOnAFirstRunAndThePickupsGiveStripsAndRedwood) {
    Open(std::nullopt);
    EXPECT_EQ(Label("/Canvas/ChouBei/Value"), "50");
    EXPECT_FALSE(world->Find("/Canvas/ChouBei/FailedPanel")->activeSelf());
    EXPECT_EQ(world->Find("/Pickup_xizhutiao")->Get<ItemPickUp>()->itemID(), 3);
    EXPECT_EQ(world->Find("/Pickup_hongmu")->Get<ItemPickUp>()->itemID(), 4);
    EXPECT_TRUE(world->Find("/Pickup_hongmu")->Get<eng::CircleCollider2D>()->isTrigger);
    EXPECT_NE(world->Find("/Pickup_hongmu")->Get<ItemFloat>(), nullptr);
    EXPECT_FALSE(world->log.Contains("ChouBeiSyatem:"));
}

TEST_F(FieldRigTest, AValueReadAtNineShowsTheFailurePanelWhoseButtonLeadsBackToTheWorkshop) {
    Open(9);
    eng::SceneObject* failed = world->Find("/Canvas/ChouBei/FailedPanel");
    EXPECT_TRUE(failed->activeSelf());
    EXPECT_TRUE(failed->Get<PanelAnim>()->isInAnimating);
    EXPECT_EQ(Label("/Canvas/ChouBei/Value"), "9");
    Frames(40);
    world->Find("/Canvas/ChouBei/FailedPanel/BackBtn")->Get<eng::Button>()->Click();
    // The loading panel comes up; the workshop scene is the game's own, found in its assets.
    EXPECT_TRUE(world->Find("/LoadingScreen/LoadPanel")->activeSelf());
    EXPECT_FALSE(world->log.Contains("cannot be loaded"));
    EXPECT_GE(world->prefs().GetInt("previousLoadPanelIndex", -1), 0);
}

}  // namespace
}  // namespace game
