// The player's current goal as one short line ("去竹林收集细竹条（3/10）"),
// worked out from the story stage, the progress keys and the bag: at each
// stage the first thing the stage's craft still lacks, where to get it, or
// the workbench once nothing is missing, and Uncle Zhang's visit once the
// piece is made. Plain data in, text out, so every stage and bag can be
// checked without a scene; GoalLine (game/system/GoalLine.h) reads the live
// game into a GoalState and shows the text in the workshop and the field scenes.
#pragma once

#include <array>
#include <string>

#include "game/inventory/ItemID.h"
#include "game/system/GameStage.h"

namespace eng {
class PrefsStore;
}

namespace game {

// Where the player reads the goal: a task at that place drops its "去…" part.
enum class GoalPlace { workshop, bambooForest, wetland };

// Everything the goal depends on.
struct GoalState {
    GameStage stage = GameStage::none;
    // A visitor waits at the door (the hub's `haveMsg`; only the workshop knows it).
    bool visitorWaiting = false;
    bool lightFinish = false;           // "lightFinish" is 1
    bool luBanGet = false;              // "luBanGet" is 1
    bool aiCaoGet = false;              // "aiCaoGet" is 1
    bool luBanToolGet = false;          // "luBanToolGet" is 1
    int luBanMemPieces = 0;             // "luBanMemPieces"
    std::array<int, kItemKinds> bag{};  // held count per item id

    int Count(ItemID id) const { return bag[size_t(id)]; }
    // Reads the stage and the progress keys (the bag and the visitor are the caller's).
    static GoalState FromPrefs(const eng::PrefsStore& prefs);
};

// The goal line for `state` read at `here`; empty when the story has no goal
// to show (an unknown stage value).
std::string GoalText(const GoalState& state, GoalPlace here);

}  // namespace game
