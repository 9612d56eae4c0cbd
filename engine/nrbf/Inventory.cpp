// The inventory save file on top of the generic reader and writer.
//
// Layout of what the game writes (object ids in brackets):
//   header, BinaryLibrary [2] "GameScripts, ...",
//   InventorySaveData [1] { savedItems -> [3] },
//   List`1[[ItemInfoSaved, ...]] [3] { _items -> [4], _size, _version = 0 },
//   ItemInfoSaved[] [4] with capacity == size, each slot a reference to [5], [6], ...,
//   the items: the first with its class info, the rest as ClassWithId reusing it,
//   each name written in place as a string record numbered from 5 + size upwards,
//   MessageEnd.
// The reader accepts any layout of the same records that the classic
// serializer can produce (shared objects, forward references, spare capacity,
// another library name).
#include "engine/core/Utf8.h"
#include "engine/nrbf/Fault.h"
#include "engine/nrbf/Nrbf.h"

#include <initializer_list>
#include <limits>
#include <new>
#include <utility>

namespace eng::nrbf {

namespace {

constexpr std::string_view kRootClass = "InventorySaveData";
constexpr std::string_view kItemClass = "ItemInfoSaved";
constexpr std::string_view kItemArrayClass = "ItemInfoSaved[]";
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[ItemInfoSaved,";
constexpr int32_t kLibraryId = 2;

std::string ListTypeName() {
    return "System.Collections.Generic.List`1[[ItemInfoSaved, " + std::string(kGameLibraryName) + "]]";
}

// List`1[[ItemInfoSaved, <any assembly>]]: the assembly part is not checked,
// so files from builds with another library name still load.
bool IsListTypeName(std::string_view name) {
    if (name.size() < kListPrefix.size() + 2) return false;
    if (name.substr(0, kListPrefix.size()) != kListPrefix) return false;
    if (name.substr(name.size() - 2) != "]]") return false;
    const std::string_view assembly = name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - 2);
    return assembly.find_first_of("[]") == std::string_view::npos;
}

class InventoryReader {
  public:
    explicit InventoryReader(const Graph& g) : graph(g) {}

    std::vector<SavedItem> Run() {
        CheckTypes();
        const Object* root = graph.Find(graph.rootId);
        if (root == nullptr) Fail(1, "the root object " + Num(graph.rootId) + " is not in the stream");
        if (root->kind != Object::Kind::Class || root->classInfo->name != kRootClass) {
            Fail(root->offset, "the root is " + Describe(*root) + ", not InventorySaveData");
        }
        OnlyMembers(*root, {"savedItems"});
        const Value& listRef = Required(*root, "savedItems");
        const Object& list = Target(listRef, "savedItems");
        if (list.kind != Object::Kind::Class || !IsListTypeName(list.classInfo->name)) {
            Fail(listRef.offset, "savedItems is " + Describe(list) + ", not a List<ItemInfoSaved>");
        }
        return ReadList(list);
    }

  private:
    static std::string Describe(const Object& o) {
        switch (o.kind) {
            case Object::Kind::String:
                return "a string (object " + Num(o.id) + ")";
            case Object::Kind::Array:
                return "an array (object " + Num(o.id) + ")";
            case Object::Kind::Class:
                break;
        }
        return o.classInfo->name + " (object " + Num(o.id) + ")";
    }

    // Only the save file's own types may appear, reachable or not: the file
    // names no other type we would ever accept.
    void CheckTypes() const {
        for (const auto& [id, o] : graph.objects) {
            switch (o.kind) {
                case Object::Kind::String:
                    break;
                case Object::Kind::Class: {
                    const std::string& n = o.classInfo->name;
                    if (n != kRootClass && n != kItemClass && !IsListTypeName(n)) {
                        Fail(o.offset, "type \"" + n + "\" is not allowed in an inventory file");
                    }
                    break;
                }
                case Object::Kind::Array:
                    if (o.record != RecordType::BinaryArray || o.arrayShape != 0 || o.lengths.size() != 1 ||
                        o.elementType != BinaryType::Class || o.elementTypeName != kItemClass) {
                        Fail(o.offset, "array (object " + Num(id) +
                                           ") is not a one-dimensional ItemInfoSaved[], not allowed in an "
                                           "inventory file");
                    }
                    break;
            }
        }
    }

    void OnlyMembers(const Object& o, std::initializer_list<std::string_view> allowed) const {
        for (const auto& m : o.classInfo->members) {
            bool known = false;
            for (auto a : allowed) known = known || m.name == a;
            if (!known) Fail(o.offset, o.classInfo->name + " has an unexpected member \"" + m.name + "\"");
        }
    }

    const Value& Required(const Object& o, std::string_view member) const {
        const Value* v = o.Member(member);
        if (v == nullptr) {
            Fail(o.offset, Describe(o) + " has no member \"" + std::string(member) + "\"");
        }
        return *v;
    }

    int32_t Int(const Object& o, std::string_view member) const {
        const Value& v = Required(o, member);
        if (!v.IsInt32()) Fail(v.offset, std::string(member) + " of " + Describe(o) + " is not an Int32");
        return v.AsInt32();
    }

    const Object& Target(const Value& v, std::string_view what) const {
        if (v.kind == Value::Kind::Null) Fail(v.offset, std::string(what) + " is null");
        if (v.kind != Value::Kind::Reference)
            Fail(v.offset, std::string(what) + " is a primitive, not an object");
        const Object* o = graph.Find(v.ref);
        if (o == nullptr) Fail(v.offset, std::string(what) + " refers to missing object " + Num(v.ref));
        return *o;
    }

