// One quiz question a fair customer asks. The pools of CustomerDataGenerator
// own them; customers share them read-only.
#pragma once

#include <string>

#include "game/market/ItemType.h"

namespace game {

struct QuestionData {
    std::string questionText;
    std::string answerA, answerB, answerC;  // as shown on the three answer buttons
    int correctAnswerIndex = 0;             // counted from 0: 0 = answerA, 1 = answerB, 2 = answerC
    ItemType relatedItem = ItemType::FishLamp;
};

}  // namespace game
