/*
 * Connects the scene's dialogue widgets to a DialogueRunner and feeds it the demo chains. OnCreate
 * must run before an opener, since it hands over the widgets and callbacks. The openers reset the
 * score and start a chain, button ops are passed on to the runner, and its callbacks count right
 * answers and pick the ending of the judged chain.
 */
#include "game/dialogue/DialogueDemo.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

// The chains live in one static object because their nodes point at one another and Judge compares
// addresses; a copy would break both.
const DemoDialogue& DemoDialogue::Get() {
    static const DemoDialogue chains;
    return chains;
}

void DialogueDemo::DescribeFields(eng::Fields<DialogueDemo>& f) {
    f.Field("msgText", &DialogueDemo::msgText);
    f.Field("nextDialogue_btn", &DialogueDemo::nextDialogue_btn);
    f.Field("dialoguePanel", &DialogueDemo::dialoguePanel);
    f.Field("btnContainer", &DialogueDemo::btnContainer);
    f.Field("answer_btns", &DialogueDemo::answer_btns);
    f.Field("getStuffTip", &DialogueDemo::getStuffTip);
    f.Op("OpenOneLine", &DialogueDemo::OpenOneLine);
    f.Op("OpenQuiz", &DialogueDemo::OpenQuiz);
    f.Op("OpenJudged", &DialogueDemo::OpenJudged);
    f.Op("OnNextDialogueBtnClick", &DialogueDemo::OnNextDialogueBtnClick);
    f.Op("OnAnswerBtnClick", &DialogueDemo::OnAnswerBtnClick);
}

void DialogueDemo::OnCreate() {
    runner_.label = msgText;
    runner_.nextButton = nextDialogue_btn;
    runner_.panel = dialoguePanel;
    runner_.answerContainer = btnContainer;
    runner_.answerButtons = answer_btns;
    runner_.itemTip = getStuffTip;
    runner_.onAnswer = [this](const DialogueMsg&, int k, bool right) {
        if (right) ++rightCount_;
        Log().Info("demo answer " + std::to_string(k) + (right ? " right" : " wrong"));
    };
    runner_.onJudge = [this](const DialogueMsg& question, int) { Judge(question); };
    runner_.onEnd = [this] { Log().Info("demo dialogue ended"); };
}

void DialogueDemo::OpenOneLine() {
    rightCount_ = 0;
    runner_.Open(DemoDialogue::Get().oneLine);
}

void DialogueDemo::OpenQuiz() {
    rightCount_ = 0;
    runner_.Open(DemoDialogue::Get().quizIntro);
}

void DialogueDemo::OpenJudged() {
    rightCount_ = 0;
    runner_.Open(DemoDialogue::Get().judgedIntro);
}

void DialogueDemo::OnNextDialogueBtnClick() {
    runner_.Next();
}

void DialogueDemo::OnAnswerBtnClick(int index) {
    runner_.Answer(index);
}

void DialogueDemo::Judge(const DialogueMsg& question) {
    const DemoDialogue& d = DemoDialogue::Get();
    // Identity is tested by address, so a question from another chain gets no verdict here.
    if (&question != &d.judgedQuestion) return;
    // OpenJudged sets the count to 0 and the chain has one question, so a right answer gives
    // exactly 1. This relies on onAnswer having counted the answer before onJudge runs.
    if (rightCount_ == 1) {
        Log().Info("demo judged right");
        runner_.Show(d.judgedRight);
        if (auto* tip = getStuffTip.Get()) tip->PlayInAnim();
    } else {
        Log().Info("demo judged wrong");
        runner_.Show(d.judgedWrong);
    }
}

}  // namespace game
