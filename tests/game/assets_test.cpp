// Every data file the game ships is read and built as the game would read it,
// one case per file: a scene, a template, the item catalogue or an animation
// controller that does not load fails here, not in front of a player.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/register.h"
#include "tests/game/logic_world.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The JSON files under assets/, as paths relative to it ("scenes/WorkshopScene.json").
std::vector<std::string> AssetFiles() {
    std::vector<std::string> out;
    const fs::path root = JX_ASSET_DIR;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json")
            out.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// True when some asset file places `file` with {"include": file}.
bool IsIncluded(const std::string& file) {
    const std::string wanted = "\"include\": \"" + file + "\"";
    for (const auto& other : AssetFiles()) {
        std::ifstream in(fs::path(JX_ASSET_DIR) / other, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find(wanted) != std::string::npos) return true;
    }
    return false;
}

class AssetFileTest : public ::testing::TestWithParam<std::string> {
  protected:
    AssetFileTest() {
        world = gametest::MakeLogicWorld(
            fs::path(::testing::TempDir()) / ("assets_test_" + std::to_string(::getpid())),
            {JX_GEN_ASSET_DIR, JX_ASSET_DIR});
    }
    ~AssetFileTest() override {
        fs::path dir = world->options().dataDir;
        world.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::unique_ptr<eng::World> world;
};

TEST_P(AssetFileTest, LoadsWithoutAFault) {
    const std::string file = GetParam();
    const std::string folder = file.substr(0, file.find('/'));
    std::vector<std::string> errors;
    if (folder == "anim") {
        EXPECT_NE(eng::AnimController::Load(file, *world, errors), nullptr);
    } else {
        std::string error;
        auto path = world->FindAsset(file);
        ASSERT_TRUE(path);
        std::optional<nlohmann::json> data = eng::ReadJsonFile(*path, file, error);
        ASSERT_TRUE(data) << error;
        if (folder == "scenes") {
            std::vector<std::unique_ptr<eng::SceneObject>> roots;
            const std::string name = fs::path(file).stem().string();
            EXPECT_TRUE(world->BuildScene(name, *data, roots, errors));
            EXPECT_FALSE(roots.empty());
        } else if (folder == "templates") {
            // Built detached as the game reads it: its own references resolved,
            // those into a scene left to the scene that places it. A file that
            // scenes include is placed under a parent first ("~/" then names
            // what that parent holds); any other is copied on its own.
            nlohmann::json def = *data;
            if (IsIncluded(file)) def = {{"name", "Parent"}, {"children", {{{"include", file}}}}};
            eng::SceneBuilder builder(*world, file);
            auto obj = builder.BuildObject(def, nullptr);
            builder.ResolveDeferred(obj.get(), nullptr, true);
            errors = builder.errors();
            EXPECT_NE(obj, nullptr);
        } else if (folder == "data" && file == "data/items.json") {
            // The references the inventory requires all name one stand-in object.
            nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
                {"name": "Inventory", "behaviours": [{"type": "InventorySystem", "bagSlot": "/Bag",
                    "descriptionText": "/Bag", "luBanMemPiece1": "/Bag", "luBanMemPiece2": "/Bag",
                    "luBanMemPiece3": "/Bag", "tool": "/Bag"}]},
                {"name": "Bag", "behaviours": [{"type": "Text"}]}]})");
            scene["objects"][0]["behaviours"][0]["allItems"] = file;
            std::vector<std::unique_ptr<eng::SceneObject>> roots;
            EXPECT_TRUE(world->BuildScene("catalogue", scene, roots, errors));
        } else {
            ADD_FAILURE() << "no test reads " << file << "; say here how the game reads it";
        }
    }
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    EXPECT_TRUE(errors.empty()) << all;
}

