// Who says a line and what the name plate's panel shows for it: the player's
// colon marker "（动作）：" gives way to the plate, the action stays; every
// other line is shown as written, its speaker taken from the node's flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bamboo_forest/GirlDialogue.h"
#include "game/dialogue/DialogueMsg.h"
#include "game/dialogue/SpeakerLine.h"
#include "game/material_shop/Dialogue.h"
#include "game/workshop/ZhangBoDialogue.h"

namespace game {
namespace {

TEST(SpokenLine, TheColonMarkerMakesThePlayersLineAndGoesItsActionStays) {
    struct Case {
        const char* name;
        std::string content;
        bool isPlayerSay;
        bool byPlayer;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"marker then CR LF", "（推开门）：\r\n张伯，早上好！", true, true, "（推开门）张伯，早上好！"},
        {"marker then LF", "（点头）：\n好。", true, true, "（点头）好。"},
        {"marker with the words on the same line", "（心想）：手艺大会就要开了。", true, true,
         "（心想）手艺大会就要开了。"},
        {"marker on a node whose flag was never set", "（手上不停）：\r\n机器做不出魂。", false, true,
         "（手上不停）机器做不出魂。"},
        {"only the first break goes", "（想）：\r\n\r\n空一行。", true, true, "（想）\r\n空一行。"},
        {"the other side's line", "早啊，孩子。", false, false, "早啊，孩子。"},
        {"the player's line without a marker", "我来了。", true, true, "我来了。"},
        {"an action without a colon is words", "（笑）好的。", false, false, "（笑）好的。"},
        {"a colon later in the line is no marker", "张伯说：（笑）：好。", false, false,
         "张伯说：（笑）：好。"},
        {"a bracket opened inside the action is no marker", "（他说（笑）：好。", false, false,
         "（他说（笑）：好。"},
        {"a half-width colon is no marker", "（推开门）:\r\n好。", false, false, "（推开门）:\r\n好。"},
        {"an empty line", "", false, false, ""},
    };
    for (const Case& c : cases) {
        const SpokenLine line = SpokenLineOf(c.content, c.isPlayerSay);
        EXPECT_EQ(line.byPlayer, c.byPlayer) << c.name;
        EXPECT_EQ(line.text, c.shown) << c.name;
    }
}

// Every line of the game's chains: the plate says 我 exactly where the line is
// the player's (the flag on Uncle Zhang's, the marker on the girl's), and no
// shown line keeps a colon marker.
TEST(SpokenLine, EveryChainOfTheGameShowsThePlayerWhereThePlayerSpeaks) {
    const ZhangBoDialogue& z = ZhangBoDialogue::Get();
    const GirlDialogue& g = GirlDialogue::Get();
    const Dialogue& shop = Dialogue::Get();
    struct Node {
        const DialogueMsg* node;
        bool byPlayer;
    };
    const std::vector<Node> nodes = {
        {&z.fishLightZhangBoMsg1, true},
        {&z.fishLightZhangBoMsg2, false},
        {&z.fishLightZhangBoMsg6, true},
        {&z.fishLightZhangBoMsg11, false},
        {&z.luBanZhangBoMsg4, true},
        {&z.aiCaoZhangBoMsg2, false},
        {&z.marketZhangBoMsg3, true},
        {&g.girlNeedHelp, false},
        {&g.helpGirl, true},
        {&g.helpGirl2, false},
        {&g.helpGirl4, true},
        {&g.notHelpGirl, true},
        {&g.workshopGirlMsg1, true},
        {&g.workshopGirlMsg2, false},
        {&g.workshopGirlMsg3, true},
        {&g.workshopGirlMsg5, false},
        {&shop.materialShopWelcome, false},
        {&shop.toolQuestion1, false},
    };
    for (const Node& n : nodes) {
        const SpokenLine line = SpokenLineOf(*n.node);
        EXPECT_EQ(line.byPlayer, n.byPlayer) << n.node->content;
        EXPECT_EQ(line.text.find("）：\r\n"), std::string::npos) << n.node->content;
    }
}

}  // namespace
}  // namespace game
