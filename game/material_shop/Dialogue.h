// The material shop's dialogue chains: the welcome and, for each of the seven
// materials, the shopkeeper's offer, one to three questions and the replies
// for a right and a wrong judgement. Built once at first use (Get()), shared
// and read-only; only MaterialShopManager reads them. The last question of
// every material points at DialogueMsg::needJudge: the shop counts the right
// answers and picks the reply itself. Every line is the shopkeeper's.
//
// Members are declared last node first on purpose: a struct builds its members
// in declaration order, so every node's successor already exists.
#pragma once

#include "game/dialogue/DialogueMsg.h"

namespace game {

struct Dialogue {
    static const Dialogue& Get();

    Dialogue() = default;
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    // --- The welcome, shown when the shop opens ---
    const DialogueMsg materialShopWelcome =
        DialogueMsg::Line("来啦！看中什么材料尽管拿，看在你爷爷的情分上，一个子儿都不收。", nullptr);

    // --- White glue: one question ---
    const DialogueMsg glueAnswerWrong =
        DialogueMsg::Line("不对哟。老法子做的胶，是拿动物的皮和骨头慢慢熬出来的。", nullptr);
    const DialogueMsg glueAnswerRight =
        DialogueMsg::Line("答对了！老法子做的胶，正是拿动物的皮和骨头熬出来的。这瓶白胶你拿去吧。", nullptr);
    const DialogueMsg glueQuestion = DialogueMsg::Question(
        "传统手工艺中，常用哪种天然材料制作胶水？", DialogueMsg::needJudge, "塑料", "动物皮骨", "金属", 2);
    const DialogueMsg buyGlueMsg = DialogueMsg::Line("想要白胶？先答我一道小题。", &glueQuestion);

    // --- Woven cloth: one question ---
    const DialogueMsg fangBuAnswerWrong =
        DialogueMsg::Line("哈哈，这题也能答错？真要是这样，你干脆把游戏从头再玩一遍吧！", nullptr);
    const DialogueMsg fangBuAnswerRight = DialogueMsg::Line("答对了，这块纺布你收好。", nullptr);
    const DialogueMsg fangBuQuestion = DialogueMsg::Question(
        "咱们古时候常用的纺纱工具是？", DialogueMsg::needJudge, "蒸汽机", "打印机", "纺车", 3);
    const DialogueMsg buyFangBuMsg = DialogueMsg::Line("想要纺布？先答我一道小题。", &fangBuQuestion);

    // --- Xuan paper: one question ---
    const DialogueMsg xuanZhiAnswerWrong =
        DialogueMsg::Line("不对。宣纸出在安徽宣城；浙江湖州出的是湖笔，广东肇庆出的是端砚。", nullptr);
    const DialogueMsg xuanZhiAnswerRight =
        DialogueMsg::Line("没错！宣纸产在宣州，名字就是这么来的。", nullptr);
    const DialogueMsg xuanZhiQuestion =
        DialogueMsg::Question("你说说看，这宣纸原产于我国哪个地方？", DialogueMsg::needJudge, "浙江湖州",
                              "安徽宣城", "广东肇庆", 2);
    const DialogueMsg buyXuanZhiMsg = DialogueMsg::Line("想要宣纸？先答我一道小题。", &xuanZhiQuestion);

    // --- Needle and thread: one question, two lines when wrong ---
    const DialogueMsg zhengXianAnswerWrong2 =
        DialogueMsg::Line("针线你先拿去，回头自己试试这个小窍门。", nullptr);
    const DialogueMsg zhengXianAnswerWrong =
        DialogueMsg::Line("不对。穿针之前把线头烧一下，再捻成尖儿，一下就穿过去了。", &zhengXianAnswerWrong2);
    const DialogueMsg zhengXianAnswerRight = DialogueMsg::Line("答对了，这副针线你拿去用吧。", nullptr);
    const DialogueMsg zhengXianQuestion =
        DialogueMsg::Question("穿针时，为了让线更容易穿过针孔，通常会怎么做？", DialogueMsg::needJudge,
                              "把线烧一下捻尖", "用剪刀剪断针", "往线上涂胶水", 1);
    const DialogueMsg buyZhengXianMsg = DialogueMsg::Line("想要针线？先答我一道小题。", &zhengXianQuestion);

