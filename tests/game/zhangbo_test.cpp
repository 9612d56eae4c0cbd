// Uncle Zhang's visits: the shape of the four chains (length, speakers, no
// questions, no shared nodes), and the controller in a World of its own — which
// visit the door opens at each stage, what the end of each visit does to the
// stage, the pictures and the guide line, that the memory piece is set and not
// added, and that presses after the end or during a slide change nothing.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/field/PlayerMove.h"
#include "game/system/GuideManager.h"
#include "game/system/PanelAnim.h"
#include "game/workshop/WorkshopGameManager.h"
#include "game/workshop/ZhangBoDialogue.h"
#include "game/workshop/ZhangBoEventCtrl.h"

namespace game {
namespace {

constexpr bool P = true;   // the player speaks
constexpr bool Z = false;  // Uncle Zhang speaks

struct Chain {
    const char* name;
    const DialogueMsg* first;
    std::vector<bool> speakers;
    int giftAt;  // index of the node that hands something over, or -1
};

std::vector<Chain> Chains() {
    const ZhangBoDialogue& d = ZhangBoDialogue::Get();
    return {
        {"fishLight", &d.fishLightZhangBoMsg1, {P, Z, Z, Z, Z, P, P, Z, Z, P, Z}, 3},
        {"luBan", &d.luBanZhangBoMsg1, {P, Z, Z, P, Z, Z}, 3},
        {"aiCao", &d.aiCaoZhangBoMsg1, {P, Z, P, Z, Z, P, P, Z}, 1},
        {"market", &d.marketZhangBoMsg1, {P, Z, P}, -1},
    };
}

std::vector<const DialogueMsg*> Walk(const DialogueMsg* first) {
    std::vector<const DialogueMsg*> nodes;
    for (const DialogueMsg* n = first; n && nodes.size() < 64; n = n->nextMsg) nodes.push_back(n);
    return nodes;
}

TEST(ZhangBoDialogue, ChainsHaveTheirLengthsSpeakersAndNoQuestions) {
    for (const Chain& c : Chains()) {
        SCOPED_TRACE(c.name);
        std::vector<const DialogueMsg*> nodes = Walk(c.first);
        ASSERT_EQ(nodes.size(), c.speakers.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE("node " + std::to_string(i + 1));
            const DialogueMsg& n = *nodes[i];
            EXPECT_EQ(n.isPlayerSay, c.speakers[i]);
            EXPECT_FALSE(n.isQuestion);
            EXPECT_EQ(n.rightAnswerIndex, -1);
            EXPECT_TRUE(n.answerOption1.empty() && n.answerOption2.empty() && n.answerOption3.empty());
            EXPECT_NE(n.nextMsg, DialogueMsg::needJudge);
            ASSERT_FALSE(n.content.empty());
            // A player's line opens with an action in full-width brackets and a colon.
            const bool actionFirst =
                n.content.rfind("（", 0) == 0 && n.content.find("）：") != std::string::npos;
            EXPECT_EQ(actionFirst, n.isPlayerSay) << n.content;
        }
    }
}

TEST(ZhangBoDialogue, IsBuiltOnceAndSharesNoNodeBetweenChains) {
    EXPECT_EQ(&ZhangBoDialogue::Get(), &ZhangBoDialogue::Get());
    std::set<const DialogueMsg*> seen;
    size_t total = 0;
    for (const Chain& c : Chains())
        for (const DialogueMsg* n : Walk(c.first)) {
            seen.insert(n);
            ++total;
        }
    EXPECT_EQ(total, 28u);
    EXPECT_EQ(seen.size(), 28u);
    const ZhangBoDialogue& d = ZhangBoDialogue::Get();
    EXPECT_EQ(Walk(&d.fishLightZhangBoMsg1)[3], &d.fishLightZhangBoMsg4);
    EXPECT_EQ(Walk(&d.luBanZhangBoMsg1)[3], &d.luBanZhangBoMsg4);
    EXPECT_EQ(Walk(&d.aiCaoZhangBoMsg1)[1], &d.aiCaoZhangBoMsg2);
}

// --- The controller -------------------------------------------------------

constexpr float kFrame = 1.0f / 60;
constexpr int kSlideFrames = 40;  // a little over a 0.5 s slide

std::filesystem::path FreshDataDir() {
    return jxtest::FreshDataDir("zhangbo_test");
}

eng::WorldOptions Options(const std::filesystem::path& dir) {
    eng::WorldOptions o;
    o.dataDir = dir;
    o.headless = true;
    return o;
}

// A workshop reduced to what a visit touches: the hub with its player and dark
// mask, the message panel, the visit panel with its label and picture, the tip,
// the three story pictures and the guide line. No inventory: the gifts of items
// are the scripts' to check; here they only log.
class VisitTest : public ::testing::Test {
  public:
    VisitTest() : dir(FreshDataDir()), world(Options(dir)) {}
    ~VisitTest() override { std::filesystem::remove_all(dir); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    eng::PrefsStore& prefs() { return world.prefs(); }

    eng::SceneObject* Hidden(const std::string& name) {
        eng::SceneObject* o = world.CreateObject(name);
        o->SetActive(false);
        return o;
    }

    // Builds the workshop at `stage` (as stored) and runs its first frame.
    void Build(GameStage stage) {
        prefs().SetInt(kGameStageKey, int(stage));
        player = world.CreateObject("Player");
        player->Add<PlayerMove>();
        mask = Hidden("DarkMask");
        eng::SceneObject* hubObj = Hidden("Hub");
        hub = hubObj->Add<WorkshopGameManager>();
        hub->player.Set(player);
        hub->darkMask.Set(mask);
        hubObj->SetActive(true);

        msgPanel = Hidden("MessagePanel");
        msgPanel->Add<PanelAnim>();
        tip = Hidden("GetStuffTip");
        tip->Add<PanelAnim>();
        eng::Image* stuffImage = world.CreateObject("StuffImage", tip)->Add<eng::Image>();
        guide = Hidden("GuideLine");
        eng::Text* guideLabel = guide->Add<eng::Text>();
        guide->Add<GuideManager>()->guideText.Set(guideLabel);
        for (int i = 0; i < 3; ++i) plots[i] = Hidden("PlotImage" + std::to_string(i + 2));

        panel = Hidden("DialoguePanel");
        panel->Add<PanelAnim>();
        label = world.CreateObject("MsgText", panel)->Add<eng::Text>();
        portrait = world.CreateObject("ZhangBoImage", panel)->Add<eng::Image>();
        ctrl = panel->Add<ZhangBoEventCtrl>();
        ctrl->msgText.Set(label);
        ctrl->zhangBoImage.Set(portrait);
        ctrl->msgPanel.Set(msgPanel->Get<PanelAnim>());
        ctrl->getStuffTip.Set(tip->Get<PanelAnim>());
        ctrl->stuffImage.Set(stuffImage);
        ctrl->stuffSprites = {eng::Picture{"xuanzhi"}, eng::Picture{"lock"}, eng::Picture{"aicao"}};
        ctrl->plotImage2.Set(plots[0]);
        ctrl->plotImage3.Set(plots[1]);
        ctrl->plotImage4.Set(plots[2]);
        ctrl->guideText.Set(guide->Get<GuideManager>());
        Frames(1);  // the hub's start-up reads the stage
        // A visitor was announced (a hook at later stages, start-up at the prologue).
        hub->AiCaoStageStart();
    }

    // The door button: all four openers, in the scene's order; then the slide in.
    void Door() {
        ctrl->FishLightDialogueStart();
        ctrl->LubanDialogueStart();
        ctrl->AiCaoDialogueStart();
        ctrl->MarketDialogueStart();
        Frames(kSlideFrames);
    }
    void Next() {
        ctrl->OnNextDialogueBtnClick();
        Frames(kSlideFrames);
    }
    int StoredStage() { return prefs().GetInt(kGameStageKey, -99); }
    bool PlayerFree() { return player->Get<PlayerMove>()->enabled(); }

    std::filesystem::path dir;
    eng::World world;
    WorkshopGameManager* hub = nullptr;
    ZhangBoEventCtrl* ctrl = nullptr;
    eng::SceneObject *player = nullptr, *mask = nullptr, *msgPanel = nullptr, *tip = nullptr,
                     *guide = nullptr, *panel = nullptr;
    eng::SceneObject* plots[3] = {};
    eng::Text* label = nullptr;
    eng::Image* portrait = nullptr;
};

struct StageCase {
    GameStage at;
    const DialogueMsg* first;  // null: the door opens nothing
    int length;
    GameStage after;
    int picture;  // index into plots, or -1
    bool guide;
};

std::vector<StageCase> StageCases() {
    const ZhangBoDialogue& d = ZhangBoDialogue::Get();
    return {
        {GameStage::proglogue, &d.fishLightZhangBoMsg1, 11, GameStage::fishLight, -1, true},
        {GameStage::fishLight, &d.luBanZhangBoMsg1, 6, GameStage::luBan, 0, false},
        {GameStage::luBan, &d.aiCaoZhangBoMsg1, 8, GameStage::aiCao, 1, false},
        {GameStage::aiCao, &d.marketZhangBoMsg1, 3, GameStage::market, 2, false},
        {GameStage::market, nullptr, 0, GameStage::market, -1, false},
    };
}

TEST(ZhangBoEventCtrlStages, TheDoorOpensTheVisitOfTheStageAndItsEndMovesOneStageOn) {
    for (const StageCase& c : StageCases()) {
        SCOPED_TRACE("stage " + std::to_string(int(c.at)));
        struct Run : VisitTest {
            void TestBody() override {}
        } t;
        t.Build(c.at);
        ASSERT_TRUE(t.mask->activeSelf());
        t.Door();
        if (!c.first) {
            EXPECT_FALSE(t.panel->activeSelf());
            EXPECT_EQ(t.ctrl->curMsg(), nullptr);
            EXPECT_TRUE(t.mask->activeSelf());
            t.ctrl->OnNextDialogueBtnClick();
            EXPECT_EQ(t.StoredStage(), int(c.at));
            continue;
        }
        EXPECT_TRUE(t.panel->activeSelf());
        EXPECT_FALSE(t.msgPanel->activeSelf());
        EXPECT_FALSE(t.mask->activeSelf());
        EXPECT_EQ(t.ctrl->curMsg(), c.first);
        EXPECT_EQ(t.label->text(), c.first->content);
        EXPECT_EQ(t.portrait->color, ZhangBoEventCtrl::kPlayerSpeaks);
        EXPECT_FALSE(t.PlayerFree());

        for (int i = 1; i < c.length; ++i) {
            t.Next();
            const DialogueMsg* n = t.ctrl->curMsg();
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(t.portrait->color,
                      n->isPlayerSay ? ZhangBoEventCtrl::kPlayerSpeaks : ZhangBoEventCtrl::kZhangSpeaks);
            EXPECT_EQ(t.StoredStage(), int(c.at)) << "the stage moves only when the visit ends";
        }
        EXPECT_EQ(t.ctrl->curMsg()->nextMsg, nullptr);
        EXPECT_TRUE(t.hub->haveMsg);

        t.Next();  // past the last line
        EXPECT_EQ(t.hub->gameStage, c.after);
        EXPECT_EQ(t.StoredStage(), int(c.after));
        EXPECT_FALSE(t.hub->haveMsg);
        EXPECT_TRUE(t.PlayerFree());
        EXPECT_FALSE(t.panel->activeSelf());
        EXPECT_FALSE(t.tip->activeSelf()) << "a showing tip slides out with the panel";
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(t.plots[p]->activeSelf(), p == c.picture) << "plotImage" << p + 2;
        EXPECT_EQ(t.guide->activeSelf(), c.guide);
        if (c.guide) {
            EXPECT_EQ(t.guide->Get<eng::Text>()->text(), kMakeFishLightGuide);
        }
    }
}

TEST_F(VisitTest, GiftsComeAtTheirNodesTheMemoryPieceIsSetNotAdded) {
    prefs().SetInt("luBanMemPieces", 2);
    Build(GameStage::fishLight);
    Door();
    Next();
    Next();
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_EQ(prefs().GetInt("luBanMemPieces"), 2);
    Next();  // luBanZhangBoMsg4
    EXPECT_EQ(ctrl->curMsg(), &ZhangBoDialogue::Get().luBanZhangBoMsg4);
    EXPECT_EQ(prefs().GetInt("luBanMemPieces"), 1);
    EXPECT_EQ(prefs().GetInt("luBanMemFirstPiece"), 1);
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_EQ(tip->Find("StuffImage")->Get<eng::Image>()->picture.file, "lock");

    // The door pressed again while the visit runs (the stage is still the fish
    // lamp's) does not start it over: the line stays, nothing is given twice.
    Door();
    EXPECT_EQ(ctrl->curMsg(), &ZhangBoDialogue::Get().luBanZhangBoMsg4);
    EXPECT_EQ(prefs().GetInt("luBanMemPieces"), 1);
}

TEST_F(VisitTest, AnItemGiftWithoutAnInventoryInTheSceneIsLoggedAndTheVisitGoesOn) {
    Build(GameStage::luBan);
    Door();
    Next();  // aiCaoZhangBoMsg2
    EXPECT_TRUE(world.log.Contains("no InventorySystem"));
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_EQ(tip->Find("StuffImage")->Get<eng::Image>()->picture.file, "aicao");
    for (int i = 0; i < 7; ++i) Next();
    EXPECT_EQ(hub->gameStage, GameStage::aiCao);
}

TEST_F(VisitTest, TheHubsStageDecidesTheAdvanceNotTheChainThatRan) {
    Build(GameStage::proglogue);
    Door();
    hub->gameStage = GameStage::luBan;  // changed behind the visit's back
    for (int i = 0; i < 11; ++i) Next();
    EXPECT_EQ(hub->gameStage, GameStage::aiCao);
    EXPECT_EQ(StoredStage(), int(GameStage::aiCao));
    EXPECT_TRUE(plots[1]->activeSelf());
    EXPECT_FALSE(guide->activeSelf());
}

TEST_F(VisitTest, AtTheFairStageTheEndOfAVisitChangesNothing) {
    Build(GameStage::aiCao);
    Door();
    hub->gameStage = GameStage::market;
    for (int i = 0; i < 3; ++i) Next();
    EXPECT_EQ(hub->gameStage, GameStage::market);
    EXPECT_EQ(StoredStage(), int(GameStage::aiCao)) << "nothing is written";
    for (eng::SceneObject* p : plots) EXPECT_FALSE(p->activeSelf());
    EXPECT_FALSE(hub->haveMsg);
    EXPECT_TRUE(PlayerFree());
}

TEST_F(VisitTest, PressesBeforeAVisitDuringASlideOrAfterTheEndDoNothing) {
    Build(GameStage::proglogue);
    ctrl->OnNextDialogueBtnClick();  // nothing opened yet
    EXPECT_EQ(ctrl->curMsg(), nullptr);

    ctrl->FishLightDialogueStart();
    Frames(5);
    ctrl->OnNextDialogueBtnClick();  // the panel is still sliding in
    EXPECT_EQ(ctrl->curMsg(), &ZhangBoDialogue::Get().fishLightZhangBoMsg1);
    Frames(kSlideFrames);
    Next();
    Next();
    ctrl->OnNextDialogueBtnClick();  // onto the gift: the tip starts sliding in
    Frames(1);
    ctrl->OnNextDialogueBtnClick();  // the tip is still sliding in
    Frames(1);
    EXPECT_EQ(ctrl->curMsg(), &ZhangBoDialogue::Get().fishLightZhangBoMsg4);
    Frames(kSlideFrames);

    for (int i = 0; i < 7; ++i) Next();
    ctrl->OnNextDialogueBtnClick();  // ends the visit
    EXPECT_EQ(hub->gameStage, GameStage::fishLight);
    ctrl->OnNextDialogueBtnClick();  // during the slide out
    Frames(kSlideFrames);
    ctrl->OnNextDialogueBtnClick();  // long after
    EXPECT_EQ(hub->gameStage, GameStage::fishLight);
    EXPECT_EQ(StoredStage(), int(GameStage::fishLight));
}

}  // namespace
}  // namespace game
