// The asset check over the shipped scenes with one effect taken out of one
// scene's effect list: each behaviour whose code plays that effect in that
// scene is named, and nothing else. A behaviour that stops declaring the
// effects it plays (or a scene that loses the behaviour) fails here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/scene/AssetCheck.h"
#include "engine/scene/World.h"
#include "tests/game/logic_world.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Row {
    const char* scene;
    const char* effect;              // taken out of the scene's list
    std::set<std::string> playedBy;  // the behaviour types then named
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.scene << " without " << r.effect;
}

// Calls `f` on the scene's AudioManager list: the "set" of the placed shared
// systems, else the behaviour's own field.
bool WithEffectList(json& scene, const std::function<void(json&)>& f) {
    const std::string key = "AudioManager.sfxClips";
    for (auto& o : scene["objects"]) {
        if (o.value("include", "") == "templates/rig/Systems.json") {
            if (!o.contains("set") || !o["set"].contains(key)) {
                // The list the shared file gives, made the scene's own to edit.
                std::string error;
                auto rig = eng::ReadJsonFile(fs::path(JX_ASSET_DIR) / "templates/rig/Systems.json",
                                             "templates/rig/Systems.json", error);
                for (const auto& b : (*rig)["behaviours"])
                    if (b["type"] == "AudioManager") o["set"][key] = b["sfxClips"];
            }
            f(o["set"][key]);
            return true;
        }
        if (o.contains("behaviours"))
            for (auto& b : o["behaviours"])
                if (b.value("type", "") == "AudioManager") {
                    f(b["sfxClips"]);
                    return true;
                }
    }
    return false;
}

class EffectListTest : public ::testing::TestWithParam<Row> {
  protected:
    EffectListTest() {
        base_ = fs::path(::testing::TempDir()) / ("validate_test_" + std::to_string(::getpid()));
        fs::create_directories(base_ / "assets" / "scenes");
        world_ = gametest::MakeLogicWorld(base_ / "data", {base_ / "assets", JX_GEN_ASSET_DIR, JX_ASSET_DIR});
    }
    ~EffectListTest() override {
        world_.reset();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    fs::path base_;
    std::unique_ptr<eng::World> world_;
};

TEST_P(EffectListTest, NamesEveryBehaviourThatPlaysTheMissingEffect) {
    const Row& row = GetParam();
    const std::string file = std::string("scenes/") + row.scene + ".json";
    std::string error;
    std::optional<json> scene = eng::ReadJsonFile(fs::path(JX_ASSET_DIR) / file, file, error);
    ASSERT_TRUE(scene) << error;
    bool had = false;
    ASSERT_TRUE(WithEffectList(*scene,
                               [&](json& list) {
                                   for (auto it = list.begin(); it != list.end();)
                                       if (*it == row.effect) {
                                           it = list.erase(it);
                                           had = true;
                                       } else {
                                           ++it;
                                       }
                               }))
        << file << " has no effect list";
    ASSERT_TRUE(had) << file << " does not list " << row.effect;
    std::ofstream(base_ / "assets" / file, std::ios::binary) << scene->dump(1);

    eng::AssetCheckReport report = eng::CheckAssets(*world_);
    std::set<std::string> named;
    std::string others;
    const std::string plays = ": plays the effect \"" + std::string(row.effect) + "\"";
    for (const auto& p : report.problems) {
        const size_t at = p.find(plays);
        if (p.rfind(file + ": ", 0) != 0 || at == std::string::npos) {
            others += "  " + p + "\n";
            continue;
        }
        // "scenes/X.json: /Path: Type: plays ..." or, for a copy, "... Type (copied by ...): plays ..."
        std::string head = p.substr(0, at);
        if (size_t copied = head.find(" (copied by "); copied != std::string::npos) head.resize(copied);
        named.insert(head.substr(head.rfind(": ") + 2));
    }
    EXPECT_EQ(named, row.playedBy);
    EXPECT_TRUE(others.empty()) << "other problems:\n" << others;
}

INSTANTIATE_TEST_SUITE_P(
    ShippedScenes, EffectListTest,
    ::testing::Values(Row{"WorkshopScene", "flip", {"PrologueStart"}},
                      Row{"WorkshopScene", "success", {"PuzzleManager", "LuBanSequenceManager"}},
                      Row{"WorkshopScene", "failed", {"PuzzleManager", "LuBanSequenceManager"}},
                      Row{"WorkshopScene", "panelOut", {"PanelAnim", "PreviousLoadPanel"}},
                      Row{"BambooForestScene", "catch", {"ItemPickUp"}},
                      Row{"BambooForestScene", "panelOut", {"PanelAnim", "PreviousLoadPanel"}},
                      Row{"WetlandScene", "failed", {"MistInPoision"}},
                      Row{"WetlandScene", "catch", {"ItemPickUp"}},
                      Row{"MaterialShopScene", "panelOut", {"PanelAnim", "PreviousLoadPanel"}},
                      Row{"MarketScene", "panelOut", {"PreviousLoadPanel"}}),
    [](const ::testing::TestParamInfo<Row>& info) {
        return std::string(info.param.scene) + "Without_" + info.param.effect;
    });

}  // namespace
}  // namespace game
