#include "game/inventory/ItemUse.h"

#include <string>

#include "engine/core/Log.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemID.h"

namespace game {

void ItemUse::DescribeFields(eng::Fields<ItemUse>& f) {
    f.Op("UseApple", &ItemUse::UseApple);
    f.Op("UseOrange", &ItemUse::UseOrange);
    f.Op("UseEgg", &ItemUse::UseEgg);
}

void ItemUse::UseApple() {
    Use("Use apple", kAppleId);
}
void ItemUse::UseOrange() {
    Use("Use orange", kOrangeId);
}
void ItemUse::UseEgg() {
    Use("Use egg", kEggId);
}

void ItemUse::Use(const char* text, int id) {
    Log().Info(text);
    // A scene with these buttons holds an inventory; a setup without one is
    // reported rather than crashing on the empty slot.
    if (InventorySystem* inv = InventorySystem::instance.Get())
        inv->UseItem(id);
    else
        Log().Error(std::string("ItemUse: 这个场景没有背包 (InventorySystem)，") + text + " 没有效果");
}

}  // namespace game
