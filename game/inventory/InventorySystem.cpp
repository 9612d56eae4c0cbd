/*
 * Keeps the held items as a list, mirrors them as slots in the bag panel and stores them on disk.
 * Reading scene data fills the item definitions first, and the checks there match what the slot
 * code later looks up: a root name, a button on the root and a text below it. Creating the
 * inventory loads the save and builds one slot per entry in list order. After that AddItem and
 * UseItem change the list, bring the matching slot into line and write the whole list again. An
 * entry and its slot are tied only by the item's name, while an item's id is its index in
 * allItems.
 */
#include "game/inventory/InventorySystem.h"

#include <exception>
#include <functional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/nrbf/Nrbf.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/World.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Button.h"

namespace game {

namespace fs = std::filesystem;

eng::Slot<InventorySystem> InventorySystem::instance;

namespace {

// A save holds a dozen entries, a few hundred bytes; a file far larger than any
// honest one is refused before it is read into memory.
constexpr std::uintmax_t kMaxSaveBytes = 1u << 20;

// True when the scene data of `def` (or one of its children) carries a behaviour of `type`.
bool Carries(const nlohmann::json& def, const std::string& type, bool deep) {
    // Anything but an object counts as carrying nothing, so malformed scene data gives false here
    // and the caller reports the missing part. With `deep` false only the behaviours of `def`
    // itself are searched; with it true the search goes down through the children and stops at the
    // first hit.
    if (!def.is_object()) return false;
    if (auto b = def.find("behaviours"); b != def.end() && b->is_array())
        for (const auto& beh : *b)
            if (beh.is_object() && beh.value("type", "") == type) return true;
    if (!deep) return false;
    if (auto c = def.find("children"); c != def.end() && c->is_array())
        for (const auto& child : *c)
            if (Carries(child, type, true)) return true;
    return false;
}

// The checks every slot template must pass, whatever item it shows.
std::string CheckSlotTemplate(const eng::Template& slot) {
    const nlohmann::json& def = *slot.def;
    if (def.contains("include")) return {};  // laid out by another file, checked when it was read
    // The button has to sit on the root because MakeSlot asks the slot object itself for it,
    // whereas SetCountLabel searches the children too, so the text may lie at any depth.
    if (!Carries(def, "Button", false)) return "the template " + slot.file + " has no Button on its root";
    if (!Carries(def, "Text", true)) return "the template " + slot.file + " has no Text for the count";
    return {};
}

}  // namespace

// Reads one item written out in full. Returns an empty string on success, otherwise the fault
// prefixed with its key, which the list reader extends with the index, as in "[2]: name: ...".
// `out` is reset first so that no value from an earlier use survives when a key is absent.
std::string ReadValue(const nlohmann::json& j, Item& out, const eng::LoadContext& ctx) {
    out = Item{};
    if (!j.is_object()) return "expected an item {\"id\", \"name\", \"icon_UI\", \"description\"}";
    for (const auto& [k, v] : j.items()) {
        std::string err;
        if (k == "id")
            err = eng::ReadValue(v, out.id, ctx);
        else if (k == "name")
            err = eng::ReadValue(v, out.name, ctx);
        else if (k == "icon_UI")
            err = eng::ReadValue(v, out.icon_UI, ctx);
        else if (k == "description")
            err = eng::ReadValue(v, out.description, ctx);
        else
            err = "unknown key";
        if (!err.empty()) return k + ": " + err;
    }
    if (out.name.empty()) return "name: an item needs a name (its slot is found by it)";
    if (out.icon_UI.empty()) return "icon_UI: an item needs an icon template";
    // An included root is laid out by another file; its faults were reported when it was read.
    const nlohmann::json& def = *out.icon_UI.def;
    if (def.contains("include")) return {};
    std::string rootName = def.value("name", "");
    // FindSlot searches for the item's name plus "(Clone)", so a template whose root is named
    // differently would give slots that could never be relabelled or removed.
    if (rootName != out.name)
        return "icon_UI: the template " + out.icon_UI.file + " is named \"" + rootName + "\", not \"" +
               out.name + "\" like its item, so its slot could not be found again";
    if (std::string e = CheckSlotTemplate(out.icon_UI); !e.empty()) return "icon_UI: " + e;
    return {};
}

namespace {

// Reads the catalogue file `file` into `out`: {"slot": template, "items": [{"id",
// "name", "description", "set"}, ...]}, entry n defining id n. Each item's slot
// is the one template renamed after the item with the item's "set" laid over it;
// it is built once here, so a fault shows at load and names the catalogue entry.
std::string ReadCatalogue(const std::string& file, std::vector<Item>& out, const eng::LoadContext& ctx) {
    // Returns an empty string on success. The shape of the file and the shared slot template are
    // checked before `out` is cleared, so a fault up to that point leaves `out` as it was; a fault
    // in a later entry leaves the entries read before it.
    auto path = ctx.world.FindAsset(file);
    if (!path) return "item catalogue not found: " + file;
    std::string error;
    std::optional<nlohmann::json> read = eng::ReadJsonFile(*path, file, error);
    if (!read) return error;
    const nlohmann::json& cat = *read;
    if (!cat.is_object()) return file + ": expected {\"slot\": template, \"items\": [...]}";
    for (const auto& [k, _] : cat.items())
        if (k != "comment" && k != "slot" && k != "items") return file + ": unknown key \"" + k + "\"";
    eng::Template slot;
    if (!cat.contains("slot") || !cat["slot"].is_string())
        return file + ": slot: expected a template file name";
    if (!ctx.LoadTemplate(cat["slot"].get<std::string>(), slot))
        return file + ": slot: the template has faults (see above)";
    if (std::string e = CheckSlotTemplate(slot); !e.empty()) return file + ": slot: " + e;
    if (!cat.contains("items") || !cat["items"].is_array()) return file + ": items: expected a list";
    out.clear();
    const nlohmann::json& items = cat["items"];
    for (size_t i = 0; i < items.size(); ++i) {
        const nlohmann::json& j = items[i];
        const std::string at = file + ": items[" + std::to_string(i) + "]";
        if (!j.is_object()) return at + ": expected {\"id\", \"name\", \"description\", \"set\"}";
        Item item;
        nlohmann::json set = nlohmann::json::object();
        for (const auto& [k, v] : j.items()) {
            std::string err;
            if (k == "id")
                err = eng::ReadValue(v, item.id, ctx);
            else if (k == "name")
                err = eng::ReadValue(v, item.name, ctx);
            else if (k == "description")
                err = eng::ReadValue(v, item.description, ctx);
            else if (k == "set")
                set = v;
            else
                err = "unknown key";
            if (!err.empty()) return at + ": " + k + ": " + err;
        }
        // The id is used directly as an index into allItems, so a gap or a swap would show the
        // wrong item. For example, items[2] with id 3 is refused with "entry 2 gives id 3".
        if (item.id != int(i))
            return at + ": id: entry " + std::to_string(i) + " gives id " + std::to_string(item.id) +
                   " (entry n defines id n)";
        if (item.name.empty()) return at + ": name: an item needs a name (its slot is found by it)";
        // Each item gets its own deep copy of the template's JSON. Renaming or overriding the
        // shared one would carry one item's changes into the items after it.
        auto def = std::make_shared<nlohmann::json>(*slot.def);
        (*def)["name"] = item.name;
        // The update below needs an object to merge into, so one is made when the template has
        // none. The merge works on top-level keys: a key in the item's "set" replaces the
        // template's value for it, and the template's other keys stay.
        if (!(*def).contains("set") || !(*def)["set"].is_object()) (*def)["set"] = nlohmann::json::object();
        (*def)["set"].update(set);
        item.icon_UI = eng::Template{def, slot.file};
        // Built once, detached, so a wrong override is reported now and not at the first pickup.
        eng::SceneBuilder check(ctx.world, slot.file, ctx.builder.templateDepth() + 1,
                                ctx.builder.templateChecks());
        // The trial object has no parent and is dropped at the end of this round; only its errors
        // matter. They are copied to the outer builder with the entry and item name in front, and
        // the returned string then just points to them.
        auto obj = check.BuildObject(*def, nullptr);
        check.ResolveDeferred(obj.get(), nullptr, true);
        for (const auto& e : check.errors()) ctx.builder.AddError(at + " (" + item.name + "): " + e);
        if (!check.errors().empty()) return at + ": the item's slot has faults (see above)";
        out.push_back(std::move(item));
    }
    return {};
}

}  // namespace

// A string is taken as the name of a catalogue file, a list as items written out in place. For a
// list, the first faulty item ends the reading, and that partly read item is still the last
// element of `out`.
std::string ReadValue(const nlohmann::json& j, std::vector<Item>& out, const eng::LoadContext& ctx) {
    if (j.is_string()) return ReadCatalogue(j.get<std::string>(), out, ctx);
    if (!j.is_array()) return "expected the item catalogue's file name or a list of items";
    out.clear();
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        out.emplace_back();
        std::string err = ReadValue(j[i], out.back(), ctx);
        if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
    }
    return {};
}

