// The dialogue nodes and the shared runner: what the label, the next button and
// the answer buttons show after each kind of step, and when the controller's
// own end and judge steps run.
#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <string>

#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/dialogue/DialogueDemo.h"
#include "game/dialogue/DialogueMsg.h"
#include "game/dialogue/DialogueRunner.h"
#include "game/dialogue/PlotMsg.h"
#include "game/system/PanelAnim.h"

namespace game {
namespace {

// The sentinel is recognised by its address: a question links to it through nextMsg when the
// controller must decide what follows. Its own nextMsg is null and its text empty, so it holds
// nothing to display. The rightAnswerIndex of -1 lies outside the option numbers 1 to 3.
TEST(DialogueMsg, SentinelIsOneEmptyNodeThatIsNeverAQuestion) {
    ASSERT_NE(DialogueMsg::needJudge, nullptr);
    EXPECT_EQ(DialogueMsg::needJudge, DialogueMsg::needJudge);
    EXPECT_TRUE(DialogueMsg::needJudge->content.empty());
    EXPECT_EQ(DialogueMsg::needJudge->nextMsg, nullptr);
    EXPECT_FALSE(DialogueMsg::needJudge->isQuestion);
    EXPECT_FALSE(DialogueMsg::needJudge->isPlayerSay);
    EXPECT_EQ(DialogueMsg::needJudge->rightAnswerIndex, -1);
}

TEST(DialogueMsg, OptionsAreNumberedFromOne) {
    // The last argument is the right option, also counted from 1. Numbers on either side of the
    // range, here 0 and 4, give an empty string instead of failing.
    const DialogueMsg q = DialogueMsg::Question("问", nullptr, "一", "二", "三", 2);
    EXPECT_EQ(q.AnswerOption(1), "一");
    EXPECT_EQ(q.AnswerOption(2), "二");
    EXPECT_EQ(q.AnswerOption(3), "三");
    EXPECT_EQ(q.AnswerOption(0), "");
    EXPECT_EQ(q.AnswerOption(4), "");
    const DialogueMsg line = DialogueMsg::Line("话", nullptr, true);
    EXPECT_FALSE(line.isQuestion);
    EXPECT_TRUE(line.isPlayerSay);
    EXPECT_EQ(line.rightAnswerIndex, -1);
}

TEST(DialogueHolders, DemoChainsAreBuiltOnceAndLinkedForward) {
    // Nodes link by raw pointer to other members of the same holder, so the holder has to stay one
    // object at one address. Comparing two calls of Get checks that.
    const DemoDialogue& d = DemoDialogue::Get();
    EXPECT_EQ(&d, &DemoDialogue::Get());
    EXPECT_EQ(d.oneLine.nextMsg, nullptr);
    EXPECT_EQ(d.quizIntro.nextMsg, &d.quizQuestion1);
    EXPECT_EQ(d.quizQuestion1.nextMsg, &d.quizQuestion2);
    EXPECT_EQ(d.quizQuestion2.nextMsg, &d.quizDone);
    // A judged question has no fixed successor among the replies; the sentinel stands in its
    // place.
    EXPECT_EQ(d.judgedQuestion.nextMsg, DialogueMsg::needJudge);
    EXPECT_EQ(d.judgedWrong.nextMsg, &d.judgedWrong2);
}

TEST(PlotMsg, KeepsItsSuccessor) {
    const PlotMsg last("尾", nullptr);
    // The successor is held by address, so the later node is built first and must outlive the one
    // pointing to it.
    const PlotMsg first("首", &last);
    EXPECT_EQ(first.nextMsg, &last);
    EXPECT_EQ(last.nextMsg, nullptr);
}

// A chain set covering every kind of step.
struct Chains {
    // Members initialise in declaration order, so each chain is written back to front and every
    // link points to a node already built. Copying the struct would leave the copied links
    // pointing into the original.
    const DialogueMsg single = DialogueMsg::Line("只有一句", nullptr);
    const DialogueMsg after = DialogueMsg::Line("答完了", nullptr);
    const DialogueMsg q2 = DialogueMsg::Question("第二题", &after, "甲2", "乙2", "丙2", 3);
    const DialogueMsg q1 = DialogueMsg::Question("第一题", &q2, "甲1", "乙1", "丙1", 1);
    const DialogueMsg intro = DialogueMsg::Line("开场", &q1);
    // The only node here that ends in the sentinel; answering it hands control to onJudge.
    const DialogueMsg judged = DialogueMsg::Question("最后一题", DialogueMsg::needJudge, "对", "错", "错", 1);
    const DialogueMsg lead = DialogueMsg::Line("引子", &judged);
    const DialogueMsg reply = DialogueMsg::Line("评判后的回复", nullptr);
};

// A dialogue panel with a label, a next button, three answer buttons with
// labels inside, and an item tip, wired to a runner.
class RunnerTest : public ::testing::Test {
  protected:
    RunnerTest() : world(Options()) {
        panelObj = world.CreateObject("Panel");
        panel = panelObj->Add<PanelAnim>();
        auto* labelObj = world.CreateObject("Label", panelObj);
        label = labelObj->Add<eng::Text>();
        next = world.CreateObject("Next", panelObj);
        container = world.CreateObject("Answers", panelObj);
        for (int i = 0; i < 3; ++i) {
            // Buttons are pushed in order, so index 0 is answer 1. The runner receives only the
            // button objects and has to reach the Text inside each one to fill it.
            auto* b = world.CreateObject("Answer" + std::to_string(i + 1), container);
            auto* t = world.CreateObject("Text", b);
            answerLabels[i] = t->Add<eng::Text>();
            runner.answerButtons.push_back(b);
        }
        // The tip has no parent, so hiding the panel does not hide it; the closing tests depend on
        // the two being separate.
        tipObj = world.CreateObject("Tip");
        tip = tipObj->Add<PanelAnim>();
        // Both start hidden, so a later active state must come from the runner or from the test
        // itself.
        panelObj->SetActive(false);
        tipObj->SetActive(false);

        runner.label = label;
        runner.nextButton = next;
        runner.panel = panel;
        runner.answerContainer = container;
        runner.itemTip = tip;
        runner.onEnd = [this] { ++ends; };
        runner.onNode = [this](const DialogueMsg& n) { reached = &n; };
        runner.onAnswer = [this](const DialogueMsg&, int, bool right) { right ? ++rights : ++wrongs; };
        // The judge hook calls Show while Answer is still running. Answer must therefore not
        // overwrite curMsg after the hook returns, or the reply would be lost.
        runner.onJudge = [this](const DialogueMsg&, int k) {
            judgedWith = k;
            runner.Show(c.reply);
        };
    }
    static eng::WorldOptions Options() {
        eng::WorldOptions o;
        o.dataDir = jxtest::ProcessTempDir("dialogue_test");
        o.headless = true;
        return o;
    }
    void Seconds(float s) {
        // Adding 0.5 rounds to the nearest whole frame: 0.6 seconds gives about 36.5, cut to 36
        // frames of 1/60 second.
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) world.Frame(1.0f / 60);
    }
    void ExpectAnswersShown(const char* o1, const char* o2, const char* o3) {
        EXPECT_FALSE(next->activeSelf());
        EXPECT_TRUE(container->activeSelf());
        EXPECT_EQ(answerLabels[0]->text(), o1);
        EXPECT_EQ(answerLabels[1]->text(), o2);
        EXPECT_EQ(answerLabels[2]->text(), o3);
    }
    void ExpectNextShown() {
        EXPECT_TRUE(next->activeSelf());
        EXPECT_FALSE(container->activeSelf());
    }

