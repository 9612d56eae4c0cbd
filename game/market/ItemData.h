// A goods record kept with the fair's data. Nothing makes or reads one yet:
// the reputation of a sale comes from ReputationPerSale(ItemType).
#pragma once

#include <string>

#include "game/market/ItemType.h"

namespace game {

struct ItemData {
    ItemType itemType = ItemType::FishLamp;
    std::string itemName;
    std::string description;
    int basePrice = 0;
    int reputationValue = 0;
};

}  // namespace game
