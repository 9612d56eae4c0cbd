// The girl in the bamboo forest: the shape of her eleven lines, and the side
// story on small scene files in a scratch asset folder — whether she is there,
// how coming near her begins the encounter, that leaving halfway still counts
// as met, that refusing changes nothing but the meeting, and that helping her
// loads the workshop, where her thanks open at once and the last line hands
// over the paint.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/bamboo_forest/GirlDialogue.h"
#include "game/bamboo_forest/GirlEventCtrl.h"
#include "game/bamboo_forest/TrappedGirlDisJudge.h"
#include "game/field/PlayerMove.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemID.h"
#include "game/register.h"
#include "game/system/GameStage.h"
#include "game/workshop/WorkshopGameManager.h"
#include "tests/game/logic_world.h"

namespace game {
namespace {

std::vector<const DialogueMsg*> Walk(const DialogueMsg* first) {
    std::vector<const DialogueMsg*> nodes;
    for (const DialogueMsg* n = first; n && n != DialogueMsg::needJudge && nodes.size() < 32; n = n->nextMsg)
        nodes.push_back(n);
    return nodes;
}

TEST(GirlDialogue, ElevenLinesInThreeChainsAndOneQuestion) {
    const GirlDialogue& d = GirlDialogue::Get();
    EXPECT_EQ(&GirlDialogue::Get(), &d);
    const DialogueMsg& q = d.girlNeedHelp;
    EXPECT_TRUE(q.isQuestion);
    EXPECT_EQ(q.nextMsg, DialogueMsg::needJudge);
    EXPECT_EQ(q.answerOption1, "先不采集了，我要帮助她");
    EXPECT_EQ(q.answerOption2, "算了算了，收集要紧");
    EXPECT_FALSE(q.answerOption3.empty());
    EXPECT_EQ(q.rightAnswerIndex, 3);

    struct Chain {
        const DialogueMsg* first;
        std::vector<const DialogueMsg*> nodes;
    };
    const std::vector<Chain> chains = {
        {&d.girlNeedHelp, {&d.girlNeedHelp}},
        {&d.helpGirl, {&d.helpGirl, &d.helpGirl2, &d.helpGirl3, &d.helpGirl4}},
        {&d.notHelpGirl, {&d.notHelpGirl}},
        {&d.workshopGirlMsg1,
         {&d.workshopGirlMsg1, &d.workshopGirlMsg2, &d.workshopGirlMsg3, &d.workshopGirlMsg4,
          &d.workshopGirlMsg5}},
    };
    std::set<const DialogueMsg*> seen;
    for (const Chain& c : chains) {
        EXPECT_EQ(Walk(c.first), c.nodes);
        for (const DialogueMsg* n : c.nodes) {
            SCOPED_TRACE(n->content);
            seen.insert(n);
            EXPECT_FALSE(n->isPlayerSay);
            EXPECT_FALSE(n->content.empty());
            if (n != &q) {
                EXPECT_FALSE(n->isQuestion);
                EXPECT_EQ(n->rightAnswerIndex, -1);
            }
        }
    }
    EXPECT_EQ(seen.size(), 11u);
}

// --- The side story on scene files ---------------------------------------

constexpr float kFrame = 1.0f / 60;
constexpr int kSlideFrames = 40;  // a little over a 0.5 s slide

// The forest: a loader, the girl at x = 10 with her encounter panel (the two
// pictures, the line, the next button and two answer buttons). The player is
// added by the test, where it wants him.
const char* kForest = R"({ "objects": [
  { "name": "LoadPanel", "active": false, "rect": { "size": [1920, 1080] },
    "behaviours": [ { "type": "Image" }, { "type": "PanelAnim" } ],
    "children": [
      { "name": "Bar", "rect": { "size": [1200, 40] }, "behaviours": [ { "type": "Slider" } ] },
      { "name": "Caption", "rect": { "size": [1200, 80] }, "behaviours": [ { "type": "Text" } ] },
      { "name": "Ready", "active": false, "rect": { "size": [400, 60] } } ] },
  { "name": "Loader", "behaviours": [ { "type": "LoadManager", "loadPanel": "/LoadPanel",
      "loadSlider": "/LoadPanel/Bar", "loadText": "/LoadPanel/Ready", "bkgDescription": "/LoadPanel/Caption",
      "loadBackgrounds": ["art/frame0.svg"], "loadBkgDescriptions": ["caption"] } ] },
  { "name": "Girl", "position": [10, 0],
    "behaviours": [ { "type": "TrappedGirlDisJudge", "encounterPanel": "/Encounter", "meetDistance": 2 } ] },
  { "name": "Encounter", "active": false, "rect": { "size": [1600, 300] },
    "behaviours": [ { "type": "PanelAnim", "yHide": -1000 },
      { "type": "GirlEventCtrl", "trappedGirl": "/Girl", "msgText": "./MsgText",
        "girlTrapImage": "./Trapped", "girlHappyImage": "./Happy", "nextDialogue_btn": "./NextBtn",
        "btnContainer": "./Answers", "answer_btns": ["./Answers/Help", "./Answers/NotHelp"] } ],
    "children": [
      { "name": "Trapped", "behaviours": [ { "type": "Image" } ] },
      { "name": "Happy", "active": false, "behaviours": [ { "type": "Image" } ] },
      { "name": "MsgText", "behaviours": [ { "type": "Text" } ] },
      { "name": "NextBtn", "behaviours": [ { "type": "Image" }, { "type": "Button" } ] },
      { "name": "Answers", "active": false, "children": [
        { "name": "Help", "behaviours": [ { "type": "Image" }, { "type": "Button" } ],
          "children": [ { "name": "Label", "behaviours": [ { "type": "Text" } ] } ] },
        { "name": "NotHelp", "behaviours": [ { "type": "Image" }, { "type": "Button" } ],
          "children": [ { "name": "Label", "behaviours": [ { "type": "Text" } ] } ] } ] } ] }
] }
)";

