/*
 * Wipes the preference store, then has the live inventory delete its items; with no inventory in
 * the slot, only the preferences go.
 */
#include "game/system/DeleteDataDubug.h"

#include "engine/store/PrefsStore.h"
#include "game/inventory/InventorySystem.h"

namespace game {

void DeleteDataDubug::DescribeFields(eng::Fields<DeleteDataDubug>& f) {
    f.Op("DeleteData", &DeleteDataDubug::DeleteData);
}

void DeleteDataDubug::DeleteData() {
    Prefs().DeleteAll();
    if (InventorySystem* inv = InventorySystem::instance.Get()) inv->DeleteAllItem();
}

}  // namespace game
