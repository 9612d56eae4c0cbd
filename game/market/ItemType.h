// The goods a fair customer can want, and the two things a visit takes from
// them: the line the customer opens with and the reputation a sale adds.
// Read by the customer generator and by Customer.
#pragma once

#include <string>

namespace game {

enum class ItemType { FishLamp = 0, LubanLock = 1, MugwortHammer = 2 };

// The customer's first line about its goods; an out-of-range value gives "".
inline std::string OpeningLine(ItemType t) {
    switch (t) {
        case ItemType::FishLamp:
            return "我想了解一下鱼灯。";
        case ItemType::LubanLock:
            return "我对鲁班锁很感兴趣。";
        case ItemType::MugwortHammer:
            return "我想看看艾草锤。";
    }
    return "";
}

// Reputation a sale of these goods adds; 0 for an out-of-range value.
inline int ReputationPerSale(ItemType t) {
    switch (t) {
        case ItemType::FishLamp:
            return 15;
        case ItemType::LubanLock:
            return 20;
        case ItemType::MugwortHammer:
            return 25;
    }
    return 0;
}

}  // namespace game