// The workshop, reduced to the hub with the thanks panel and the paint tip.
const char* kWorkshop = R"({ "objects": [
  { "name": "Hub", "behaviours": [ { "type": "WorkshopGameManager",
      "getStuffTip": "/GetStuffTip", "stuffSprites": ["art/frame1.svg"], "stuffImage": "/GetStuffTip/StuffImage",
      "girlDialoguePanel": "/GirlPanel", "girlMsgText": "/GirlPanel/MsgText",
      "girlNextDialogue_btn": "/GirlPanel/NextBtn" } ] },
  { "name": "GirlPanel", "active": false, "rect": { "size": [1600, 300] },
    "behaviours": [ { "type": "PanelAnim", "yHide": -1000 } ],
    "children": [ { "name": "MsgText", "behaviours": [ { "type": "Text" } ] },
                  { "name": "NextBtn", "active": false, "behaviours": [ { "type": "Image" }, { "type": "Button" } ] } ] },
  { "name": "GetStuffTip", "active": false, "rect": { "size": [520, 200] },
    "behaviours": [ { "type": "PanelAnim", "xHide": 700, "yHide": 0 } ],
    "children": [ { "name": "StuffImage", "behaviours": [ { "type": "Image" } ] } ] }
] }
)";

class GirlTest : public ::testing::Test {
  protected:
    GirlTest() : dir(jxtest::FreshDataDir("girl_test")) {
        std::filesystem::create_directories(dir / "assets" / "scenes");
        std::ofstream(dir / "assets" / "scenes" / "Forest.json", std::ios::binary) << kForest;
        std::ofstream(dir / "assets" / "scenes" / "WorkshopScene.json", std::ios::binary) << kWorkshop;
    }
    ~GirlTest() override {
        world.reset();
        std::filesystem::remove_all(dir);
    }

