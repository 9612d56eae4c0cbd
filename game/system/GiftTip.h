// The line on an item-received tip: "获得：宣纸 ×1", the item's name from the
// bag's catalogue and the number handed over. It sits on the tip panel (next
// to its PanelAnim) and names the tip's label; the controllers that hand
// gifts over (Uncle Zhang's visits, the girl's thanks, the material shop) set
// the line just before they slide the tip in. The tip itself slides out on
// its own (PanelAnim's autoOut), so the line never outstays the gift.
#pragma once

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/Text.h"

namespace game {

// Gifts that are progress keys, not bag items, named as the bag's icons for
// them are: the first Luban memory piece and the woodworking tool.
inline constexpr const char* kFirstMemoryPieceName = "记忆碎片·一";
inline constexpr const char* kToolName = "木工工具";

class GiftTip : public eng::Behaviour {
  public:
    // The label the line goes into.
    eng::Ref<eng::Text> label;

    // Required: label. Ops: ShowItem is code-only (two arguments).
    static void DescribeFields(eng::Fields<GiftTip>& f);

    // "获得：NAME ×COUNT".
    static std::string Line(const std::string& name, int count);
    // The line for `count` of catalogue item `itemID`, named from the scene's
    // bag; an id the catalogue lacks (or a scene without a bag) logs and
    // shows the name-less "获得新物品！".
    void ShowItem(int itemID, int count = 1);
    // The line for a gift that is not a bag item (a memory piece, a tool).
    void ShowNamed(const std::string& name, int count = 1);
};

// The tip panel's GiftTip, if it has one: sets the line for a bag item.
void SetGiftTipItem(eng::SceneObject* tip, int itemID, int count = 1);
void SetGiftTipNamed(eng::SceneObject* tip, const std::string& name, int count = 1);

}  // namespace game