// Every button a player can tap is at least 110 canvas units in its smaller
// side (about 48 dp on a 6-inch phone), wherever it sits: in a scene, or in a
// template laid out under a full-screen parent. The picture may be smaller;
// the rectangle that takes the tap may not.
void CollectSmallButtons(const eng::SceneObject& o, std::vector<std::string>& out) {
    if (o.Get<eng::Button>()) {
        const eng::Rect r = o.CanvasRect();
        const float smaller = std::min(r.w, r.h);
        if (smaller < 110.0f)
            out.push_back(o.Path() + ": " + std::to_string(int(r.w)) + " x " + std::to_string(int(r.h)));
    }
    for (const auto& c : o.children()) CollectSmallButtons(*c, out);
}

TEST_P(AssetFileTest, EveryButtonTakesTapsOverAtLeast110Units) {
    const std::string file = GetParam();
    const std::string folder = file.substr(0, file.find('/'));
    if (folder != "scenes" && folder != "templates") GTEST_SKIP() << "holds no buttons";
    std::string error;
    auto path = world->FindAsset(file);
    ASSERT_TRUE(path);
    std::optional<nlohmann::json> data = eng::ReadJsonFile(*path, file, error);
    ASSERT_TRUE(data) << error;
    std::vector<std::string> small;
    if (folder == "scenes") {
        std::vector<std::unique_ptr<eng::SceneObject>> roots;
        std::vector<std::string> errors;
        ASSERT_TRUE(world->BuildScene(fs::path(file).stem().string(), *data, roots, errors));
        for (const auto& r : roots) CollectSmallButtons(*r, small);
    } else {
        nlohmann::json def = {{"name", "Canvas"},
                              {"rect", {{"anchor", "stretch"}, {"size", {0, 0}}}},
                              {"children", {{{"include", file}}}}};
        eng::SceneBuilder builder(*world, file);
        auto obj = builder.BuildObject(def, nullptr);
        ASSERT_NE(obj, nullptr);
        CollectSmallButtons(*obj, small);
    }
    std::string all;
    for (const auto& e : small) all += "  " + e + "\n";
    EXPECT_TRUE(small.empty()) << "buttons under 110 units in " << file << ":\n" << all;
}

// A new field scene is its ground and scenery plus the rig: the shared
// templates hold together with nothing copied from the workshop. (The
// toolbar's message button opens the message panel, whose visitor button
// still opens Uncle Zhang's dialogue, which points at the guide line.)
TEST_F(AssetFileTest, AFieldSceneOfGroundAndTheRigAloneLoads) {
    const nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Main Camera", "behaviours": [{"type": "Camera2D", "size": 5.4}]},
        {"name": "Ground", "position": [0, -3.9], "layer": 8, "behaviours": [{"type": "BoxCollider2D", "size": [30, 1]}]},
        {"include": "templates/rig/Input.json"},
        {"include": "templates/rig/Player.json", "position": [0, -2.4]},
        {"include": "templates/rig/Systems.json", "set": {"AudioManager.bgmClip": "workshop_bgm"}},
        {"include": "templates/rig/Inventory.json"},
        {"include": "templates/rig/Menu.json"},
        {"name": "Canvas", "rect": {"anchor": "stretch", "size": [0, 0]}, "children": [
            {"include": "templates/rig/Toolbar.json"},
            {"include": "templates/rig/Controls.json"},
            {"include": "templates/rig/MenuBackdrop.json"},
            {"include": "templates/workshop/SettingsPanel.json"},
            {"include": "templates/BagPanel.json"},
            {"include": "templates/workshop/MessagePanel.json"},
            {"include": "templates/workshop/ZhangBoPanel.json"},
            {"include": "templates/workshop/GuideLine.json"}]}]})");
    std::vector<std::unique_ptr<eng::SceneObject>> roots;
    std::vector<std::string> errors;
    EXPECT_TRUE(world->BuildScene("Field", scene, roots, errors)) << (errors.empty() ? "" : errors[0]);
}

INSTANTIATE_TEST_SUITE_P(Assets, AssetFileTest, ::testing::ValuesIn(AssetFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace game
