// The material shop as the game ships it (assets/scenes/MaterialShopScene.json)
// and its dialogue table: what the judge relies on in the chains, the counters
// that survive a chain started again, and a scene whose lists are short.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Button.h"
#include "game/inventory/InventorySystem.h"
#include "game/material_shop/Dialogue.h"
#include "game/material_shop/MaterialShopManager.h"
#include "game/register.h"
#include "game/system/ChouBeiSyatem.h"
#include "tests/game/logic_world.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60;

// --- The chains ---

struct Chain {
    const char* material;
    const DialogueMsg& buy;
    int questions;  // the right answers the judge asks for
    const DialogueMsg& right;
    const DialogueMsg& wrong;
    int wrongLines;
};

int Length(const DialogueMsg& first) {
    int n = 0;
    for (const DialogueMsg* m = &first; m; m = m->nextMsg) {
        EXPECT_NE(m, DialogueMsg::needJudge);
        ++n;
    }
    return n;
}

TEST(MaterialShopDialogue, EachOfferLeadsThroughAsManyQuestionsAsItsJudgeCountsAndEachReplyEnds) {
    const Dialogue& d = Dialogue::Get();
    const Chain chains[] = {
        {"glue", d.buyGlueMsg, 1, d.glueAnswerRight, d.glueAnswerWrong, 1},
        {"fangbu", d.buyFangBuMsg, 1, d.fangBuAnswerRight, d.fangBuAnswerWrong, 1},
        {"xuanzhi", d.buyXuanZhiMsg, 1, d.xuanZhiAnswerRight, d.xuanZhiAnswerWrong, 1},
        {"zhengxian", d.buyZhengXianMsg, 1, d.zhengXianAnswerRight, d.zhengXianAnswerWrong, 2},
        {"yanliao", d.buyYanLiaoMsg, 2, d.yanLiaoAnswerRight, d.yanLiaoAnswerWrong, 3},
        {"mianhua", d.buyMianHuaMsg, 1, d.mianHuaAnswerRight, d.mianHuaAnswerWrong, 1},
        {"tool", d.buyToolMsg, 3, d.toolAnswerRight, d.toolAnswerWrong1, 2},
    };
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.material);
        // The offer is a line, then only questions, the last pointing at the sentinel.
        EXPECT_FALSE(c.buy.isQuestion);
        int questions = 0;
        const DialogueMsg* m = c.buy.nextMsg;
        for (; m && m != DialogueMsg::needJudge; m = m->nextMsg) {
            ASSERT_TRUE(m->isQuestion) << m->content;
            EXPECT_GE(m->rightAnswerIndex, 1);
            EXPECT_LE(m->rightAnswerIndex, 3);
            for (int k = 1; k <= 3; ++k) EXPECT_FALSE(m->AnswerOption(k).empty()) << m->content;
            ++questions;
        }
        EXPECT_EQ(m, DialogueMsg::needJudge) << "the chain must end on a judged question";
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(Length(c.right), 1);
        EXPECT_EQ(Length(c.wrong), c.wrongLines);
    }
    EXPECT_EQ(Length(d.materialShopWelcome), 1);
}

// --- The scene ---

