/*
 * Steps through a chain by moving curMsg from node to node and refreshing the label, the answers
 * and the next button for each. Next and Answer go through Show before they call onNode, so the
 * hook finds the node already current; Open and a direct Show don't call it. Scene parts are
 * looked up through their handles at each use, and one that is gone is skipped.
 */
#include "game/dialogue/DialogueRunner.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/dialogue/SpeakerLine.h"
#include "game/system/PanelAnim.h"

namespace game {

namespace {
void SetActive(const eng::Ref<eng::SceneObject>& ref, bool active) {
    if (auto* o = ref.Get()) o->SetActive(active);
}
}  // namespace

void DialogueRunner::Open(const DialogueMsg& node) {
    Show(node);
    if (auto* p = panel.Get()) p->PlayInAnim();
}

void DialogueRunner::Show(const DialogueMsg& node) {
    // Only the address is kept, so the node must outlive its time as the current one.
    curMsg = &node;
    if (auto* t = label.Get()) SpeakerLine::ShowOn(*t, node);
    if (hasAnswerButtons() && node.isQuestion) {
        ShowAnswers(node);
    } else {
        HideAnswers();
    }
}

void DialogueRunner::Next() {
    if (!curMsg) return;
    const DialogueMsg* next = curMsg->nextMsg;
    if (!next) {
        if (auto* p = panel.Get()) p->PlayOutAnim();
        if (auto* tip = itemTip.Get(); tip && tip->object().activeInHierarchy()) tip->PlayOutAnim();
        if (onEnd) onEnd();
        return;
    }
    if (next == DialogueMsg::needJudge) return;
    Show(*next);
    if (onNode) onNode(*next);
}

void DialogueRunner::Answer(int k) {
    if (!curMsg || !curMsg->isQuestion) return;
    // Keeps hold of the answered node, since the hook below can change curMsg.
    const DialogueMsg& question = *curMsg;
    if (onAnswer) onAnswer(question, k, k == question.rightAnswerIndex);
    // The hook may have opened another chain; only an untouched question moves on.
    if (curMsg != &question) return;
    if (question.nextMsg == DialogueMsg::needJudge) {
        if (onJudge) onJudge(question, k);
        return;
    }
    if (!question.nextMsg) return;  // a question ending its chain: nothing to show after it
    Show(*question.nextMsg);
    if (onNode) onNode(*question.nextMsg);
}

void DialogueRunner::ShowAnswers(const DialogueMsg& question) const {
    for (size_t i = 0; i < answerButtons.size(); ++i) {
        auto* button = answerButtons[i].Get();
        if (!button) continue;
        // Button 0 gets option 1; a fourth button would ask for option 4 and get an empty label.
        if (auto* t = button->GetInChildren<eng::Text>()) t->SetText(question.AnswerOption(int(i) + 1));
    }
    SetActive(nextButton, false);
    SetActive(answerContainer, true);
}

void DialogueRunner::HideAnswers() const {
    SetActive(answerContainer, false);
    SetActive(nextButton, true);
}

}  // namespace game