// These strings are the names that scene data uses for fields and operations, so renaming a member
// is harmless but renaming a string is not. bagSlot, descriptionText and the four icons are used
// further down without a null test, which relies on their being set. AddItem is registered through
// a wrapper that drops its bool result.
void InventorySystem::DescribeFields(eng::Fields<InventorySystem>& f) {
    f.Required("luBanMemPiece1", &InventorySystem::luBanMemPiece1);
    f.Required("luBanMemPiece2", &InventorySystem::luBanMemPiece2);
    f.Required("luBanMemPiece3", &InventorySystem::luBanMemPiece3);
    f.Required("tool", &InventorySystem::tool);
    f.Field("allItems", &InventorySystem::allItems);
    f.Required("bagSlot", &InventorySystem::bagSlot);
    f.Required("descriptionText", &InventorySystem::descriptionText);
    f.Op("AddItem", &InventorySystem::AddItemOp);
    f.Op("UseItem", &InventorySystem::UseItem);
    f.Op("ShowDescription", &InventorySystem::ShowDescription);
    f.Op("LuBanCheck", &InventorySystem::LuBanCheck);
    f.Op("DeleteAllItem", &InventorySystem::DeleteAllItem);
    f.Op("SaveInventory", &InventorySystem::SaveInventory);
    f.Op("LoadInventory", &InventorySystem::LoadInventory);
}

