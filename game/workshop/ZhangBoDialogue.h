// Uncle Zhang's four visits to the workshop as dialogue chains: 28 shared,
// read-only nodes, built once at first use (Get()), each chain from its last
// node back so that no link is ever patched. No node is a question. Only
// ZhangBoEventCtrl reads them; it opens a visit at its first node and compares
// the nodes it reaches by identity to hand out the visit's gift.
//
// Members are declared last node first on purpose: a struct builds its members
// in declaration order, so every node's successor already exists.
#pragma once

#include "game/dialogue/DialogueMsg.h"

namespace game {

struct ZhangBoDialogue {
    static const ZhangBoDialogue& Get();

    ZhangBoDialogue() = default;
    ZhangBoDialogue(const ZhangBoDialogue&) = delete;
    ZhangBoDialogue& operator=(const ZhangBoDialogue&) = delete;

    // --- Visit 1, at `proglogue`: the grandfather's last sheet of xuan paper ---
    const DialogueMsg fishLightZhangBoMsg11 =
        DialogueMsg::Line("好啦，铺子里还有一摊活儿等着我呢，我先回去了。有空常来坐坐！", nullptr);
    const DialogueMsg fishLightZhangBoMsg10 =
        DialogueMsg::Line("（用力点点头）：\r\n谢谢张伯！我一定多加小心。", &fishLightZhangBoMsg11, true);
    const DialogueMsg fishLightZhangBoMsg9 = DialogueMsg::Line(
        "对了，扎鱼灯少不了细竹条。镇子外头远处有一片竹林，那儿的竹子又直又韧，就是路远，你去的时候留点神。",
        &fishLightZhangBoMsg10);
    const DialogueMsg fishLightZhangBoMsg8 = DialogueMsg::Line(
        "好孩子，有志气！张伯支持你。往后做东西缺什么材料，尽管到我铺子里来拿。", &fishLightZhangBoMsg9);
    const DialogueMsg fishLightZhangBoMsg7 = DialogueMsg::Line(
        "（双手接过宣纸）：\r\n张伯，您放心。爷爷没做完的心愿，我来替他完成。", &fishLightZhangBoMsg8, true);
    const DialogueMsg fishLightZhangBoMsg6 = DialogueMsg::Line(
        "（心想）：\r\n手艺大会是镇上一年一度的盛事，四乡八镇的匠人都会带着拿手的作品来比试，"
        "拔得头筹的人能捧回一块“匠心”金匾，那是手艺人最高的荣誉。",
        &fishLightZhangBoMsg7, true);
    const DialogueMsg fishLightZhangBoMsg5 =
        DialogueMsg::Line("今年镇上的手艺大会眼看就要开了。你可得替你爷爷争口气，在大会上拿个好名次回来！",
                          &fishLightZhangBoMsg6);
    const DialogueMsg fishLightZhangBoMsg4 = DialogueMsg::Line(
        "这是你爷爷生前裁的最后一张宣纸。好几回有人出价要买，他都没舍得卖，今天我把它交给你。",
        &fishLightZhangBoMsg5);
    const DialogueMsg fishLightZhangBoMsg3 = DialogueMsg::Line(
        "这些天街坊们见了我就问：老师傅走了，往后谁来教孩子们剪纸？我跟他们说，人虽然走了，手艺的规矩还在。",
        &fishLightZhangBoMsg4);
    const DialogueMsg fishLightZhangBoMsg2 = DialogueMsg::Line(
        "早啊，孩子。哟，这铺子让你收拾得干干净净，跟你爷爷在的时候一个样。", &fishLightZhangBoMsg3);
    const DialogueMsg fishLightZhangBoMsg1 =
        DialogueMsg::Line("（推开门）：\r\n张伯，早上好！快请进。", &fishLightZhangBoMsg2, true);

