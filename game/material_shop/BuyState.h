// What the player is asking the shopkeeper for. The value also indexes the
// shop's seven buy buttons and the seven material pictures, so the order of
// the materials here is the order of those lists in the scene.
#pragma once

namespace game {

enum class BuyState : int {
    glue = 0,       // 白胶, white glue
    fangbu = 1,     // 纺布, woven cloth
    xuanzhi = 2,    // 宣纸, xuan paper
    zhengxian = 3,  // 针线, needle and thread
    yanliao = 4,    // 颜料, paint
    mianhua = 5,    // 棉花, cotton
    tool = 6,       // 木工工具, woodworking tools (no bag item)
    none = 7,       // nothing asked for yet
};

// The seven materials, glue to tools.
inline constexpr int kMaterialCount = 7;

}  // namespace game