void InventorySystem::OnCreate() {
    if (!instance.Get()) {
        instance.Set(this);
    } else if (instance.Get() != this) {
        // Only the registered inventory is reached by callers; a second one would
        // write a stale list at quit, so it never saves then.
        Log().Warning("InventorySystem: " + object().Path() + " is a second inventory; " +
                      instance->object().Path() + " stays registered");
    }
    // allItems and bagSlot must already be filled by now, because loading makes slots from them. A
    // second inventory also loads, so it has its own list and slots.
    LoadInventory();
}

void InventorySystem::OnAppQuit() {
    if (instance.Get() == this) SaveInventory();
}

fs::path InventorySystem::SavePath() const {
    return world().options().dataDir / kFileName;
}
fs::path InventorySystem::BackupPath() const {
    return world().options().dataDir / kBackupName;
}

// The pointer is borrowed from the list and becomes invalid when UseItem or DeleteAllItem drops
// the entry, unless something else shares it. Callers here use it at once and do not keep it.
ItemInfoSaved* InventorySystem::FindEntry(int id) const {
    for (const auto& e : itemsSaved)
        if (e->id == id) return e.get();
    return nullptr;
}

int InventorySystem::ItemCount(int itemID) const {
    const ItemInfoSaved* e = FindEntry(itemID);
    return e ? e->count : 0;
}