    // --- Visit 2, at `fishLight`: the unfinished Luban lock ---
    const DialogueMsg luBanZhangBoMsg6 =
        DialogueMsg::Line("行了，我就不耽误你干活了。有什么难处，随时到铺子里找我。", nullptr);
    const DialogueMsg luBanZhangBoMsg5 =
        DialogueMsg::Line("好！我看用不了多久，这把锁就能“咔哒”一声，严丝合缝地扣上了。", &luBanZhangBoMsg6);
    const DialogueMsg luBanZhangBoMsg4 = DialogueMsg::Line(
        "（接过鲁班锁，仔细端详）：\r\n爷爷没做完的，我来接着做。它缺的那点“魂”，我一定给它补上。",
        &luBanZhangBoMsg5, true);
    const DialogueMsg luBanZhangBoMsg3 = DialogueMsg::Line(
        "我这儿有一把你爷爷没做完的鲁班锁。他生前总念叨，这锁做得再巧，也还少了点“魂”。你拿去琢磨琢磨吧。",
        &luBanZhangBoMsg4);
    const DialogueMsg luBanZhangBoMsg2 = DialogueMsg::Line(
        "我在门口就瞧见那盏鱼灯了！骨架扎得匀，纸糊得平，活灵活现的，真有你爷爷当年的样子。",
        &luBanZhangBoMsg3);
    const DialogueMsg luBanZhangBoMsg1 =
        DialogueMsg::Line("（推开门）：\r\n张伯，您又来啦！快进来坐。", &luBanZhangBoMsg2, true);

    // --- Visit 3, at `luBan`: mugwort before the rainy season ---
    const DialogueMsg aiCaoZhangBoMsg8 =
        DialogueMsg::Line("好，我等着看。我先回铺子了，去湿地的时候千万当心！", nullptr);
    const DialogueMsg aiCaoZhangBoMsg7 = DialogueMsg::Line(
        "（攥紧手里的艾草）：\r\n等我做出艾草锤，就拿给您瞧瞧我的长进！", &aiCaoZhangBoMsg8, true);
    const DialogueMsg aiCaoZhangBoMsg6 =
        DialogueMsg::Line("（认真地点头）：\r\n我都记下了，一定小心。", &aiCaoZhangBoMsg7, true);
    const DialogueMsg aiCaoZhangBoMsg5 = DialogueMsg::Line(
        "还有，湿地里长着一种毒草，叶子看着跟别的草没两样，沾上了浑身难受，见了千万绕着走。",
        &aiCaoZhangBoMsg6);
    const DialogueMsg aiCaoZhangBoMsg4 = DialogueMsg::Line(
        "湿地可不比竹林。那儿常起大雾，一起雾就白茫茫一片，什么都看不清，脚下的烂泥一踩就陷进去。",
        &aiCaoZhangBoMsg5);
    const DialogueMsg aiCaoZhangBoMsg3 = DialogueMsg::Line(
        "（凑近闻了闻）：\r\n真香！明天我就去湿地，采些上好的艾草回来。", &aiCaoZhangBoMsg4, true);
    const DialogueMsg aiCaoZhangBoMsg2 = DialogueMsg::Line(
        "这是艾草。雨季快到了，我在自家门上挂了几把，驱驱潮气和蚊虫。这一把给你，也挂上吧。",
        &aiCaoZhangBoMsg3);
    const DialogueMsg aiCaoZhangBoMsg1 =
        DialogueMsg::Line("（推开门）：\r\n张伯，早！您手里拿的是什么草呀？", &aiCaoZhangBoMsg2, true);

    // --- Visit 4, at `aiCao`: the eve of the crafts fair ---
    const DialogueMsg marketZhangBoMsg3 =
        DialogueMsg::Line("（深深鞠了一躬）：\r\n谢谢张伯一路帮衬，我一定好好准备！", nullptr, true);
    const DialogueMsg marketZhangBoMsg2 = DialogueMsg::Line(
        "让我瞧瞧……鱼灯、鲁班锁、艾草锤，架子上都摆满啦！明天就是手艺大会了，好好准备，别慌。",
        &marketZhangBoMsg3);
    const DialogueMsg marketZhangBoMsg1 =
        DialogueMsg::Line("（推开门）：\r\n张伯，您来了！", &marketZhangBoMsg2, true);
};

}  // namespace game
