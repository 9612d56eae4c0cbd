/*
 * Builds dialogue nodes and the sentinel that marks a judged question. Both factories go through
 * the one constructor, filling in what their kind of node doesn't use, and return a temporary that
 * C++17 builds directly in the caller's storage, so they work although the type can't be copied or
 * moved.
 */
#include "game/dialogue/DialogueMsg.h"

#include <utility>

namespace game {

namespace {
const DialogueMsg kNeedJudgeNode{{}, nullptr, false, false, {}, {}, {}, -1};
// AnswerOption returns a reference, so its fallback needs storage that outlives the call.
const std::string kNoOption;
}  // namespace

// The address of a static object is a constant even while its strings are still to be constructed,
// which is what lets constinit accept this.
constinit const DialogueMsg* const DialogueMsg::needJudge = &kNeedJudgeNode;

DialogueMsg::DialogueMsg(std::string content, const DialogueMsg* nextMsg, bool isPlayerSay, bool isQuestion,
                         std::string answerOption1, std::string answerOption2, std::string answerOption3,
                         int rightAnswerIndex)
    : content(std::move(content)),
      nextMsg(nextMsg),
      isPlayerSay(isPlayerSay),
      isQuestion(isQuestion),
      answerOption1(std::move(answerOption1)),
      answerOption2(std::move(answerOption2)),
      answerOption3(std::move(answerOption3)),
      rightAnswerIndex(rightAnswerIndex) {}

DialogueMsg DialogueMsg::Line(std::string content, const DialogueMsg* nextMsg, bool isPlayerSay) {
    return DialogueMsg(std::move(content), nextMsg, isPlayerSay, false, {}, {}, {}, -1);
}

DialogueMsg DialogueMsg::Question(std::string content, const DialogueMsg* nextMsg, std::string option1,
                                  std::string option2, std::string option3, int rightAnswerIndex) {
    return DialogueMsg(std::move(content), nextMsg, false, true, std::move(option1), std::move(option2),
                       std::move(option3), rightAnswerIndex);
}

const std::string& DialogueMsg::AnswerOption(int k) const {
    switch (k) {
        case 1:
            return answerOption1;
        case 2:
            return answerOption2;
        case 3:
            return answerOption3;
        default:
            return kNoOption;
    }
}

}  // namespace game