eng::SceneObject* InventorySystem::FindSlot(const std::string& name) const {
    const std::string wanted = name + "(Clone)";
    // A slot destroyed earlier in this frame is still in the tree until the frame
    // ends; it must not be taken for the slot of an entry added again since.
    std::function<eng::SceneObject*(eng::SceneObject*)> walk = [&](eng::SceneObject* o) -> eng::SceneObject* {
        // Returning here skips the whole subtree of an object about to go, not just the object
        // itself.
        if (o->destroyPending()) return nullptr;
        if (o->name == wanted) return o;
        for (const auto& c : o->children())
            if (eng::SceneObject* hit = walk(c.get())) return hit;
        return nullptr;
    };
    return walk(bagSlot.Get());
}

// The limits are inclusive: -3 gives "0", 0 gives "0", 999 gives "999" and 1000 gives "999+". Only
// the text is limited; the stored count is untouched.
std::string InventorySystem::CountText(int count) {
    if (count < 0) return "0";
    if (count > kMaxShownCount) return std::to_string(kMaxShownCount) + "+";
    return std::to_string(count);
}

void InventorySystem::SetCountLabel(eng::SceneObject* slot, int count) {
    // An entry can be without a slot, when MakeSlot failed in AddItem or when loading stopped
    // early, so a null slot is accepted and the count changes without a label.
    if (!slot) return;
    if (auto* label = slot->GetInChildren<eng::Text>()) label->SetText(CountText(count));
}

eng::SceneObject* InventorySystem::MakeSlot(int id, std::string& error) {
    if (id < 0 || size_t(id) >= allItems.size()) {
        error = "物品 " + std::to_string(id) + " 没有定义 (allItems 只有 " + std::to_string(allItems.size()) +
                " 项)";
        return nullptr;
    }
    eng::SceneObject* slot = world().Instantiate(allItems[size_t(id)].icon_UI, bagSlot.Get());
    if (!slot) {
        error = "无法复制物品 " + std::to_string(id) + " 的图标模板 " + allItems[size_t(id)].icon_UI.file;
        return nullptr;
    }
    if (auto* button = slot->Get<eng::Button>()) {
        // The listener holds a reference it checks on each click instead of a bare `this`, so a
        // click that comes after the inventory is gone does nothing. The id is captured by value
        // and stays right whatever happens to the list.
        eng::Ref<InventorySystem> self(this);
        button->AddListener([self, id] {
            if (InventorySystem* inv = self.Get()) inv->ShowDescription(id);
        });
    }
    return slot;
}

// The held list is searched before the id is checked against allItems, so an entry loaded from a
// save can still be counted up even if its id has no definition. Adding id 4 twice to an empty bag
// first makes an entry with count 1 and returns false, then raises it to 2, relabels the slot and
// returns true.
bool InventorySystem::AddItem(int addItemID) {
    if (ItemInfoSaved* e = FindEntry(addItemID)) {
        ++e->count;
        SetCountLabel(FindSlot(e->name), e->count);
        SaveInventory();
        return true;
    }
    // This path returns false as well, so false alone does not tell a caller that a new entry was
    // made.
    if (addItemID < 0 || size_t(addItemID) >= allItems.size()) {
        Log().Error("AddItem: 物品 " + std::to_string(addItemID) + " 没有定义，未加入背包");
        return false;
    }
    std::string error;
    eng::SceneObject* slot = MakeSlot(addItemID, error);
    // A missing slot is only logged. The entry is still recorded and saved, so the player keeps
    // the item even when its icon cannot be shown.
    if (!slot) Log().Error("AddItem: " + error);
    SetCountLabel(slot, 1);
    itemsSaved.push_back(
        std::make_shared<ItemInfoSaved>(ItemInfoSaved{addItemID, allItems[size_t(addItemID)].name, 1}));
    SaveInventory();
    return false;
}