    // --- Paint: two questions, three lines when wrong ---
    const DialogueMsg yanLiaoAnswerWrong3 = DialogueMsg::Line("这些可得记牢了。颜料你先拿去用吧。", nullptr);
    const DialogueMsg yanLiaoAnswerWrong2 = DialogueMsg::Line(
        "还有，天然的颜料原料得先经过炮制加工，把里头的杂质去掉才行。", &yanLiaoAnswerWrong3);
    const DialogueMsg yanLiaoAnswerWrong = DialogueMsg::Line(
        "不对。画鱼灯的颜料得经得住风吹日晒不褪色，还得牢牢附着在灯面上。", &yanLiaoAnswerWrong2);
    const DialogueMsg yanLiaoAnswerRight = DialogueMsg::Line("答得好！这些颜料你拿去吧。", nullptr);
    const DialogueMsg yanLiaoQuestion2 =
        DialogueMsg::Question("嗯......那鱼灯彩绘的天然原料需要经过什么加工程序呢？", DialogueMsg::needJudge,
                              "炮制加工", "高温熔化", "机械压制", 1);
    const DialogueMsg yanLiaoQuestion =
        DialogueMsg::Question("你说说看，咱老祖宗在调颜料画鱼灯时，得综合考虑哪些天然植物、矿物原料的特性？",
                              &yanLiaoQuestion2, "色彩稳定与附着", "硬度和重量", "产地和价格", 1);
    const DialogueMsg buyYanLiaoMsg = DialogueMsg::Line("想要颜料？那得先答我几道小题。", &yanLiaoQuestion);

    // --- Cotton: one question ---
    const DialogueMsg mianHuaAnswerWrong =
        DialogueMsg::Line("不对，哪有人拿塑料布包艾草的！棉花你还是拿去吧。", nullptr);
    const DialogueMsg mianHuaAnswerRight = DialogueMsg::Line("答对了，这包棉花你拿去。", nullptr);
    const DialogueMsg mianHuaQuestion = DialogueMsg::Question(
        "那艾草锤的外层包裹一般不会是哪种？", DialogueMsg::needJudge, "棉布", "塑料布", "丝绸", 2);
    const DialogueMsg buyMianHuaMsg = DialogueMsg::Line("想要棉花？先答我一道小题。", &mianHuaQuestion);

    // --- Woodworking tools: three questions, two lines when wrong ---
    const DialogueMsg toolAnswerWrong2 =
        DialogueMsg::Line("罢了罢了，工具你先拿去吧。记住：先静下心，再动手。", nullptr);
    const DialogueMsg toolAnswerWrong1 =
        DialogueMsg::Line("不对呀。当年你爷爷答这三道题，连先后次序都没变过一回。", &toolAnswerWrong2);
    const DialogueMsg toolAnswerRight =
        DialogueMsg::Line("三道全对，跟你爷爷当年答的一字不差！这套工具你拿去吧。", nullptr);
    const DialogueMsg toolQuestion3 = DialogueMsg::Question(
        "榫卯未合时，最该先静什么？", DialogueMsg::needJudge, "静刀", "静木", "静心", 3);
    const DialogueMsg toolQuestion2 = DialogueMsg::Question("红木取材忌留什么痕迹？", &toolQuestion3,
                                                            "斧头杂痕", "锯子齿印", "墨迹划线", 1);
    const DialogueMsg toolQuestion1 = DialogueMsg::Question("紫犀林的红木，何时砍伐木纹最紧密？",
                                                            &toolQuestion2, "立春前", "霜降后", "大暑时", 2);
    const DialogueMsg buyToolMsg = DialogueMsg::Line(
        "想借这套木工工具？答上我三道题，让我瞧瞧这门手艺在你身上还活着没有。", &toolQuestion1);
};

}  // namespace game
