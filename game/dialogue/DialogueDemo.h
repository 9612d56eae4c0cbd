// A small dialogue controller for the dialogue test scene: three demo chains
// (one line; two questions in a row; a question the demo judges) run through
// the shared DialogueRunner, so scripts can drive the runner in the real game
// by tapping. Its opener and button operations are bound in the scene.
#pragma once

#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/dialogue/DialogueMsg.h"
#include "game/dialogue/DialogueRunner.h"
#include "game/system/PanelAnim.h"

namespace game {

// The demo chains, built once at first use, each from its last node back.
struct DemoDialogue {
    static const DemoDialogue& Get();

    // Chain 1: a single line; the first next press ends it.
    const DialogueMsg oneLine = DialogueMsg::Line("这段对话只有一句，按“继续”就结束了。", nullptr);

    // Chain 2: a line, then a question whose successor is another question.
    const DialogueMsg quizDone = DialogueMsg::Line("两道题都答完了，谢谢你！", nullptr);
    const DialogueMsg quizQuestion2 =
        DialogueMsg::Question("鲁班锁的各个部件靠什么相互咬合？", &quizDone, "胶水", "铁钉", "榫卯", 3);
    const DialogueMsg quizQuestion1 =
        DialogueMsg::Question("鱼灯的骨架多用什么材料扎成？", &quizQuestion2, "竹篾", "钢筋", "塑料管", 1);
    const DialogueMsg quizIntro =
        DialogueMsg::Line("（拿起竹篾）：\r\n我来考考自己，连答两道题。", &quizQuestion1, true);

    // Chain 3: a last question the controller judges.
    const DialogueMsg judgedRight = DialogueMsg::Line("答对了！这张宣纸送给你。", nullptr);
    const DialogueMsg judgedWrong2 = DialogueMsg::Line("下次再来试试吧。", nullptr);
    const DialogueMsg judgedWrong = DialogueMsg::Line("不对哦，艾草锤外层一般用棉布包裹。", &judgedWrong2);
    const DialogueMsg judgedQuestion = DialogueMsg::Question(
        "艾草锤的外层一般用什么包裹？", DialogueMsg::needJudge, "棉布", "塑料布", "铁皮", 1);
    const DialogueMsg judgedIntro = DialogueMsg::Line("最后一道题，答对有奖。", &judgedQuestion);
};

class DialogueDemo : public eng::Behaviour {
  public:
    eng::Ref<eng::Text> msgText;
    eng::Ref<eng::SceneObject> nextDialogue_btn;
    eng::Ref<PanelAnim> dialoguePanel;
    eng::Ref<eng::SceneObject> btnContainer;
    std::vector<eng::Ref<eng::SceneObject>> answer_btns;
    eng::Ref<PanelAnim> getStuffTip;

    static void DescribeFields(eng::Fields<DialogueDemo>& f);

    void OnCreate() override;

    void OpenOneLine();
    void OpenQuiz();
    void OpenJudged();
    void OnNextDialogueBtnClick();
    void OnAnswerBtnClick(int index);

    const DialogueRunner& runner() const { return runner_; }
    int rightCount() const { return rightCount_; }

  private:
    void Judge(const DialogueMsg& question);
    DialogueRunner runner_;
    int rightCount_ = 0;
};

}  // namespace game
