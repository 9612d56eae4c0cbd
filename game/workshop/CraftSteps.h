// What the three workbench crafts (the fish-lamp puzzle, the Luban-lock
// ordering, the mugwort hammer) and the display cabinet share: the progress
// keys of the finished pieces, the requirement tip, sliding a result panel in,
// counting and using bag items, and announcing Uncle Zhang's next visit once a
// piece is first made. Every step goes through the scene's registered
// controllers (bag, preparation meter, hub); a scene without one of them logs
// a warning and the craft goes on without it.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "game/system/GameStage.h"

namespace eng {
class Behaviour;
class SceneObject;
class Text;
}  // namespace eng

namespace game {

// Progress keys written as 1 when a piece is made (or received).
inline constexpr const char* kLightFinishKey = "lightFinish";
inline constexpr const char* kMoreFishLightGetKey = "moreFishLightGet";
inline constexpr const char* kLuBanGetKey = "luBanGet";
inline constexpr const char* kAiCaoGetKey = "aiCaoGet";
inline constexpr const char* kLuBanToolGetKey = "luBanToolGet";

namespace craft {

// Shows `panel` and slides it in through its PanelAnim (only shown when it has none).
void SlideIn(const eng::Ref<eng::SceneObject>& panel);
// The requirement tip: shows and slides in `tipPanel`, then `label` reads `text`.
void ShowWorkTip(const eng::Ref<eng::SceneObject>& tipPanel, const eng::Ref<eng::Text>& label,
                 const std::string& text);
// The bag's count of `id`; 0 in a scene without a bag.
int BagCount(const eng::Behaviour& caller, int id);
// `count` calls of the bag's UseItem(id), one unit each.
void UseItems(const eng::Behaviour& caller, int id, int count);
// Raises or lowers the preparation value through the scene's meter.
void AddChouBei(const eng::Behaviour& caller, float amount);
void ReduceChouBei(const eng::Behaviour& caller, float amount);
// Plays a named effect through the scene's audio manager.
void PlaySfx(const eng::Behaviour& caller, const std::string& name);
// A piece whose stage is `craftStage` was just made for the first time: the hub
// announces the visit that follows it (WorkshopGameManager::CraftFinished), but
// only while the story still stands at that stage, so a piece made late never
// announces the visit of a later one, and nothing is announced at the fair.
void PieceMade(const eng::Behaviour& caller, GameStage craftStage);

}  // namespace craft
}  // namespace game