    // A new run of the game (the store read again from disk) entering the forest.
    void EnterForest(GameStage stage, int girlMeet, float playerX = 0) {
        world.reset();
        world = gametest::MakeLogicWorld(dir / "data", {dir / "assets", JX_TEST_DATA});
        if (int(stage) >= 0) world->prefs().SetInt(kGameStageKey, int(stage));
        if (girlMeet >= 0) world->prefs().SetInt(kGirlMeetKey, girlMeet);
        world->prefs().Save();
        ASSERT_TRUE(world->LoadScene("Forest")) << LogText();
        player = world->CreateObject("Player");
        player->localPosition = {playerX, 0, 0};
        player->Add<PlayerMove>();
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    void WalkTo(float x) {
        for (float at = player->localPosition.x; at < x; at += 0.1f) {
            player->localPosition.x = at;
            Frames(1);
        }
        player->localPosition.x = x;
        Frames(kSlideFrames);
    }
    std::string LogText() const {
        std::string out;
        for (const auto& e : world->log.Entries()) out += e.text + "\n";
        return out;
    }
    eng::SceneObject* Find(const std::string& path) const { return world->Find(path); }
    bool Active(const std::string& path) const { return Find(path) && Find(path)->activeInHierarchy(); }
    std::string Label(const std::string& path) const { return Find(path)->Get<eng::Text>()->text(); }
    GirlEventCtrl* Ctrl() const { return Find("/Encounter")->Get<GirlEventCtrl>(); }
    int Key(const std::string& key) const { return world->prefs().GetInt(key, -99); }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    eng::SceneObject* player = nullptr;
};

TEST_F(GirlTest, SheIsThereOnlyAtFishLightBeforeTheFirstMeeting) {
    struct Case {
        int stage;     // -1: never stored (the workshop has not run yet)
        int girlMeet;  // -1: never stored
        bool there;
    };
    const std::vector<Case> cases = {
        {-1, -1, false}, {0, -1, false}, {1, -1, true}, {1, 0, true},   {1, 2, true},
        {1, 1, false},   {2, -1, false}, {3, 0, false}, {4, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + ", girlMeet " + std::to_string(c.girlMeet));
        std::filesystem::remove_all(dir / "data");
        EnterForest(GameStage(c.stage), c.girlMeet, 9.5f);
        EXPECT_EQ(Active("/Girl"), c.there);
        Frames(kSlideFrames);
        // Standing next to her begins the encounter only when she is there.
        EXPECT_EQ(Active("/Encounter"), c.there);
        EXPECT_EQ(Key(kGirlMeetKey), c.there ? 1 : (c.girlMeet == -1 ? -99 : c.girlMeet));
    }
}

TEST_F(GirlTest, ComingNearHerOpensTheQuestionAndRecordsTheMeeting) {
    EnterForest(GameStage::fishLight, -1);
    WalkTo(7.5f);  // still more than 2 units away
    EXPECT_FALSE(Active("/Encounter"));
    EXPECT_EQ(Key(kGirlMeetKey), -99);
    WalkTo(8.1f);
    ASSERT_TRUE(Active("/Encounter"));
    const GirlDialogue& d = GirlDialogue::Get();
    EXPECT_EQ(Ctrl()->curMsg(), &d.girlNeedHelp);
    EXPECT_EQ(Label("/Encounter/MsgText"), d.girlNeedHelp.content);
    EXPECT_EQ(Label("/Encounter/Answers/Help/Label"), "先不采集了，我要帮助她");
    EXPECT_EQ(Label("/Encounter/Answers/NotHelp/Label"), "算了算了，收集要紧");
    EXPECT_TRUE(Active("/Encounter/Answers"));
    EXPECT_FALSE(Active("/Encounter/NextBtn"));
    EXPECT_EQ(Key(kGirlMeetKey), 1);
    // The panel is up where it was laid out, not somewhere below the screen.
    EXPECT_NEAR(Find("/Encounter")->WorldPosition().y, 0, 1e-3);
    // Walking away and back does not open it again.
    Find("/Encounter")->SetActive(false);
    player->localPosition.x = 0;
    Frames(2);
    WalkTo(10);
    EXPECT_FALSE(Active("/Encounter"));
}

TEST_F(GirlTest, LeavingHalfwayStillCountsAsMet) {
    EnterForest(GameStage::fishLight, -1, 10);
    Frames(kSlideFrames);
    ASSERT_TRUE(Active("/Encounter"));
    world->prefs().Save();  // the player leaves the forest (or the game) without answering
    EnterForest(GameStage::fishLight, -99 /* keep what is stored */, 10);
    EXPECT_FALSE(Active("/Girl"));
    Frames(kSlideFrames);
    EXPECT_FALSE(Active("/Encounter"));
}

TEST_F(GirlTest, RefusingShowsOneLineAndChangesOnlyTheMeeting) {
    EnterForest(GameStage::fishLight, -1, 10);
    Frames(kSlideFrames);
    world->prefs().SetInt(kGirlMeetKey, 7);  // to see that only this key moves from here
    world->prefs().Save();
    const std::string before = [&] {
        std::ifstream in(dir / "data" / "prefs.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    Ctrl()->OnNotHelpBtnClick();
    EXPECT_EQ(Ctrl()->curMsg(), &GirlDialogue::Get().notHelpGirl);
    EXPECT_EQ(Label("/Encounter/MsgText"), GirlDialogue::Get().notHelpGirl.content);
    EXPECT_FALSE(Active("/Encounter/Answers"));
    EXPECT_TRUE(Active("/Encounter/NextBtn"));
    Ctrl()->OnHelpBtnClick();  // the answers are gone: a late press changes nothing
    EXPECT_EQ(Ctrl()->curMsg(), &GirlDialogue::Get().notHelpGirl);
    Ctrl()->OnNextDialogueBtnClick();
    Frames(kSlideFrames);
    EXPECT_FALSE(Active("/Encounter"));
    Ctrl()->OnNextDialogueBtnClick();
    Frames(200);
    EXPECT_EQ(world->sceneName(), "Forest");
    EXPECT_TRUE(Active("/Girl")) << "she stays where she is for this visit";
    world->prefs().SetInt(kGirlMeetKey, 7);
    world->prefs().Save();
    std::ifstream in(dir / "data" / "prefs.json", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    EXPECT_EQ(Key(kWorkshopGirlHelpDialogueKey), -99);
}

TEST_F(GirlTest, HelpingLoadsTheWorkshopWhereTheThanksOpenAndTheLastLineGivesPaint) {
    EnterForest(GameStage::fishLight, -1, 10);
    Frames(kSlideFrames);
    const GirlDialogue& d = GirlDialogue::Get();
    Ctrl()->OnHelpBtnClick();
    EXPECT_EQ(Ctrl()->curMsg(), &d.helpGirl);
    EXPECT_TRUE(Active("/Encounter/Trapped"));
    Ctrl()->OnNextDialogueBtnClick();
    EXPECT_EQ(Ctrl()->curMsg(), &d.helpGirl2);
    EXPECT_FALSE(Active("/Encounter/Trapped"));
    EXPECT_TRUE(Active("/Encounter/Happy"));
    Ctrl()->OnNextDialogueBtnClick();
    Ctrl()->OnNextDialogueBtnClick();
    EXPECT_EQ(Ctrl()->curMsg(), &d.helpGirl4);
    EXPECT_EQ(Label("/Encounter/MsgText"), d.helpGirl4.content);
    EXPECT_EQ(Key(kWorkshopGirlHelpDialogueKey), -99);
    Ctrl()->OnNextDialogueBtnClick();
    EXPECT_EQ(Key(kWorkshopGirlHelpDialogueKey), 1);
    Ctrl()->OnNextDialogueBtnClick();  // pressed again during the slide-out: no second load
    for (int i = 0; i < 400 && world->sceneName() != "WorkshopScene"; ++i) Frames(1);
    ASSERT_EQ(world->sceneName(), "WorkshopScene") << LogText();
    Frames(1);  // the workshop's first frame: the hub's start-up

    // The thanks open with the workshop, and the latch is cleared at once.
    auto* hub = Find("/Hub")->Get<WorkshopGameManager>();
    EXPECT_EQ(Key(kWorkshopGirlHelpDialogueKey), 0);
    EXPECT_TRUE(Active("/GirlPanel"));
    EXPECT_TRUE(Active("/GirlPanel/NextBtn"));
    EXPECT_EQ(hub->curMsg, &d.workshopGirlMsg1);
    EXPECT_EQ(Label("/GirlPanel/MsgText"), d.workshopGirlMsg1.content);
    // The bag of this workshop.
    const int paint = int(ItemID::yanliao);
    eng::SceneObject* bagObject = world->CreateObject("Bag");
    bagObject->SetActive(false);
    auto* bag = bagObject->Add<InventorySystem>();
    bag->bagSlot.Set(world->CreateObject("Slots", bagObject));
    for (int id = 0; id <= paint; ++id) bag->allItems.push_back({id, "item" + std::to_string(id), {}, {}});
    bagObject->SetActive(true);
    Frames(kSlideFrames);

    const std::vector<const DialogueMsg*> lines = {&d.workshopGirlMsg2, &d.workshopGirlMsg3,
                                                   &d.workshopGirlMsg4};
    for (const DialogueMsg* line : lines) {
        hub->GirlMsgOnNextDialogueBtnClick();
        EXPECT_EQ(hub->curMsg, line);
        EXPECT_EQ(Label("/GirlPanel/MsgText"), line->content);
        EXPECT_EQ(bag->ItemCount(paint), 0);
        EXPECT_FALSE(Active("/GetStuffTip"));
    }
    hub->GirlMsgOnNextDialogueBtnClick();  // reaches her last line
    EXPECT_EQ(hub->curMsg, &d.workshopGirlMsg5);
    EXPECT_EQ(bag->ItemCount(paint), 1);
    EXPECT_TRUE(Active("/GetStuffTip"));
    EXPECT_EQ(Find("/GetStuffTip/StuffImage")->Get<eng::Image>()->picture.file, "art/frame1.svg");
    Frames(kSlideFrames);
    hub->GirlMsgOnNextDialogueBtnClick();  // past the last line: panel and tip slide out
    Frames(kSlideFrames);
    EXPECT_FALSE(Active("/GirlPanel"));
    EXPECT_FALSE(Active("/GetStuffTip"));
    EXPECT_EQ(bag->ItemCount(paint), 1);
    // Paint held is what the fish lamp's win looks for to offer the extra lamps:
    // adding one more reports that paint was already there.
    EXPECT_TRUE(bag->AddItem(paint));

    // The next visit to the workshop opens no thanks, and she is gone from the forest.
    world->prefs().Save();
    EnterForest(GameStage::fishLight, -99, 10);
    EXPECT_FALSE(Active("/Girl"));
    ASSERT_TRUE(world->LoadScene("WorkshopScene"));
    Frames(kSlideFrames);
    EXPECT_FALSE(Active("/GirlPanel"));
    EXPECT_EQ(Find("/Hub")->Get<WorkshopGameManager>()->curMsg, nullptr);
}

}  // namespace
}  // namespace game
