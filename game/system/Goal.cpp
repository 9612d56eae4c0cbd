/*
 * Turns saved progress into the one line that tells the player what to do next. GoalText deals
 * with a waiting visit first, then walks the current stage's needs in a fixed order and keeps the
 * first one unmet, falling back to the workbench once nothing is short. Say and Made then word the
 * result for the place the player is in, leaving out the journey when they are already there.
 */
#include "game/system/Goal.h"

#include <optional>

#include "engine/store/PrefsStore.h"
#include "game/bamboo_forest/MemoryPieceGet.h"
#include "game/workshop/AiCaoManager.h"
#include "game/workshop/CraftSteps.h"
#include "game/workshop/fish_light_puzzle/PuzzleManager.h"
#include "game/workshop/luban_sequence/LuBanSequenceManager.h"

namespace game {

// An absent stage key reads as -1, which is GameStage::none. The flags count as set only when
// exactly 1. visitorWaiting and the item counts are not read from the preferences here.
GoalState GoalState::FromPrefs(const eng::PrefsStore& prefs) {
    GoalState s;
    s.stage = GameStage(prefs.GetInt(kGameStageKey, -1));
    s.lightFinish = prefs.GetInt(kLightFinishKey, 0) == 1;
    s.luBanGet = prefs.GetInt(kLuBanGetKey, 0) == 1;
    s.aiCaoGet = prefs.GetInt(kAiCaoGetKey, 0) == 1;
    s.luBanToolGet = prefs.GetInt(kLuBanToolGetKey, 0) == 1;
    s.luBanMemPieces = prefs.GetInt(kLuBanMemPiecesKey, 0);
    return s;
}

namespace {

// Where a task is done; the workbench stands in the workshop.
enum class Where { bambooForest, wetland, shop, workbench };

// One thing to do: the place and what to do there.
struct Task {
    Where where;
    std::string what;
};

bool IsHere(Where where, GoalPlace here) {
    switch (where) {
        case Where::bambooForest:
            return here == GoalPlace::bambooForest;
        case Where::wetland:
            return here == GoalPlace::wetland;
        case Where::shop:
        case Where::workbench:  // named in full in the workshop ("去工作台…")
            return false;
    }
    return false;
}

std::string Counted(const std::string& what, int have, int need) {
    return what + "（" + std::to_string(have) + "/" + std::to_string(need) + "）";
}

// A material still short of `need`: collect it at `where`.
std::optional<Task> Short(Where where, const char* verb, const char* name, int have, int need) {
    // Having more than needed also counts as done. With 1 of 3 the task text ends in "（1/3）"; with
    // 3 of 3 there is no task and the caller tries the next need.
    if (have >= need) return std::nullopt;
    return Task{where, Counted(std::string(verb) + name, have, need)};
}

// The same task reads "收集…" inside the bamboo forest and "去竹林收集…" anywhere else.
std::string Say(const Task& t, GoalPlace here) {
    if (IsHere(t.where, here)) return t.what;
    switch (t.where) {
        case Where::bambooForest:
            return "去竹林" + t.what;
        case Where::wetland:
            return "去湿地" + t.what;
        case Where::shop:
            return "去材料铺" + t.what;
        case Where::workbench:
            return "回工坊" + t.what;
    }
    return t.what;
}

// The piece of the stage is made: the next visit is what comes.
std::string Made(const char* piece, GoalPlace here) {
    // In the workshop this gives "鱼灯已做好，等张伯来访"; elsewhere "回工坊" is put before the waiting.
    return std::string(piece) + "已做好，" + (here == GoalPlace::workshop ? "" : "回工坊") + "等张伯来访";
}

}  // namespace

std::string GoalText(const GoalState& s, GoalPlace here) {
    const bool inWorkshop = here == GoalPlace::workshop;
    const bool crafting =
        s.stage == GameStage::fishLight || s.stage == GameStage::luBan || s.stage == GameStage::aiCao;
    // A visit outranks any material still missing. visitorWaiting matters only in the three
    // crafting stages; at the market stage it is ignored.
    if (s.stage == GameStage::none || s.stage == GameStage::proglogue || (crafting && s.visitorWaiting))
        return inWorkshop ? "张伯来了：点消息按钮，去门口迎接" : "回工坊迎接张伯";

    // Each crafting stage below either returns or leaves a task set, since its last fallback is
    // the workbench; that is what makes the dereference after the switch valid. The order of the
    // checks is the order in which the player is sent out.
    std::optional<Task> task;
    switch (s.stage) {
        case GameStage::fishLight:
            // Tested before the materials, so a finished lamp never asks for bamboo again,
            // whatever the bag now holds.
            if (s.lightFinish) return Made("鱼灯", here);
            task = Short(Where::bambooForest, "收集", "细竹条", s.Count(ItemID::xizhutiao),
                         PuzzleManager::kBambooNeeded);
            if (!task)
                task =
                    Short(Where::shop, "换", "宣纸", s.Count(ItemID::xuanzhi), PuzzleManager::kPaperNeeded);
            if (!task)
                task = Short(Where::shop, "换", "白胶", s.Count(ItemID::glue), PuzzleManager::kGlueNeeded);
            if (!task) task = Task{Where::workbench, "制作鱼灯"};
            break;
        case GameStage::luBan:
            if (s.luBanGet) return Made("鲁班锁", here);
            task = Short(Where::bambooForest, "寻找", "鲁班锁的记忆碎片", s.luBanMemPieces,
                         LuBanSequenceManager::kMemPiecesNeeded);
            if (!task)
                task = Short(Where::bambooForest, "收集", "红木", s.Count(ItemID::hongmu),
                             LuBanSequenceManager::kRedwoodNeeded);
            // The tool is a yes-or-no flag, not a count, so this line carries no "（have/need）"
            // part.
            if (!task && !s.luBanToolGet) task = Task{Where::shop, "换木工工具"};
            if (!task) task = Task{Where::workbench, "制作鲁班锁"};
            break;
        case GameStage::aiCao:
            if (s.aiCaoGet) return Made("艾草锤", here);
            task = Short(Where::wetland, "采", "艾草", s.Count(ItemID::aicao), AiCaoManager::kMugwortNeeded);
            if (!task)
                task = Short(Where::bambooForest, "收集", "红木", s.Count(ItemID::hongmu),
                             AiCaoManager::kRedwoodNeeded);
            if (!task)
                task =
                    Short(Where::shop, "换", "棉花", s.Count(ItemID::mianhua), AiCaoManager::kCottonNeeded);
            if (!task)
                task = Short(Where::shop, "换", "纺布", s.Count(ItemID::fangbu), AiCaoManager::kClothNeeded);
            if (!task) task = Task{Where::workbench, "制作艾草锤"};
            break;
        case GameStage::market:
            return inWorkshop ? "去集市摆摊，把手艺品卖给客人" : "回工坊，再去集市摆摊";
        // A stored stage outside the known values, such as 7, ends here and gives an empty line.
        default:
            return {};
    }
    // At the bench in the workshop the line names the bench itself.
    if (task->where == Where::workbench && inWorkshop) return "去工作台" + task->what;
    // A workbench task gets here only from outside the workshop, and so reads "回工坊制作鱼灯".
    return Say(*task, here);
}

}  // namespace game