class MaterialShopTest : public ::testing::Test {
  protected:
    MaterialShopTest() : dir(jxtest::FreshDataDir("material_shop_test")) {}
    ~MaterialShopTest() override {
        world.reset();
        std::filesystem::remove_all(dir);
    }
    // Opens the shop at `stage`; `edit` may change the scene data first.
    void Open(int stage, void (*edit)(nlohmann::json&) = nullptr) {
        std::vector<std::filesystem::path> assets = {JX_GEN_ASSET_DIR, JX_ASSET_DIR};
        if (edit) {
            std::ifstream in(std::filesystem::path(JX_ASSET_DIR) / "scenes" / "MaterialShopScene.json");
            nlohmann::json scene = nlohmann::json::parse(in);
            edit(scene);
            std::filesystem::create_directories(dir / "assets" / "scenes");
            std::ofstream(dir / "assets" / "scenes" / "MaterialShopScene.json") << scene.dump();
            assets.insert(assets.begin(), dir / "assets");
        }
        world = gametest::MakeLogicWorld(dir / "data", assets);
        world->prefs().SetInt("gameStageInt", stage);
        std::string log;
        bool loaded = world->LoadScene("MaterialShopScene");
        for (const auto& e : world->log.Entries()) log += e.text + "\n";
        ASSERT_TRUE(loaded) << log;
        world->input.KeyDown(eng::Key::Space);  // lifts the loading cover
        Frames(1);
        world->input.KeyUp(eng::Key::Space);
        Frames(40);
        shop = world->Find("/Shop")->Get<MaterialShopManager>();
        ASSERT_NE(shop, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    float Preparation() const { return ChouBeiSyatem::instance.Get()->ChouBeiValue; }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    MaterialShopManager* shop = nullptr;
};

TEST_F(MaterialShopTest, APaintChainStartedAgainKeepsItsCountAndSoFailsTheJudgeThatTestsForEquality) {
    Open(1);
    const Dialogue& d = Dialogue::Get();
    shop->OnBuyYanLiaoBtnClick();
    shop->OnNextDialogueBtnClick();
    shop->OnAnswerBtnClick(1);  // first question right: 1 counted
    EXPECT_EQ(shop->curMsg(), &d.yanLiaoQuestion2);
    // The player asks again before the second question is answered.
    shop->OnBuyYanLiaoBtnClick();
    EXPECT_EQ(shop->curMsg(), &d.buyYanLiaoMsg);
    shop->OnNextDialogueBtnClick();
    shop->OnAnswerBtnClick(1);
    shop->OnAnswerBtnClick(1);  // both right this time, but three counted against two needed
    EXPECT_EQ(shop->correctCount(BuyState::yanliao), 3);
    EXPECT_EQ(shop->curMsg(), &d.yanLiaoAnswerWrong);
    EXPECT_FLOAT_EQ(Preparation(), 45.0f);
    EXPECT_EQ(InventorySystem::instance.Get()->ItemCount(10), 1);
    EXPECT_EQ(world->prefs().GetInt("yanliaoBought", 0), 1);
}

TEST_F(MaterialShopTest, AnAnswerBeforeAnyMaterialWasAskedForCountsNothingAndJudgesNothing) {
    Open(1);
    // Nothing has been asked for: curBuyState is none, and the welcome is no question.
    EXPECT_EQ(shop->curBuyState(), BuyState::none);
    for (int k = 1; k <= 3; ++k) shop->OnAnswerBtnClick(k);
    EXPECT_EQ(shop->curMsg(), &Dialogue::Get().materialShopWelcome);
    EXPECT_FALSE(world->log.Contains("need judge"));
    EXPECT_EQ(InventorySystem::instance.Get()->itemsSaved.size(), 0u);
}

TEST_F(MaterialShopTest, ShortListsAreReportedByNameAndTheToolsAreStillHandedOverWithoutAPicture) {
    Open(2, [](nlohmann::json& scene) {
        for (auto& o : scene["objects"])
            if (o.value("name", "") == "Shop")
                for (auto& b : o["behaviours"])
                    if (b["type"] == "MaterialShopManager") {
                        b["buyStuff_btns"].erase(6);
                        b["stuffSprites"].erase(6);
                    }
    });
    EXPECT_TRUE(world->log.Contains("buyStuff_btns holds 6 entries, not 7"));
    EXPECT_TRUE(world->log.Contains("stuffSprites holds 6 entries, not 7"));
    shop->OnBuyToolBtnClick();
    shop->OnNextDialogueBtnClick();
    shop->OnAnswerBtnClick(2);
    shop->OnAnswerBtnClick(1);
    shop->OnAnswerBtnClick(3);
    EXPECT_EQ(shop->curMsg(), &Dialogue::Get().toolAnswerRight);
    EXPECT_EQ(world->prefs().GetInt("luBanToolGet", 0), 1);
    EXPECT_EQ(world->prefs().GetInt("toolBought", 0), 1);
    // The button the list left out is untouched; the shop's own gating still greys
    // it out on the next visit, from the key.
    EXPECT_TRUE(world->Find("/Canvas/Stock/BuyToolBtn")->Get<eng::Button>()->interactable);
}

}  // namespace
}  // namespace game
