// MS-NRBF (the binary remoting format for object graphs) and the inventory save
// file "inventory.dat" built on it. Owned by the platform layer; the inventory
// (game/inventory) calls DecodeInventory/EncodeInventory, the save tool
// (tools/save) and the fuzzer call them too. Nothing here touches SDL or files.
//
// Sections:
//   1. The inventory save file: SavedItem, DecodeInventory, EncodeInventory.
//   2. The generic reader: Parse() turns a stream into a graph of plain records
//      (classes, strings, arrays, keyed by object id). It never maps a type name
//      to code; the caller decides what the records mean.
//   3. The generic writer: one call per record, for encoders that must lay out a
//      stream exactly as the classic serializer does.
//
// Every decoding fault is reported as text "byte N: what went wrong", never by a
// crash: lengths are checked against the bytes left before anything is
// allocated, nesting, counts and array sizes are bounded, and references are
// resolved only after the whole stream has been read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::nrbf {

// ---------------------------------------------------------------------------
// 1. The inventory save file
// ---------------------------------------------------------------------------

// One held item, as the save file stores it.
struct SavedItem {
    int32_t id = 0;
    std::optional<std::string> name;  // the stream may hold a null name
    int32_t count = 0;
    bool operator==(const SavedItem&) const = default;
};

// The outcome of reading a save file: the items in list order, or an error.
struct DecodeResult {
    std::vector<SavedItem> items;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// The library (assembly) name the game's own writer puts into the file.
inline constexpr std::string_view kGameLibraryName =
    "GameScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Reads an inventory file: root InventorySaveData, member savedItems, a
// List<ItemInfoSaved> of {id, name, count}. Any library name is accepted; the
// type names must match. Only those records (plus strings) may appear.
// Bytes after MessageEnd are ignored, as the classic reader does, so a file the
// game once accepted is never refused.
DecodeResult DecodeInventory(std::span<const uint8_t> bytes);

// Writes the items the way the game's writer does: a list whose capacity equals
// its size, every item its own object, every non-null name its own string
// record. Ill-formed UTF-8 in a name is replaced as engine/core/Utf8.h reads it
// (one U+FFFD per maximal subpart), so the file always reads back: a stream
// carries only well-formed UTF-8.
std::vector<uint8_t> EncodeInventory(const std::vector<SavedItem>& items);

// ---------------------------------------------------------------------------
// 2. The generic reader
// ---------------------------------------------------------------------------

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// How a member or array element is typed (BinaryTypeEnumeration).
enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
    Untyped = 0xFF,  // a member of a class record written without type info
};

enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

struct MemberInfo {
    std::string name;
    BinaryType type = BinaryType::Untyped;
    PrimitiveType primitive = PrimitiveType::None;  // for Primitive and PrimitiveArray
    std::string typeName;                           // for SystemClass and Class
    int32_t libraryId = 0;                          // for Class
};

// Class metadata, shared by every ClassWithId record that reuses it.
struct ClassInfo {
    std::string name;
    std::vector<MemberInfo> members;
    bool system = false;    // a System* record: no library id of its own
    int32_t libraryId = 0;  // when !system
};

// A member value or array element. Records with an object id (strings,
// classes, arrays), whether written inline or elsewhere, become a Reference to
// that id, so shared and forward-referenced objects look the same.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::None;
    uint64_t bits = 0;  // fixed-size primitives, little-endian value zero-extended
    std::string text;   // Char (its UTF-8) and Decimal (its text)
    int32_t ref = 0;    // for Reference
    size_t offset = 0;  // where the value starts in the stream

    bool IsInt32() const { return kind == Kind::Primitive && primitive == PrimitiveType::Int32; }
    int32_t AsInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
};

// One array element that is not null; null slots are not stored, so a huge
// array of nulls costs nothing.
struct ArrayElement {
    int64_t index = 0;
    Value value;
};

struct Object {
    enum class Kind : uint8_t { Class, String, Array };
    Kind kind = Kind::Class;
    int32_t id = 0;
    size_t offset = 0;  // of the record's type byte
    RecordType record = RecordType::ClassWithMembersAndTypes;

    // Class
    std::shared_ptr<const ClassInfo> classInfo;
    std::vector<Value> members;  // in the order of classInfo->members

    // String
    std::string text;

    // Array
    uint8_t arrayShape = 0;  // BinaryArrayTypeEnumeration: 0 Single, 1 Jagged, 2 Rectangular, ...
    std::vector<int32_t> lengths;
    BinaryType elementType = BinaryType::Object;
    PrimitiveType elementPrimitive = PrimitiveType::None;
    std::string elementTypeName;         // for Class and SystemClass elements
    int64_t slotCount = 0;               // product of lengths
    std::vector<ArrayElement> elements;  // non-null record elements, ascending index
    std::vector<uint8_t> primitiveData;  // raw elements of a fixed-size primitive array

    // The value of the member called `name`, or null when there is none.
    const Value* Member(std::string_view name) const;
};

struct Graph {
    int32_t rootId = 0;
    std::map<int32_t, std::string> libraries;
    std::map<int32_t, Object> objects;
    size_t end = 0;  // offset just past MessageEnd

    const Object* Find(int32_t id) const;
};

// Bounds on what one stream may make the reader hold. A save file has a few
// dozen objects; these leave room for any honest file and keep a hostile one
// to tens of megabytes.
struct Limits {
    int maxDepth = 32;             // records nested inside member values
    size_t maxObjects = 1u << 16;  // records with an object id
    size_t maxMembers = 4096;      // members of one class
    size_t maxValues = 1u << 20;   // member declarations, member values and non-null array slots in all
    int32_t maxRank = 32;          // dimensions of one array
};

struct ParseResult {
    Graph graph;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Reads a whole stream up to MessageEnd, checks that every reference and
// library id resolves. Does not look at what the classes mean.
ParseResult Parse(std::span<const uint8_t> bytes, const Limits& limits = {});

// ---------------------------------------------------------------------------
// 3. The generic writer
// ---------------------------------------------------------------------------

// Appends records to a byte buffer. The caller hands out object ids and writes
// the member values right after their class record, in member order.
class Writer {
  public:
    void Header(int32_t rootId, int32_t headerId = -1);
    void Library(int32_t libraryId, std::string_view name);
    // ClassWithMembersAndTypes, or SystemClassWithMembersAndTypes when info.system.
    void ClassWithMembersAndTypes(int32_t objectId, const ClassInfo& info);
    void ClassWithId(int32_t objectId, int32_t metadataId);
    // A one-dimensional BinaryArray whose elements are of class `elementClass`.
    void ClassArray(int32_t objectId, int32_t length, std::string_view elementClass, int32_t libraryId);
    void ObjectString(int32_t objectId, std::string_view utf8);
    void MemberReference(int32_t idRef);
    void Null();
    // `count` null array slots as the classic writer encodes them: 0A, 0D nn or 0E.
    void NullRun(int32_t count);
    void Int32(int32_t v);
    void MessageEnd();

    const std::vector<uint8_t>& Bytes() const { return out; }
    std::vector<uint8_t> Take() { return std::move(out); }

  private:
    void Byte(uint8_t b) { out.push_back(b); }
    void LengthPrefixed(std::string_view s);
    std::vector<uint8_t> out;
};

}  // namespace eng::nrbf
