/*
 * Writes the text of a gift tip. The free functions accept a null panel or one without a GiftTip
 * and then do nothing; otherwise they pass on to ShowItem, which looks the name up in the bag's
 * catalogue, or to ShowNamed, which takes it as given.
 */
#include "game/system/GiftTip.h"

#include "engine/core/Log.h"
#include "game/inventory/InventorySystem.h"

namespace game {

namespace {
constexpr const char* kNamelessLine = "获得新物品！";
}

void GiftTip::DescribeFields(eng::Fields<GiftTip>& f) {
    f.Required("label", &GiftTip::label);
}

std::string GiftTip::Line(const std::string& name, int count) {
    return "获得：" + name + " ×" + std::to_string(count);
}

void GiftTip::ShowItem(int itemID, int count) {
    InventorySystem* bag = InventorySystem::instance.Get();
    // The id is used directly as an index into allItems, so a catalogue of 5 entries accepts 0 to
    // 4.
    if (!bag || itemID < 0 || size_t(itemID) >= bag->allItems.size()) {
        Log().Warning("GiftTip: no catalogue entry for item " + std::to_string(itemID) +
                      "; the tip shows no name");
        if (eng::Text* text = label.Get()) text->SetText(kNamelessLine);
        return;
    }
    ShowNamed(bag->allItems[size_t(itemID)].name, count);
}

void GiftTip::ShowNamed(const std::string& name, int count) {
    if (eng::Text* text = label.Get()) text->SetText(Line(name, count));
}

void SetGiftTipItem(eng::SceneObject* tip, int itemID, int count) {
    if (!tip) return;
    if (GiftTip* line = tip->Get<GiftTip>()) line->ShowItem(itemID, count);
}

void SetGiftTipNamed(eng::SceneObject* tip, const std::string& name, int count) {
    if (!tip) return;
    if (GiftTip* line = tip->Get<GiftTip>()) line->ShowNamed(name, count);
}

}  // namespace game
