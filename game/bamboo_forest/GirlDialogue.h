// The girl met in the bamboo forest: her encounter there (a question whose
// first two options each open a chain of their own) and her thank-you dialogue
// in the workshop. Eleven shared, read-only nodes built once at first use
// (Get()), each chain from its last node back. Every node keeps isPlayerSay
// false; who speaks shows in the line itself (the player's lines open with an
// action in full-width brackets). GirlEventCtrl and the workshop hub compare
// the nodes they reach by identity.
//
// Members are declared last node first on purpose: a struct builds its members
// in declaration order, so every node's successor already exists.
#pragma once

#include "game/dialogue/DialogueMsg.h"

namespace game {

struct GirlDialogue {
    static const GirlDialogue& Get();

    GirlDialogue() = default;
    GirlDialogue(const GirlDialogue&) = delete;
    GirlDialogue& operator=(const GirlDialogue&) = delete;

    // --- In the bamboo forest: helping her ---
    const DialogueMsg helpGirl4 = DialogueMsg::Line(
        "（接过她的颜料和画具）：\r\n东西我来帮你拿。要做什么嘛，到了工坊你就知道啦。", nullptr);
    const DialogueMsg helpGirl3 =
        DialogueMsg::Line("你挑的这些竹子真好，又直又匀称。砍这么多竹子，是要拿来做什么呀？", &helpGirl4);
    const DialogueMsg helpGirl2 = DialogueMsg::Line(
        "真是太谢谢你了！我是从城里来的，特别喜欢民间手艺，这回是专门来镇上看看的。", &helpGirl3);
    const DialogueMsg helpGirl = DialogueMsg::Line(
        "（扶着她一步一步走过松动的石头）：\r\n小心脚下，跟着我走。前面不远就是镇子了。", &helpGirl2);

    // --- In the bamboo forest: walking on ---
    const DialogueMsg notHelpGirl =
        DialogueMsg::Line("（犹豫了一下，转身走开）：\r\n还是先把材料收集够要紧……", nullptr);

    // --- In the bamboo forest: the question. Only the first two options are
    // shown; each answer button opens its own chain, so the successor is the
    // judge sentinel and the third option and right index are never used. ---
    const DialogueMsg girlNeedHelp = DialogueMsg::Question(
        "请问……有人吗？我好像在竹林里迷路了，脚下的石头又松又滑，我一个人走不出去。你能帮帮我吗？",
        DialogueMsg::needJudge, "先不采集了，我要帮助她", "算了算了，收集要紧",
        "我也迷路了，要不咱俩一起等人来找？", 3);

    // --- In the workshop: her thanks ---
    const DialogueMsg workshopGirlMsg5 =
        DialogueMsg::Line("祝你的鱼灯做得顺顺利利！我也该去镇上好好逛一逛了，回头见！", nullptr);
    const DialogueMsg workshopGirlMsg4 = DialogueMsg::Line(
        "说得真好。谢谢你在竹林里帮了我，这盒颜料送给你，给你的鱼灯添点颜色吧！", &workshopGirlMsg5);
    const DialogueMsg workshopGirlMsg3 = DialogueMsg::Line(
        "（手上不停）：\r\n机器做得再快，也做不出手艺的魂。只有在匠人手里，这门手艺才是活的。",
        &workshopGirlMsg4);
    const DialogueMsg workshopGirlMsg2 = DialogueMsg::Line(
        "你的手真稳啊！不过现在机器做得又快又多，为什么不用机器来做呢？", &workshopGirlMsg3);
    const DialogueMsg workshopGirlMsg1 = DialogueMsg::Line(
        "（把竹篾一根根摆开）：\r\n这些竹篾要先理顺，我要用它们扎一盏鱼灯。", &workshopGirlMsg2);
};

}  // namespace game
