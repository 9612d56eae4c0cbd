// The bag: the held items in the order they were first acquired, one item slot
// per held item inside the bag panel's slot container, and the save file
// "inventory.dat" in the data folder, rewritten after every change and at quit.
// One per scene that adds, uses or counts items; every caller (pickups,
// dialogues, the material shop, the crafts, ItemUse, DeleteDataDubug) reaches
// it through `instance`. Items pass between scenes only through the file.
//
// The file is written crash-safely: a new file is written, flushed and renamed
// over the old one, and the previous file is kept as "inventory.dat.bak". The
// backup is read when "inventory.dat" is missing or does not decode; a file
// that does not decode, or a folder in its place, is moved aside to
// "inventory.dat.corrupt" so that the next save can write its file and cannot
// turn the good backup into a copy of the damaged one. A folder in place of the
// backup is moved aside to "inventory.dat.bak.corrupt".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/Text.h"
#include "game/inventory/InventorySaveData.h"
#include "game/inventory/Item.h"
#include "game/inventory/ItemInfoSaved.h"

namespace game {

class InventorySystem : public eng::Behaviour {
  public:
    static constexpr const char* kFileName = "inventory.dat";
    static constexpr const char* kBackupName = "inventory.dat.bak";
    static constexpr const char* kCorruptName = "inventory.dat.corrupt";
    // A slot's count label has room for four characters at its size (a 90-unit
    // label, 30-unit digits of 17 units): counts above this show as "999+", which
    // says "more than" instead of showing a wrong number. No bag gets there in
    // play; only a damaged or hand-made save does, and so does a count below 0,
    // which shows as 0 (the entry is kept and goes back into the next save).
    static constexpr int kMaxShownCount = 999;

    // The inventory of the current scene; empty once its scene is gone.
    static eng::Slot<InventorySystem> instance;

    // The bag's icons of the three Luban memory pieces and the woodworking tool,
    // shown by LuBanCheck (they are progress keys, not bag items).
    eng::Ref<eng::SceneObject> luBanMemPiece1;
    eng::Ref<eng::SceneObject> luBanMemPiece2;
    eng::Ref<eng::SceneObject> luBanMemPiece3;
    eng::Ref<eng::SceneObject> tool;
    // Item definitions indexed by id (entry n defines id n).
    std::vector<Item> allItems;
    // The held items, first acquired first, at most one entry per id.
    std::vector<std::shared_ptr<ItemInfoSaved>> itemsSaved;
    // The slot container inside the bag panel; item slots are its children.
    eng::Ref<eng::SceneObject> bagSlot;
    // The bag panel's label for the description of a clicked slot.
    eng::Ref<eng::Text> descriptionText;

    // Fields: allItems; required: luBanMemPiece1..3, tool, bagSlot, descriptionText.
    // Ops: AddItem(int), UseItem(int), ShowDescription(int), LuBanCheck,
    // DeleteAllItem, SaveInventory, LoadInventory.
    static void DescribeFields(eng::Fields<InventorySystem>& f);

    // Registers in `instance` unless a live inventory already has, then loads the file.
    void OnCreate() override;
    // The registered inventory writes the file once more.
    void OnAppQuit() override;

    // How many of the item are held; 0 when it is not.
    int ItemCount(int itemID) const;
    // Adds one. True when the item was already held (its count went up), false
    // when a new entry and a new slot (labelled "1", last) were made. Writes the file.
    bool AddItem(int addItemID);
    // Takes one away; at 0 the entry and its slot go. Writes the file. An item
    // that is not held only logs "背包里没有这个物品，无法使用".
    void UseItem(int itemUseID);
    // The description label shows the item's description, and the item's slot
    // is the one ringed as selected (its "Selected" child shows, the others' hide).
    void ShowDescription(int itemID);
    // Shows the memory-piece and tool icons whose progress keys read 1.
    void LuBanCheck();
    // Empties the list and writes the file (the slots on screen stay until the
    // next inventory is created).
    void DeleteAllItem();
    void SaveInventory();
    void LoadInventory();

    std::filesystem::path SavePath() const;
    std::filesystem::path BackupPath() const;

  private:
    void AddItemOp(int id) { AddItem(id); }
    ItemInfoSaved* FindEntry(int id) const;
    // The live slot named `name` + "(Clone)": the container first, then depth first.
    eng::SceneObject* FindSlot(const std::string& name) const;
    // A copy of the item's icon template as the last child of the container,
    // wired to show the item's description; null with `error` set on failure.
    eng::SceneObject* MakeSlot(int id, std::string& error);
    // Shows the "Selected" ring of the slot named `name` + "(Clone)" only.
    void MarkSelected(const std::string& name);
    // What a slot's label shows for `count`.
    static std::string CountText(int count);
    static void SetCountLabel(eng::SceneObject* slot, int count);
    // Renames a save that cannot be read (or is not a file) to `asideName` in the
    // data folder, replacing an older one, so the next save can write its file.
    void MoveAside(const std::filesystem::path& path, const std::string& asideName);
    // Reads and decodes one file; nullopt with `error` set when it cannot.
    std::optional<InventorySaveData> ReadSave(const std::filesystem::path& path, std::string& error,
                                              bool& decodeFailed) const;
};

}  // namespace game
