// The goal line's text for each stage and bag: the first thing the stage's
// craft still lacks and where to get it, the bench once nothing is missing,
// the visit once the piece is made, and the "去…" dropped where the player
// already stands.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/store/PrefsStore.h"
#include "game/system/Goal.h"

namespace game {
namespace {

using Bag = std::initializer_list<std::pair<ItemID, int>>;

// Fills in only the stage and the bag, so the finish flags and piece counts keep GoalState's
// defaults. Each pair writes one slot, indexed by the item's enum value: {xizhutiao, 3} sets that
// slot to 3, and a repeated item would keep its last count.
GoalState At(GameStage stage, Bag bag = {}) {
    GoalState s;
    s.stage = stage;
    for (auto [id, n] : bag) s.bag[size_t(id)] = n;
    return s;
}

// What the fish lamp needs, in full.
constexpr std::pair<ItemID, int> kStrips{ItemID::xizhutiao, 10}, kPaper{ItemID::xuanzhi, 2},
    kGlue{ItemID::glue, 1};

// The rows for a stage walk through its needs in order, adding one thing at a time, so they pin
// the order as well as the wording: strips, paper, glue for the lamp; memory pieces, redwood, tool
// for the lock; mugwort, redwood, cotton, cloth for the hammer.
TEST(GoalText, EachStageNamesWhatItsCraftStillLacks) {
    struct Case {
        const char* name;
        GoalState state;
        GoalPlace here;
        const char* text;
    };
    // Keeps the full lamp materials although the lamp is made. The same bag without the flag reads
    // as a trip to the bench, so these rows show that the finish flag outranks the materials.
    GoalState visitor = At(GameStage::fishLight, {kStrips, kPaper, kGlue});
    visitor.lightFinish = true;
    visitor.visitorWaiting = true;
    // Copied from the visitor so that the waiting flag is the only difference between the two.
    GoalState lampMade = visitor;
    lampMade.visitorWaiting = false;
    // The bag is empty here, so redwood is missing as well; the expected text still names the
    // pieces.
    GoalState piecesOne = At(GameStage::luBan);
    piecesOne.luBanMemPieces = 1;
    // Redwood is one short and the tool is not yet held, which shows that the redwood is asked for
    // before the tool.
    GoalState piecesAll = At(GameStage::luBan, {{ItemID::hongmu, 4}});
    piecesAll.luBanMemPieces = 3;
    GoalState noTool = At(GameStage::luBan, {{ItemID::hongmu, 5}});
    noTool.luBanMemPieces = 4;  // more than needed still counts as enough
    GoalState lockReady = noTool;
    lockReady.luBanToolGet = true;
    GoalState lockMade = lockReady;
    lockMade.luBanGet = true;
    // Nothing is in the bag, so the finished hammer has to be noticed before any mugwort is
    // counted.
    GoalState hammerMade = At(GameStage::aiCao);
    hammerMade.aiCaoGet = true;
    // Where the player stands changes the wording in two ways. A gathering place drops its "去…"
    // when the player is in it, and bench work or a visit turns into "回工坊…" when read outside the
    // workshop. Twelve strips pass as the needed ten, and stage values outside the story, 9 and
    // -7, give an empty line.
    const Case cases[] = {
        {"a store with no stage yet waits for the first visit", At(GameStage::none), GoalPlace::workshop,
         "张伯来了：点消息按钮，去门口迎接"},
        {"the prologue's visitor", At(GameStage::proglogue), GoalPlace::workshop,
         "张伯来了：点消息按钮，去门口迎接"},
        {"an empty bag at the fish lamp", At(GameStage::fishLight), GoalPlace::workshop,
         "去竹林收集细竹条（0/10）"},
        {"strips on the way", At(GameStage::fishLight, {{ItemID::xizhutiao, 3}}), GoalPlace::workshop,
         "去竹林收集细竹条（3/10）"},
        {"in the forest the place goes without saying", At(GameStage::fishLight, {{ItemID::xizhutiao, 9}}),
         GoalPlace::bambooForest, "收集细竹条（9/10）"},
        {"strips first, whatever else is held",
         At(GameStage::fishLight, {{ItemID::xizhutiao, 9}, kPaper, kGlue}), GoalPlace::workshop,
         "去竹林收集细竹条（9/10）"},
        {"then the paper", At(GameStage::fishLight, {kStrips, {ItemID::xuanzhi, 1}}), GoalPlace::workshop,
         "去材料铺换宣纸（1/2）"},
        {"the shop is never here", At(GameStage::fishLight, {kStrips, kPaper}), GoalPlace::bambooForest,
         "去材料铺换白胶（0/1）"},
        {"everything for the lamp", At(GameStage::fishLight, {kStrips, kPaper, kGlue}), GoalPlace::workshop,
         "去工作台制作鱼灯"},
        {"everything, read in a field", At(GameStage::fishLight, {{ItemID::xizhutiao, 12}, kPaper, kGlue}),
         GoalPlace::wetland, "回工坊制作鱼灯"},
        {"the visit announced", visitor, GoalPlace::workshop, "张伯来了：点消息按钮，去门口迎接"},
        {"the visit announced, read outside", visitor, GoalPlace::bambooForest, "回工坊迎接张伯"},
        {"the lamp made, no visit announced", lampMade, GoalPlace::workshop, "鱼灯已做好，等张伯来访"},
        {"the lamp made, read in the forest", lampMade, GoalPlace::bambooForest,
         "鱼灯已做好，回工坊等张伯来访"},
        {"one memory piece of three", piecesOne, GoalPlace::workshop, "去竹林寻找鲁班锁的记忆碎片（1/3）"},
        {"the pieces, then the redwood", piecesAll, GoalPlace::bambooForest, "收集红木（4/5）"},
        {"then the tool", noTool, GoalPlace::workshop, "去材料铺换木工工具"},
        {"the lock's bench", lockReady, GoalPlace::workshop, "去工作台制作鲁班锁"},
        {"the lock made", lockMade, GoalPlace::workshop, "鲁班锁已做好，等张伯来访"},
        {"the wetland's mugwort", At(GameStage::aiCao, {{ItemID::aicao, 1}}), GoalPlace::workshop,
         "去湿地采艾草（1/10）"},
        {"mugwort, read in the wetland", At(GameStage::aiCao, {{ItemID::aicao, 7}}), GoalPlace::wetland,
         "采艾草（7/10）"},
        {"the hammer's redwood", At(GameStage::aiCao, {{ItemID::aicao, 10}, {ItemID::hongmu, 2}}),
         GoalPlace::wetland, "去竹林收集红木（2/5）"},
        {"cotton before cloth",
         At(GameStage::aiCao, {{ItemID::aicao, 10}, {ItemID::hongmu, 5}, {ItemID::fangbu, 1}}),
         GoalPlace::workshop, "去材料铺换棉花（0/1）"},
        {"the cloth", At(GameStage::aiCao, {{ItemID::aicao, 10}, {ItemID::hongmu, 5}, {ItemID::mianhua, 1}}),
         GoalPlace::workshop, "去材料铺换纺布（0/1）"},
        {"the hammer's bench",
         At(GameStage::aiCao,
            {{ItemID::aicao, 10}, {ItemID::hongmu, 5}, {ItemID::mianhua, 1}, {ItemID::fangbu, 1}}),
         GoalPlace::workshop, "去工作台制作艾草锤"},
        {"the hammer made", hammerMade, GoalPlace::wetland, "艾草锤已做好，回工坊等张伯来访"},
        {"the fair", At(GameStage::market), GoalPlace::workshop, "去集市摆摊，把手艺品卖给客人"},
        {"a stage of no story", At(GameStage(9)), GoalPlace::workshop, ""},
        {"a negative stage of no story", At(GameStage(-7)), GoalPlace::workshop, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GoalText(c.state, c.here), c.text);
    }
}

// The stage is read before any key is written, so an absent stage has to come back as none.
TEST(GoalText, AFlagCountsOnlyWhenItIsOne) {
    eng::Log log;
    log.SetEcho(false);
    const auto dir = jxtest::FreshDataDir("goal");
    eng::PrefsStore prefs(dir, log);
    EXPECT_EQ(GoalState::FromPrefs(prefs).stage, GameStage::none);
    prefs.SetInt("gameStageInt", 1);
    prefs.SetInt("lightFinish", 2);  // written by hand: not set
    prefs.SetInt("luBanMemPieces", 2);
    prefs.SetInt("luBanToolGet", 1);
    // A second read is needed to see the new keys. luBanGet was never stored and must come back
    // false.
    const GoalState s = GoalState::FromPrefs(prefs);
    EXPECT_EQ(s.stage, GameStage::fishLight);
    EXPECT_FALSE(s.lightFinish);
    EXPECT_EQ(s.luBanMemPieces, 2);
    EXPECT_TRUE(s.luBanToolGet);
    EXPECT_FALSE(s.luBanGet);
    // No item was stored, so the strips count from 0 of 10. The lock's pieces and tool are set but
    // do not matter at the fish lamp stage.
    EXPECT_EQ(GoalText(s, GoalPlace::workshop), "去竹林收集细竹条（0/10）");
}

}  // namespace
}  // namespace game
