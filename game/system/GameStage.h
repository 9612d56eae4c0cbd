// The story stage, persisted as the integer key "gameStageInt". It only moves
// forward, one step at the end of each of Uncle Zhang's visits.
#pragma once

namespace game {

enum class GameStage : int {
    none = -1,      // the key is absent
    proglogue = 0,  // new game: prologue and the first visit
    fishLight = 1,  // the fish lamp is to be made
    luBan = 2,      // the Luban lock is to be made
    aiCao = 3,      // the mugwort hammer is to be made
    market = 4,     // the crafts fair is open
};

inline constexpr const char* kGameStageKey = "gameStageInt";

// The stage after `s` when a visit ends; `market` (or anything else) stays put.
inline GameStage NextStage(GameStage s) {
    switch (s) {
        case GameStage::proglogue:
            return GameStage::fishLight;
        case GameStage::fishLight:
            return GameStage::luBan;
        case GameStage::luBan:
            return GameStage::aiCao;
        case GameStage::aiCao:
            return GameStage::market;
        default:
            return s;
    }
}

}  // namespace game
