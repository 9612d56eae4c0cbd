// One node of a dialogue chain: the line shown, its successor, who speaks, and,
// for a question, three answer options and the right answer counted from 1.
// Nodes are immutable and shared: the holders of each chain set (Uncle Zhang,
// the girl, the material shop, the demo) build theirs once at first use, last
// node first, so every node is complete when made and no link is patched.
// Controllers hold `const DialogueMsg*` and compare nodes by identity.
#pragma once

#include <string>

namespace game {

class DialogueMsg {
  public:
    // Empty only in the sentinel.
    const std::string content;
    // The successor; null ends the chain; `needJudge` hands the choice of what
    // follows the answer to the controller.
    const DialogueMsg* const nextMsg;
    const bool isPlayerSay;
    const bool isQuestion;
    // Empty when the node is not a question.
    const std::string answerOption1;
    const std::string answerOption2;
    const std::string answerOption3;
    // 1 to 3 on a question; -1 on every other node.
    const int rightAnswerIndex;

    DialogueMsg(std::string content, const DialogueMsg* nextMsg, bool isPlayerSay, bool isQuestion,
                std::string answerOption1, std::string answerOption2, std::string answerOption3,
                int rightAnswerIndex);

    // Shorthands for holders: a plain line, and a question spoken by the other side.
    static DialogueMsg Line(std::string content, const DialogueMsg* nextMsg, bool isPlayerSay = false);
    static DialogueMsg Question(std::string content, const DialogueMsg* nextMsg, std::string option1,
                                std::string option2, std::string option3, int rightAnswerIndex);

    // Identity is the whole point of a node: never copied or moved.
    DialogueMsg(const DialogueMsg&) = delete;
    DialogueMsg& operator=(const DialogueMsg&) = delete;

    // The option numbered k (1 to 3), or an empty string for any other k.
    const std::string& AnswerOption(int k) const;

    // Marks the last question of a chain whose answers the controller judges.
    // Never shown; only its address is used. Constant-initialised, so holders
    // built during static initialisation already see the right address.
    static const DialogueMsg* const needJudge;
};

}  // namespace game
