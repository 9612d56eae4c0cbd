// The item ids that have names of their own: the crafting materials, ids 3 to
// 11. Ids 0 to 2 (apple, egg, orange) have no name here; ItemUse passes them as
// plain numbers. Owned by the inventory; the pickups, the dialogues, the
// material shop and the crafts pass these ids to InventorySystem.
#pragma once

namespace game {

enum class ItemID : int {
    xizhutiao = 3,  // 细竹条, thin bamboo strips
    hongmu = 4,     // 红木, redwood
    aicao = 5,      // 艾草, mugwort
    glue = 6,       // 白胶, white glue
    fangbu = 7,     // 纺布, woven cloth
    xuanzhi = 8,    // 宣纸, xuan paper
    zhengxian = 9,  // 针线, needle and thread
    yanliao = 10,   // 颜料, paint
    mianhua = 11,   // 棉花, cotton
};

// The apple, the egg and the orange: only ItemUse consumes them.
inline constexpr int kAppleId = 0;
inline constexpr int kEggId = 1;
inline constexpr int kOrangeId = 2;

// How many definitions a scene's inventory must have at least (ids 0 to 11).
inline constexpr int kItemKinds = 12;

}  // namespace game
