// One generated fair customer: the goods it wants and the questions it will
// ask, in order. Made by CustomerDataGenerator, owned by the Customer that
// asked for it; the questions point into the generator's shared pools.
#pragma once

#include <string>
#include <vector>

#include "game/market/ItemType.h"
#include "game/market/QuestionData.h"

namespace game {

struct CustomerData {
    std::string customerName;  // the generator leaves it empty
    ItemType interestedItem = ItemType::FishLamp;
    std::vector<const QuestionData*> questions;
};

}  // namespace game
