// One held item of the bag: its id, the name copied from its definition when it
// was first added, and how many are held (at least 1 while it is in the list).
// Owned by InventorySystem::itemsSaved (shared with InventorySaveData while a
// save is written).
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct ItemInfoSaved {
    int32_t id = 0;
    std::string name;
    int32_t count = 0;
};

}  // namespace game
