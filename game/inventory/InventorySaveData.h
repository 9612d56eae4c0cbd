// The root record of the save file "inventory.dat": the held items in list
// order. Built by InventorySystem for each save from its list (the entries are
// shared, not copied) and turned into the file's bytes through the MS-NRBF codec
// (engine/nrbf); loading goes the other way.
#pragma once

#include <memory>
#include <vector>

#include "engine/nrbf/Nrbf.h"
#include "game/inventory/ItemInfoSaved.h"

namespace game {

struct InventorySaveData {
    std::vector<std::shared_ptr<ItemInfoSaved>> savedItems;

    InventorySaveData() = default;
    explicit InventorySaveData(const std::vector<std::shared_ptr<ItemInfoSaved>>& items)
        : savedItems(items) {}

    // The records as the codec stores them, in list order.
    std::vector<eng::nrbf::SavedItem> ToSavedItems() const {
        std::vector<eng::nrbf::SavedItem> out;
        out.reserve(savedItems.size());
        for (const auto& e : savedItems) out.push_back({e->id, e->name, e->count});
        return out;
    }
    // From decoded records; a null name (which the stream can carry) becomes empty.
    static InventorySaveData FromSavedItems(const std::vector<eng::nrbf::SavedItem>& items) {
        InventorySaveData d;
        d.savedItems.reserve(items.size());
        for (const auto& s : items)
            d.savedItems.push_back(
                std::make_shared<ItemInfoSaved>(ItemInfoSaved{s.id, s.name.value_or(""), s.count}));
        return d;
    }
};

}  // namespace game