    std::vector<SavedItem> ReadList(const Object& list) const {
        OnlyMembers(list, {"_items", "_size", "_version"});
        const Value& arrayRef = Required(list, "_items");
        const Object& array = Target(arrayRef, "_items of the list");
        if (array.kind != Object::Kind::Array) {
            Fail(arrayRef.offset, "_items of the list is " + Describe(array) + ", not an ItemInfoSaved[]");
        }
        const int32_t size = Int(list, "_size");
        if (const Value* version = list.Member("_version"); version && !version->IsInt32()) {
            Fail(version->offset, "_version of the list is not an Int32");
        }
        if (size < 0 || size > array.slotCount) {
            Fail(Required(list, "_size").offset,
                 "list size " + Num(size) + " is outside its array of " + Num(array.slotCount) + " slots");
        }

        std::vector<SavedItem> items;
        // Elements hold only the non-null slots in ascending order, so the first
        // `size` slots are all set exactly when the first `size` elements have
        // the indexes 0, 1, 2, ...; slots past `size` are spare capacity.
        size_t e = 0;
        for (int64_t slot = 0; slot < size; ++slot, ++e) {
            if (e >= array.elements.size() || array.elements[e].index != slot) {
                Fail(array.offset, "list item " + Num(slot) + " is null");
            }
            items.push_back(ReadItem(array.elements[e].value, slot));
        }
        return items;
    }

    SavedItem ReadItem(const Value& ref, int64_t slot) const {
        const std::string what = "list item " + Num(slot);
        const Object& o = Target(ref, what);
        if (o.kind != Object::Kind::Class || o.classInfo->name != kItemClass) {
            Fail(ref.offset, what + " is " + Describe(o) + ", not ItemInfoSaved");
        }
        OnlyMembers(o, {"id", "name", "count"});
        SavedItem item;
        item.id = Int(o, "id");
        item.count = Int(o, "count");
        const Value& name = Required(o, "name");
        if (name.kind != Value::Kind::Null) {
            const Object& s = Target(name, "name of " + what);
            if (s.kind != Object::Kind::String) {
                Fail(name.offset, "name of " + what + " is " + Describe(s) + ", not a string");
            }
            item.name = s.text;
        }
        return item;
    }

    const Graph& graph;
};

}  // namespace

DecodeResult DecodeInventory(std::span<const uint8_t> bytes) {
    DecodeResult result;
    ParseResult parsed = Parse(bytes);
    if (!parsed.ok()) {
        result.error = std::move(parsed.error);
        return result;
    }
    try {
        result.items = InventoryReader(parsed.graph).Run();
    } catch (const Fault& f) {
        result.items.clear();
        result.error = "byte " + std::to_string(f.offset) + ": " + f.what;
    } catch (const std::bad_alloc&) {
        result.items.clear();
        result.error = "out of memory while reading the inventory";
    }
    return result;
}

std::vector<uint8_t> EncodeInventory(const std::vector<SavedItem>& items) {
    const auto n = static_cast<int32_t>(items.size());
    const std::string listType = ListTypeName();

    Writer w;
    w.Header(1);
    w.Library(kLibraryId, kGameLibraryName);

    ClassInfo root;
    root.name = std::string(kRootClass);
    root.libraryId = kLibraryId;
    root.members.push_back({"savedItems", BinaryType::SystemClass, PrimitiveType::None, listType, 0});
    w.ClassWithMembersAndTypes(1, root);
    w.MemberReference(3);

    ClassInfo list;
    list.name = listType;
    list.system = true;  // List<T> lives in the core library: no library id of its own
    list.members.push_back(
        {"_items", BinaryType::Class, PrimitiveType::None, std::string(kItemArrayClass), kLibraryId});
    list.members.push_back({"_size", BinaryType::Primitive, PrimitiveType::Int32, "", 0});
    list.members.push_back({"_version", BinaryType::Primitive, PrimitiveType::Int32, "", 0});
    w.ClassWithMembersAndTypes(3, list);
    w.MemberReference(4);
    w.Int32(n);
    w.Int32(0);  // a list freshly copied has seen no changes

    // Items are met while the array is written, so they get ids 5.. first;
    // their names are met later, while each item is written.
    w.ClassArray(4, n, kItemClass, kLibraryId);
    for (int32_t i = 0; i < n; ++i) w.MemberReference(5 + i);

    ClassInfo item;
    item.name = std::string(kItemClass);
    item.libraryId = kLibraryId;
    item.members.push_back({"id", BinaryType::Primitive, PrimitiveType::Int32, "", 0});
    item.members.push_back({"name", BinaryType::String, PrimitiveType::None, "", 0});
    item.members.push_back({"count", BinaryType::Primitive, PrimitiveType::Int32, "", 0});

    int32_t nextStringId = 5 + n;
    for (int32_t i = 0; i < n; ++i) {
        const SavedItem& it = items[static_cast<size_t>(i)];
        if (i == 0) {
            w.ClassWithMembersAndTypes(5, item);
        } else {
            w.ClassWithId(5 + i, 5);
        }
        w.Int32(it.id);
        if (it.name) {
            w.ObjectString(nextStringId++, utf8::Sanitize(*it.name));
        } else {
            w.Null();
        }
        w.Int32(it.count);
    }
    w.MessageEnd();
    return w.Take();
}

}  // namespace eng::nrbf