void InventorySystem::UseItem(int itemUseID) {
    // Searches by iterator instead of through FindEntry because the erase below needs the
    // position.
    auto it = itemsSaved.begin();
    while (it != itemsSaved.end() && (*it)->id != itemUseID) ++it;
    if (it == itemsSaved.end()) {
        Log().Info("背包里没有这个物品，无法使用");
        return;
    }
    ItemInfoSaved& e = **it;
    --e.count;
    // A count of 2 drops to 1 and the label follows; a count of 1 drops to 0 and the entry goes.
    // An entry loaded with 0 or a negative count also ends up in the second branch.
    if (e.count > 0) {
        SetCountLabel(FindSlot(e.name), e.count);
    } else {
        // The name is copied before the erase because `e` refers into the entry, which may be
        // destroyed with it, and the slot can only be found by that name.
        std::string name = e.name;
        itemsSaved.erase(it);
        if (eng::SceneObject* slot = FindSlot(name)) world().Destroy(slot);
    }
    SaveInventory();
}

// Looks the text up in the definitions, not in the held list, so it also works for an item that is
// not held.
void InventorySystem::ShowDescription(int itemID) {
    if (itemID < 0 || size_t(itemID) >= allItems.size()) {
        Log().Error("ShowDescription: 物品 " + std::to_string(itemID) + " 没有定义");
        return;
    }
    descriptionText->SetText(allItems[size_t(itemID)].description);
}

void InventorySystem::LuBanCheck() {
    const std::pair<const char*, const eng::Ref<eng::SceneObject>*> shown[] = {
        {"luBanMemFirstPiece", &luBanMemPiece1},
        {"luBanMemSecondPiece", &luBanMemPiece2},
        {"luBanMemThirdPiece", &luBanMemPiece3},
        {"luBanToolGet", &tool},
    };
    // Icons are only ever switched on here: a key that is absent reads as 0 and leaves its icon as
    // it is, and so does any value other than 1.
    for (const auto& [key, ref] : shown)
        if (Prefs().GetInt(key, 0) == 1) (*ref)->SetActive(true);
}

void InventorySystem::DeleteAllItem() {
    itemsSaved.clear();
    // Writes a save with no entries instead of deleting the file. On the next load that empty list
    // decodes like any other, so the backup with the old items is not consulted.
    SaveInventory();
}

void InventorySystem::SaveInventory() {
    // The bytes are complete in memory before the disk is touched, so an exception while encoding
    // leaves the existing save alone. Failures are logged and not passed on: the change stays in
    // the list, and the next successful save includes it.
    try {
        InventorySaveData data(itemsSaved);
        std::vector<uint8_t> bytes = eng::nrbf::EncodeInventory(data.ToSavedItems());
        std::string error;
        if (!eng::WriteFileAtomic(SavePath(), bytes, &error, /*keepBackup=*/true)) {
            Log().Error("保存背包数据失败: " + error);
            return;
        }
        Log().Info("背包数据保存成功");
    } catch (const std::exception& ex) {
        Log().Error(std::string("保存背包数据失败: ") + ex.what());
    }
}

void InventorySystem::MoveAside(const fs::path& path, const std::string& asideName) {
    std::string error;
    if (eng::MoveAside(path, world().options().dataDir / asideName, &error))
        Log().Warning("损坏的背包存档已移到 " + asideName);
    else
        Log().Error("损坏的背包存档无法移开: " + error);
}