    // Declared before the world and the runner, so the nodes are destroyed after both and curMsg
    // never outlives its target.
    Chains c;
    eng::World world;
    eng::SceneObject *panelObj, *next, *container, *tipObj;
    PanelAnim *panel, *tip;
    eng::Text* label;
    eng::Text* answerLabels[3];
    DialogueRunner runner;
    int ends = 0, rights = 0, wrongs = 0, judgedWith = 0;
    const DialogueMsg* reached = nullptr;
};

TEST_F(RunnerTest, OpeningALineShowsItWithTheNextButtonAndSlidesThePanelIn) {
    runner.Open(c.intro);
    EXPECT_EQ(runner.curMsg, &c.intro);
    EXPECT_EQ(label->text(), "开场");
    ExpectNextShown();
    EXPECT_TRUE(panelObj->activeSelf());
    // No frame has run since Open, so the slide has started but cannot have finished.
    EXPECT_TRUE(panel->isInAnimating);
    EXPECT_EQ(reached, nullptr);  // opening is the controller's own step
}

TEST_F(RunnerTest, OpeningAQuestionShowsItsOptionsInsteadOfTheNextButton) {
    runner.Open(c.q1);
    EXPECT_EQ(label->text(), "第一题");
    ExpectAnswersShown("甲1", "乙1", "丙1");
}

TEST_F(RunnerTest, NextOntoAQuestionFillsTheAnswerButtons) {
    runner.Open(c.intro);
    runner.Next();
    EXPECT_EQ(runner.curMsg, &c.q1);
    EXPECT_EQ(reached, &c.q1);
    ExpectAnswersShown("甲1", "乙1", "丙1");
}

TEST_F(RunnerTest, AnsweringAQuestionWhoseSuccessorIsAQuestionKeepsTheAnswerButtons) {
    runner.Open(c.q1);
    runner.Answer(1);
    EXPECT_EQ(runner.curMsg, &c.q2);
    EXPECT_EQ(label->text(), "第二题");
    ExpectAnswersShown("甲2", "乙2", "丙2");
    // The right answer to this question is 3, so the same number that was right for the first one
    // now counts as wrong.
    runner.Answer(1);  // wrong: the chain goes on all the same
    EXPECT_EQ(runner.curMsg, &c.after);
    ExpectNextShown();
    EXPECT_EQ(rights, 1);
    EXPECT_EQ(wrongs, 1);
}

TEST_F(RunnerTest, AnswerNumbersCountFromOne) {
    struct Case {
        int k;
        bool right;
    } cases[] = {{1, true}, {2, false}, {3, false}, {0, false}, {4, false}};
    for (const Case& tc : cases) {
        rights = wrongs = 0;
        // Each answer moves on to the second question, even the out-of-range 0 and 4, so the first
        // must be shown again for every case. Those two numbers count as wrong answers; they are
        // not ignored.
        runner.Show(c.q1);
        runner.Answer(tc.k);
        EXPECT_EQ(rights, tc.right ? 1 : 0) << "answer " << tc.k;
        EXPECT_EQ(wrongs, tc.right ? 0 : 1) << "answer " << tc.k;
    }
}

TEST_F(RunnerTest, ALastQuestionGoesToTheControllersJudgeAndNeverShowsTheSentinel) {
    runner.Open(c.lead);
    runner.Next();
    ASSERT_EQ(runner.curMsg, &c.judged);
    runner.Answer(2);
    // The hook gets the pressed number itself, so the controller can choose a reply by option and
    // not just by right or wrong.
    EXPECT_EQ(judgedWith, 2);
    EXPECT_EQ(runner.curMsg, &c.reply);
    EXPECT_EQ(label->text(), "评判后的回复");
    ExpectNextShown();
}

TEST_F(RunnerTest, WithoutAJudgeTheLastQuestionStaysOnScreen) {
    // With the hook cleared, nothing picks a reply, so Answer leaves the current node and its
    // buttons as they were.
    runner.onJudge = nullptr;
    runner.Show(c.judged);
    runner.Answer(1);
    EXPECT_EQ(runner.curMsg, &c.judged);
    ExpectAnswersShown("对", "错", "错");
}

TEST_F(RunnerTest, NextNeverMovesOntoTheSentinel) {
    runner.Show(c.judged);
    // A null successor ends the dialogue, but the sentinel does not: Next leaves the question in
    // place and onEnd stays uncalled.
    runner.Next();
    EXPECT_EQ(runner.curMsg, &c.judged);
    EXPECT_EQ(ends, 0);
}

TEST_F(RunnerTest, AnsweringALineDoesNothing) {
    runner.Open(c.intro);
    // A line is not a question, so the answer neither advances the chain nor reaches onAnswer,
    // although the line has a successor.
    runner.Answer(1);
    EXPECT_EQ(runner.curMsg, &c.intro);
    EXPECT_EQ(rights + wrongs, 0);
}

TEST_F(RunnerTest, StepsBeforeOpeningDoNothing) {
    runner.Next();
    runner.Answer(1);
    // The current node is null until something is shown, and both steps must tolerate that.
    EXPECT_EQ(runner.curMsg, nullptr);
    EXPECT_EQ(ends, 0);
}

TEST_F(RunnerTest, AOneNodeChainEndsAtTheFirstNextAndLeavesAHiddenTipAlone) {
    runner.Open(c.single);
    Seconds(0.6f);  // fully in
    runner.Next();
    // The end hook runs within Next, while the panel is still sliding out; the panel turns
    // inactive only once the slide is over.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(panel->isOutAnimating);
    EXPECT_FALSE(tipObj->activeSelf());
    Seconds(0.6f);
    EXPECT_FALSE(panelObj->activeSelf());
    EXPECT_FALSE(tipObj->activeSelf());
}

TEST_F(RunnerTest, AShowingTipSlidesOutWithThePanel) {
    runner.Open(c.single);
    // The test brings the tip in itself, as opening a dialogue does not show it. Both slides then
    // get time to finish before Next.
    tip->PlayInAnim();
    Seconds(0.6f);
    runner.Next();
    EXPECT_TRUE(tip->isOutAnimating);
    Seconds(0.6f);
    EXPECT_FALSE(panelObj->activeSelf());
    EXPECT_FALSE(tipObj->activeSelf());
}

TEST(RunnerWithoutAnswerButtons, KeepsItsNextButtonAndNeedsNoOptionalParts) {
    eng::WorldOptions o;
    o.dataDir = jxtest::ProcessTempDir("dialogue_test_plain");
    eng::World world(o);
    auto* panelObj = world.CreateObject("Panel");
    auto* next = world.CreateObject("Next", panelObj);
    // The answer buttons, their container, the tip and all hooks stay unset, so each step has to
    // check for them before use.
    DialogueRunner runner;
    runner.panel = panelObj->Add<PanelAnim>();
    runner.label = world.CreateObject("Label", panelObj)->Add<eng::Text>();
    runner.nextButton = next;
    const DialogueMsg end = DialogueMsg::Line("二", nullptr);
    const DialogueMsg start = DialogueMsg::Line("一", &end, true);
    // Hidden first, so that finding it active afterwards proves Open turned it on.
    next->SetActive(false);
    runner.Open(start);
    EXPECT_TRUE(next->activeSelf());
    runner.Next();
    EXPECT_EQ(runner.curMsg, &end);
    EXPECT_EQ(runner.label->text(), "二");
    runner.Next();  // the end, with no tip and no end hook
    // Ending does not clear curMsg; it stays on the last node.
    EXPECT_EQ(runner.curMsg, &end);
}

}  // namespace
}  // namespace game