std::optional<InventorySaveData> InventorySystem::ReadSave(const fs::path& path, std::string& error,
                                                           bool& decodeFailed) const {
    // The flag separates two kinds of failure for LoadInventory. True means the content or the
    // kind of file is wrong, and the file is moved aside; false with no result means it could not
    // be read, and it stays where it is since its content may be good.
    decodeFailed = false;
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(path, ec))) {
        // A folder (or a pipe, a dangling link) in its place: never a save, and the
        // write of the next save could not replace it.
        error = path.filename().string() + " 不是文件";
        decodeFailed = true;
        return std::nullopt;
    }
    std::uintmax_t size = fs::file_size(path, ec);
    // When the size query fails, the returned value is the largest possible number, so `ec` is
    // tested first; otherwise such a file would be taken for an oversized one and moved aside. A
    // file of exactly 1048576 bytes still passes.
    if (!ec && size > kMaxSaveBytes) {
        error = path.filename().string() + ": " + std::to_string(size) + " 字节，不是背包存档";
        decodeFailed = true;
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = eng::ReadFile(path, &error);
    if (!bytes) return std::nullopt;
    eng::nrbf::DecodeResult decoded = eng::nrbf::DecodeInventory(*bytes);
    if (!decoded.ok()) {
        error = decoded.error + " (" + path.filename().string() + ")";
        decodeFailed = true;
        return std::nullopt;
    }
    return InventorySaveData::FromSavedItems(decoded.items);
}

void InventorySystem::LoadInventory() {
    const fs::path path = SavePath(), backup = BackupPath();
    eng::RemoveStaleTempFiles(path);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present. ReadSave, which
    // does follow them, then reports it as no file and it gets moved aside.
    const bool haveFile = fs::exists(fs::symlink_status(path, ec));
    bool haveBackup = fs::exists(fs::symlink_status(backup, ec));
    if (haveBackup && !fs::is_regular_file(fs::status(backup, ec))) {
        // Every save renames the file it replaces onto the backup's name, which a
        // folder there would refuse: it goes aside like a damaged save.
        Log().Error(std::string("背包备份 ") + kBackupName + " 不是文件");
        MoveAside(backup, kBackupName + std::string(".corrupt"));
        haveBackup = false;
    }
    if (!haveFile && !haveBackup) {
        Log().Info("no path");
        return;
    }

    std::optional<InventorySaveData> data;
    try {
        std::string error;
        bool decodeFailed = false;
        if (haveFile) {
            data = ReadSave(path, error, decodeFailed);
            if (data) {
                Log().Info(std::string("背包数据从存档加载: ") + kFileName);
            } else {
                Log().Error("加载背包数据失败: " + error);
                if (decodeFailed) MoveAside(path, kCorruptName);
            }
        }
        // Reached when the main file is missing as well as when it failed. A backup that fails is
        // logged but left in place, unlike the main file.
        if (!data && haveBackup) {
            data = ReadSave(backup, error, decodeFailed);
            if (!data) {
                Log().Error("加载背包数据失败: " + error);
                return;
            }
            Log().Info(std::string("背包数据从备份加载: ") + kBackupName);
        }
        if (!data) return;

        // The list is replaced only once a save has been decoded; every earlier return leaves it
        // as it was.
        itemsSaved.clear();
        for (const auto& e : data->savedItems) itemsSaved.push_back(e);
        Log().Info("背包数据加载成功");

        // Slots are made in list order, and each becomes the last child of the container, so the
        // bag shows items in the order they were saved.
        for (const auto& e : itemsSaved) {
            Log().Info(e->name + std::to_string(e->count));
            std::string slotError;
            eng::SceneObject* slot = MakeSlot(e->id, slotError);
            if (!slot) {
                // The entries stay in the list (and in the next save); only the
                // slots from here on are missing.
                Log().Error("加载背包数据失败: " + slotError);
                return;
            }
            SetCountLabel(slot, e->count);
        }
    } catch (const std::exception& ex) {
        Log().Error(std::string("加载背包数据失败: ") + ex.what());
    }
}

}  // namespace game
