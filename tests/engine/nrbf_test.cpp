// The inventory save file codec: the serializer's own files, our files, and
// damaged or hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nrbf/Nrbf.h"
#include "tests/common/Utf8Cases.h"

namespace {

using namespace eng::nrbf;
using Bytes = std::vector<uint8_t>;

const std::filesystem::path kVectors = JX_VECTORS_DIR;

// Binary mode and istreambuf_iterator keep every byte, newlines and whitespace included. A file
// that can't be opened gives an empty vector rather than an error, which is why VectorTest asserts
// that its file isn't empty.
Bytes ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Throws if the document doesn't parse or an entry lacks one of the three keys, so a broken vector
// fails its test instead of comparing as an empty list.
std::vector<SavedItem> ReadJsonItems(const std::filesystem::path& p) {
    std::ifstream in(p);
    const auto doc = nlohmann::json::parse(in);
    std::vector<SavedItem> items;
    for (const auto& e : doc) {
        SavedItem it;
        it.id = e.at("id").get<int32_t>();
        // A JSON null leaves the name unset, which differs from an empty string: the codec has to
        // keep the two apart.
        if (!e.at("name").is_null()) it.name = e.at("name").get<std::string>();
        it.count = e.at("count").get<int32_t>();
        items.push_back(it);
    }
    return items;
}

// Each stem names both the .dat and the .json and also becomes a test name, so it may hold only
// letters, digits and underscores. A directory that doesn't exist throws here.
std::vector<std::string> VectorNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(kVectors)) {
        if (e.path().extension() == ".dat") names.push_back(e.path().stem().string());
    }
    // The directory iterator's order is unspecified; sorting keeps the test order the same on each
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

DecodeResult Decode(const Bytes& b) {
    return DecodeInventory(std::span<const uint8_t>(b));
}

// ---- the serializer's files ------------------------------------------------

class VectorTest : public testing::TestWithParam<std::string> {};

// Compares values, not bytes, after the rewrite: a vector with shared objects comes back with
// separate ones, so only its items can match. The byte comparison is made below for the vectors
// where it holds.
TEST_P(VectorTest, DecodesToItsJsonAndSurvivesOurRewrite) {
    const Bytes file = ReadBytes(kVectors / (GetParam() + ".dat"));
    const auto expected = ReadJsonItems(kVectors / (GetParam() + ".json"));
    ASSERT_FALSE(file.empty());

    const auto decoded = Decode(file);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.items, expected);

    const auto again = Decode(EncodeInventory(decoded.items));
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(again.items, expected);
}

INSTANTIATE_TEST_SUITE_P(Vectors, VectorTest, testing::ValuesIn(VectorNames()),
                         [](const auto& info) { return info.param; });

// VectorTest takes its cases from whatever files it finds, so a lost vector would only shorten
// that run. The fixed count makes it a failure; change it when adding a vector.
TEST(NrbfVectors, AllSixteenArePresent) {
    EXPECT_EQ(VectorNames().size(), 16u);
}

// Where the serializer went through the same path as the game (a list copied
// from the inventory, every name its own string), our bytes are its bytes.
// 08 shares one string object and 10-14 carry spare capacity or a shared item,
// which the game's writer never produces.
TEST(NrbfVectors, OurEncodingIsByteIdenticalToTheGamesWriter) {
    for (const char* name :
         {"01_empty", "02_one_item", "03_three_items", "04_all_twelve", "05_null_name", "06_empty_name",
          "07_count_extremes", "09_same_string_distinct", "15_name_lengths", "16_unicode_edge"}) {
        SCOPED_TRACE(name);
        const Bytes file = ReadBytes(kVectors / (std::string(name) + ".dat"));
        // Encodes from the JSON, not from the decoded .dat, so a mistake shared by the decoder and
        // the encoder can't cancel itself out.
        EXPECT_EQ(EncodeInventory(ReadJsonItems(kVectors / (std::string(name) + ".json"))), file);
    }
}

TEST(NrbfVectors, SharedObjectsDecodeToTheirValues) {
    const auto shared = Decode(ReadBytes(kVectors / "14_shared_item_object.dat"));
    ASSERT_TRUE(shared.ok()) << shared.error;
    ASSERT_EQ(shared.items.size(), 3u);
    // Slots 0 and 2 refer to one object in the file, and each must yield a full item of its own.
    EXPECT_EQ(shared.items[0], shared.items[2]);
    // Our rewrite gives each its own object; the other reader sees the same values.
    EXPECT_NE(EncodeInventory(shared.items), ReadBytes(kVectors / "14_shared_item_object.dat"));
}

TEST(NrbfVectors, EveryTruncationIsAnErrorNotACrash) {
    for (const auto& name : VectorNames()) {
        const Bytes file = ReadBytes(kVectors / (name + ".dat"));
        // The 33 KB vector is sampled; the others are cut at every offset.
        const size_t step = file.size() > 4096 ? 61 : 1;
        // The bound leaves out the whole file, which would decode. With step 1 the last cut lacks
        // just the final byte; with step 61 a 33 KB file gets roughly 540 cuts.
        for (size_t len = 0; len < file.size(); len += step) {
            const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(len));
            const auto r = Decode(cut);
            EXPECT_FALSE(r.ok()) << name << " cut to " << len << " bytes";
            // A failed decode hands back no items, even when the cut falls after some of them were
            // complete.
            EXPECT_TRUE(r.items.empty());
        }
    }
}

TEST(NrbfVectors, BytesAfterMessageEndAreIgnored) {
    Bytes file = ReadBytes(kVectors / "03_three_items.dat");
    const auto expected = ReadJsonItems(kVectors / "03_three_items.json");
    // The bytes after the end include 0x00 and 0x0B, which are record types themselves (header and
    // end), so a reader that went on past MessageEnd would trip over them.
    file.insert(file.end(), {0x00, 0xFF, 0x0B, 0x42});
    const auto r = Decode(file);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.items, expected);
}

// ---- our own files -----------------------------------------------------------

TEST(NrbfEncode, RoundTripsEdgeValues) {
    // Covers both ends of int32, an unset name beside an empty one, and a zero byte inside a name,
    // which needs the explicit length 3 to get into the string. The 200000-byte name needs a
    // three-byte length prefix, since two groups of 7 bits reach only 16383.
    const std::vector<SavedItem> items = {{0, "apple", 1},
                                          {INT32_MIN, std::nullopt, INT32_MAX},
                                          {-1, "", 0},
                                          {7, std::string("a\0b", 3), 2},
                                          {3, std::string(200000, 'x'), 5}};
    const auto r = Decode(EncodeInventory(items));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.items, items);
}

TEST(NrbfEncode, InvalidUtf8InANameIsReplacedSoTheFileStillReads) {
    // 0xFF and 0xC0 can't begin a well-formed sequence, so each becomes its own U+FFFD (EF BF BD)
    // and "ok" and "z" around them stay.
    const auto r = Decode(EncodeInventory({{1, std::string("ok\xFF\xC0z"), 1}}));
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_TRUE(r.items[0].name.has_value());
    EXPECT_EQ(*r.items[0].name, "ok\xEF\xBF\xBD\xEF\xBF\xBDz");
}

// A name is stored as the characters the one decoder reads in it: well-formed
// names byte for byte, each ill-formed maximal subpart as one U+FFFD.
TEST(NrbfEncode, NamesAreStoredAsTheCharactersTheDecoderReads) {
    for (const jxtest::Utf8Case& c : jxtest::Utf8Cases()) {
        const auto r = Decode(EncodeInventory({{1, c.bytes, 1}}));
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error;
        ASSERT_TRUE(r.items[0].name.has_value()) << c.what;
        EXPECT_EQ(*r.items[0].name, jxtest::Utf8Of(c.chars)) << c.what;
    }
}

// ---- hostile and damaged files ------------------------------------------------

ClassInfo RootInfo(BinaryType savedItemsType = BinaryType::SystemClass) {
    ClassInfo c;
    c.name = "InventorySaveData";
    // Must equal the id that Prologue gives its library record; the same holds for the 2 in
    // ItemInfo and in the array records.
    c.libraryId = 2;
    c.members = {{"savedItems", savedItemsType, PrimitiveType::None,
                  "System.Collections.Generic.List`1[[ItemInfoSaved, Other, Version=1.0.0.0]]", 2}};
    return c;
}

// A system class, so it names no library. The order of the members is the order in which List must
// write their values.
ClassInfo ListInfo() {
    ClassInfo c;
    c.name = "System.Collections.Generic.List`1[[ItemInfoSaved, Other, Version=1.0.0.0]]";
    c.system = true;
    c.members = {{"_items", BinaryType::Class, PrimitiveType::None, "ItemInfoSaved[]", 2},
                 {"_size", BinaryType::Primitive, PrimitiveType::Int32, "", 0},
                 {"_version", BinaryType::Primitive, PrimitiveType::Int32, "", 0}};
    return c;
}

// The parameters change the declared type of name or count. A caller that passes one must also
// write values of that type by hand, because Item writes a string and an Int32.
ClassInfo ItemInfo(BinaryType nameType = BinaryType::String, PrimitiveType countType = PrimitiveType::Int32) {
    ClassInfo c;
    c.name = "ItemInfoSaved";
    c.libraryId = 2;
    c.members = {{"id", BinaryType::Primitive, PrimitiveType::Int32, "", 0},
                 {"name", nameType,
                  nameType == BinaryType::Primitive ? PrimitiveType::Int32 : PrimitiveType::None, "", 0},
                 {"count", BinaryType::Primitive, countType, "", 0}};
    return c;
}

// Header, library 2 "Other", root 1 whose savedItems refers to `listRef`.
void Prologue(Writer& w, int32_t listRef = 3, int32_t rootId = 1) {
    // The root's only value is a reference to an object that comes later in the stream, so callers
    // must follow with whatever `listRef` names, unless a dangling or cyclic reference is the
    // point of the case.
    w.Header(rootId);
    w.Library(2, "Other, Version=1.0.0.0");
    w.ClassWithMembersAndTypes(1, RootInfo());
    w.MemberReference(listRef);
}

// List 3 { _items -> arrayRef, _size }.
void List(Writer& w, int32_t size, int32_t arrayRef = 4) {
    // The three values follow ListInfo's order: _items, _size, _version. `size` is written as
    // given and isn't checked against the array, which lets cases make the two disagree.
    w.ClassWithMembersAndTypes(3, ListInfo());
    w.MemberReference(arrayRef);
    w.Int32(size);
    w.Int32(0);
}

// Array 4 of `length` slots referring to items 5, 6, ...
void ItemArray(Writer& w, int32_t length) {
    w.ClassArray(4, length, "ItemInfoSaved", 2);
    // Slot i refers to object 5 + i, so an array of length 2 expects items 5 and 6 to follow.
    for (int32_t i = 0; i < length; ++i) w.MemberReference(5 + i);
}

// Object 5 has to be written first: it carries the class description, and each later item only
// points back to it by id. `stringId` must be unused by other objects, or the file defines an id
// twice.
void Item(Writer& w, int32_t objectId, int32_t id, int32_t stringId, const char* name, int32_t count) {
    if (objectId == 5) {
        w.ClassWithMembersAndTypes(5, ItemInfo());
    } else {
        w.ClassWithId(objectId, 5);
    }
    w.Int32(id);
    w.ObjectString(stringId, name);
    w.Int32(count);
}

// A well-formed one-item file from another library; the cases below bend one part.
Bytes Good() {
    // Object ids in this file: 1 root, 3 list, 4 array, 5 item, 6 its name; library 2 is declared
    // beside them.
    Writer w;
    Prologue(w);
    List(w, 1);
    ItemArray(w, 1);
    Item(w, 5, 3, 6, "细竹条", 2);
    w.MessageEnd();
    return w.Take();
}

void Append(Bytes& b, std::initializer_list<uint8_t> raw) {
    b.insert(b.end(), raw);
}

// Replaces the first occurrence of `from` by `to` (same length keeps offsets).
Bytes Patch(Bytes b, std::string_view from, std::string_view to) {
    // Both sides are compared as unsigned bytes. Where char is signed, 0xE7 in the pattern would
    // be -25 and would not equal 231 in the file.
    const auto same = [](uint8_t x, char y) { return x == static_cast<uint8_t>(y); };
    auto it = std::search(b.begin(), b.end(), from.begin(), from.end(), same);
    // Reports a failure instead of returning quietly; an unpatched Good() would decode and hide
    // the fact that the case tests nothing.
    if (it == b.end())
        ADD_FAILURE() << "pattern not found: " << from;
    else {
        // Erasing and inserting invalidate iterators, so the position is kept as an offset.
        const auto at = it - b.begin();
        b.erase(it, it + static_cast<std::ptrdiff_t>(from.size()));
        b.insert(b.begin() + at, to.begin(), to.end());
    }
    return b;
}

// The patched cases below mean something only while this one passes: it shows that their refusal
// comes from the bent part and not from the base file.
TEST(NrbfHostile, TheGoodBaseFileReads) {
    const auto r = Decode(Good());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.items, (std::vector<SavedItem>{{3, "细竹条", 2}}));
}

// `make` is a function so that a file, some of them large, is built only when its own test runs.
struct HostileCase {
    const char* name;
    std::function<Bytes()> make;
    const char* errorHas;  // a piece of the expected message
};

// Each case aims at one check, and the expected text tells that check from others that could also
// refuse the file. In the patched cases the name's length byte 9 becomes, for example, FF FF FF
// 07, which in groups of 7 bits reads as 16777215.
const HostileCase kHostile[] = {
    {"empty file", [] { return Bytes{}; }, "byte 0"},
    {"not a stream",
     [] {
         return Bytes{0x05, 1, 0, 0, 0};
     },
     "not a serialization stream"},
    {"format version 2.0",
     [] {
         Writer w;
         w.Header(1);
         Bytes b = w.Take();
         // The header is one type byte, then the root id and the header id of four bytes each, so
         // the major version starts at offset 9.
         b[9] = 2;
         return b;
     },
     "version 2.0"},
    {"no MessageEnd",
     [] {
         Bytes b = Good();
         // The end record is a single byte, so this removes just that record and leaves the items
         // whole.
         b.pop_back();
         return b;
     },
     "record type needs 1 bytes"},
    {"string length past the end", [] { return Patch(Good(), "\x09\xE7\xBB\x86", "\xFF\xFF\xFF\x07"); },
     "only"},
    {"string length prefix of six bytes",
     [] { return Patch(Good(), "\x09\xE7\xBB\x86\xE7\xAB", "\xFF\xFF\xFF\xFF\xFF\x01"); }, "31 bits"},
    {"name not UTF-8", [] { return Patch(Good(), "\xE7\xBB\x86", "\xE7\x3F\x86"); }, "not valid UTF-8"},
    {"bad record type at the top",
     [] {
         Writer w;
         Prologue(w);
         Bytes b = w.Take();
         Append(b, {0x15});
         return b;
     },
     "record type 21"},
    {"a null run as a member value",
     [] {
         Writer w;
         Prologue(w);
         w.ClassWithMembersAndTypes(3, ListInfo());
         Bytes b = w.Take();
         // A run of two nulls placed where the single value of _items is due.
         Append(b, {0x0D, 0x02});
         return b;
     },
     "only stand in an array"},
    {"negative member count",
     [] {
         Writer w;
         w.Header(1);
         Bytes b = w.Take();
         // Class record, object id 1, the one-letter name "X", then a member count of -1.
         Append(b, {0x04, 1, 0, 0, 0, 1, 'X', 0xFF, 0xFF, 0xFF, 0xFF});
         return b;
     },
     "negative member count"},
    {"member count larger than the file",
     [] {
         Writer w;
         w.Header(1);
         Bytes b = w.Take();
         // The count is 0x01000000, or 16777216 members, with no bytes behind it. It has to be
         // refused before anything is sized by it.
         Append(b, {0x04, 1, 0, 0, 0, 1, 'X', 0x00, 0x00, 0x00, 0x01});
         return b;
     },
     "member count"},
    {"negative array length",
     [] {
         Writer w;
         Prologue(w);
         List(w, 0);
         w.ClassArray(4, -5, "ItemInfoSaved", 2);
         w.MessageEnd();
         return w.Take();
     },
     "negative array length"},
    {"primitive array larger than the file",
     [] {
         Writer w;
         w.Header(1);
         Bytes b = w.Take();
         // An Int32 array of 0x7FFFFFFF elements: 2147483647 * 4 = 8589934588 bytes, which doesn't
         // fit in 32 bits. The exact number in the expected message shows that the size didn't
         // wrap.
         Append(b, {0x0F, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x08});
         return b;
     },
     "needs 8589934588 bytes"},
    {"array rank too high",
     [] {
         Writer w;
         w.Header(1);
         Bytes b = w.Take();
         // A rectangular array whose rank is 0x7FFFFFFF; the rank decides how many lengths would
         // be read next.
         Append(b, {0x07, 1, 0, 0, 0, 0x02, 0xFF, 0xFF, 0xFF, 0x7F});
         return b;
     },
     "bad array rank"},
    {"null run overruns the array",
     [] {
         Writer w;
         Prologue(w);
         List(w, 0);
         w.ClassArray(4, 3, "ItemInfoSaved", 2);
         w.NullRun(300);
         w.MessageEnd();
         return w.Take();
     },
     "overruns"},
    {"huge size over a huge empty array",
     [] {
         Writer w;
         Prologue(w);
         // Size and array length agree, so the size check passes and the refusal comes from the
         // first slot. The stream is tiny although it stands for 2147483647 slots, so the decoder
         // must not do work or take memory in step with that number.
         List(w, INT32_MAX);
         w.ClassArray(4, INT32_MAX, "ItemInfoSaved", 2);
         w.NullRun(INT32_MAX);
         w.MessageEnd();
         return w.Take();
     },
     "list item 0 is null"},
    {"negative list size",
     [] {
         Writer w;
         Prologue(w);
         List(w, -1);
         ItemArray(w, 1);
         Item(w, 5, 3, 6, "a", 1);
         w.MessageEnd();
         return w.Take();
     },
     "list size -1"},
    {"list size larger than its array",
     [] {
         Writer w;
         Prologue(w);
         List(w, 2);
         ItemArray(w, 1);
         Item(w, 5, 3, 6, "a", 1);
         w.MessageEnd();
         return w.Take();
     },
     "list size 2 is outside its array of 1"},
    {"null item inside the list",
     [] {
         Writer w;
         Prologue(w);
         List(w, 2);
         w.ClassArray(4, 2, "ItemInfoSaved", 2);
         w.Null();
         w.MemberReference(5);
         Item(w, 5, 3, 6, "a", 1);
         w.MessageEnd();
         return w.Take();
     },
     "list item 0 is null"},
    {"dangling reference",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         w.ClassArray(4, 1, "ItemInfoSaved", 2);
         w.MemberReference(99);
         w.MessageEnd();
         return w.Take();
     },
     "reference to object 99"},
    {"cycle: savedItems refers to the root",
     [] {
         Writer w;
         // The list reference is 1, the root's own id, so it resolves but to an object of the
         // wrong class.
         Prologue(w, 1);
         w.MessageEnd();
         return w.Take();
     },
     "not a List"},
    {"cycle: the list's array is the list",
     [] {
         Writer w;
         Prologue(w);
         List(w, 0, 3);
         w.MessageEnd();
         return w.Take();
     },
     "not an ItemInfoSaved[]"},
    {"cycle: an item slot refers to the array",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         w.ClassArray(4, 1, "ItemInfoSaved", 2);
         w.MemberReference(4);
         w.MessageEnd();
         return w.Take();
     },
     "not ItemInfoSaved"},
    {"wrong root class", [] { return Patch(Good(), "InventorySaveData", "InventorySaveDatX"); },
     "not allowed"},
    {"root id names the list",
     [] {
         Writer w;
         // Both the list reference and the header's root id are 3, so the root resolves to a
         // well-formed list that isn't the save class.
         Prologue(w, 3, 3);
         List(w, 0);
         ItemArray(w, 0);
         w.MessageEnd();
         return w.Take();
     },
     "not InventorySaveData"},
    {"root id missing",
     [] {
         Writer w;
         Prologue(w, 3, 42);
         List(w, 0);
         ItemArray(w, 0);
         w.MessageEnd();
         return w.Take();
     },
     "root object 42"},
    {"a foreign type, even unreferenced",
     [] {
         Bytes b = Good();
         // Takes off the end record so that the extra class still lies inside the stream; bytes
         // after the end would be ignored. Nothing refers to object 50, yet its type alone must
         // refuse the file.
         b.pop_back();
         Writer w;
         ClassInfo c;
         c.name = "System.Diagnostics.Process";
         c.system = true;
         w.ClassWithMembersAndTypes(50, c);
         w.MessageEnd();
         const Bytes tail = w.Take();
         b.insert(b.end(), tail.begin(), tail.end());
         return b;
     },
     "System.Diagnostics.Process"},
    {"duplicate object id",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         ItemArray(w, 1);
         // The name string takes id 3, which the list already has.
         Item(w, 5, 3, 3, "a", 1);
         w.MessageEnd();
         return w.Take();
     },
     "object id 3 defined twice"},
    {"undefined library",
     [] {
         // The explicit length keeps the zero bytes, at which a plain literal would end. The
         // library is now declared as 7 while the classes still ask for 2.
         return Patch(Good(), std::string_view("\x0C\x02\x00\x00\x00", 5),
                      std::string_view("\x0C\x07\x00\x00\x00", 5));
     },
     "library id 2 is not defined"},
    {"ClassWithId reusing a string's metadata",
     [] {
         Writer w;
         Prologue(w);
         List(w, 2);
         ItemArray(w, 2);
         Item(w, 5, 3, 7, "a", 1);
         // Id 7 exists but belongs to the first item's name, so it offers no class description to
         // reuse.
         w.ClassWithId(6, 7);
         w.MessageEnd();
         return w.Take();
     },
     "not an earlier class record"},
    {"count is an Int64",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         ItemArray(w, 1);
         w.ClassWithMembersAndTypes(5, ItemInfo(BinaryType::String, PrimitiveType::Int64));
         w.Int32(3);
         w.ObjectString(6, "a");
         // The two Int32 writes form one little-endian Int64 with the value 1. The stream stays
         // well formed and the value would fit, so only the declared type can refuse it.
         w.Int32(1);
         w.Int32(0);
         w.MessageEnd();
         return w.Take();
     },
     "count of ItemInfoSaved (object 5) is not an Int32"},
    {"name is a number",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         ItemArray(w, 1);
         w.ClassWithMembersAndTypes(5, ItemInfo(BinaryType::Primitive));
         w.Int32(3);
         w.Int32(4);
         w.Int32(1);
         w.MessageEnd();
         return w.Take();
     },
     "name of list item 0 is a primitive"},
    {"name refers to the item itself",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         ItemArray(w, 1);
         w.ClassWithMembersAndTypes(5, ItemInfo());
         w.Int32(3);
         // Object 5 refers to itself from within its own record, so the id is known but doesn't
         // name a string.
         w.MemberReference(5);
         w.Int32(1);
         w.MessageEnd();
         return w.Take();
     },
     "not a string"},
    {"item lacks count",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         ItemArray(w, 1);
         ClassInfo c = ItemInfo();
         // Drops count from the description, so only two values follow; a third would be read as
         // the next record.
         c.members.pop_back();
         w.ClassWithMembersAndTypes(5, c);
         w.Int32(3);
         w.Null();
         w.MessageEnd();
         return w.Take();
     },
     "no member \"count\""},
    {"item has an extra member",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         ItemArray(w, 1);
         ClassInfo c = ItemInfo();
         c.members.push_back({"price", BinaryType::Primitive, PrimitiveType::Int32, "", 0});
         w.ClassWithMembersAndTypes(5, c);
         w.Int32(3);
         w.Null();
         w.Int32(1);
         w.Int32(9);
         w.MessageEnd();
         return w.Take();
     },
     "unexpected member \"price\""},
    {"member named twice",
     [] {
         Writer w;
         Prologue(w);
         List(w, 1);
         ItemArray(w, 1);
         ClassInfo c = ItemInfo();
         // Renames count to id, giving the members id, name, id. The values still match the
         // description, so the name check alone must catch it.
         c.members[2].name = "id";
         w.ClassWithMembersAndTypes(5, c);
         w.Int32(3);
         w.Null();
         w.Int32(1);
         w.MessageEnd();
         return w.Take();
     },
     "member id appears twice"},
    {"too many objects",
     [] {
         Writer w;
         w.Header(1);
         // 70000 empty strings with distinct ids pass the limit of 65536 objects while the file
         // stays small.
         for (int32_t i = 0; i < 70000; ++i) w.ObjectString(1 + i, "");
         w.MessageEnd();
         return w.Take();
     },
     "more than 65536 objects"},
    {"too many values",
     [] {
         Writer w;
         w.Header(1);
         w.Library(2, "L");
         ClassInfo c;
         c.name = "ItemInfoSaved";
         c.libraryId = 2;
         for (int i = 0; i < 4096; ++i)
             c.members.push_back({"m" + std::to_string(i), BinaryType::Object, {}, "", 0});
         w.ClassWithMembersAndTypes(1, c);
         for (int i = 0; i < 4096; ++i) w.Null();
         // One full record and 300 that reuse its description give 301 * 4096 = 1232896 values
         // from only 301 objects, so the object limit isn't what stops the file.
         for (int32_t k = 0; k < 300; ++k) {
             w.ClassWithId(2 + k, 1);
             for (int i = 0; i < 4096; ++i) w.Null();
         }
         w.MessageEnd();
         return w.Take();
     },
     "values in the stream"},
    {"deep nesting",
     [] {
         Writer w;
         w.Header(1);
         w.Library(2, "L");
         ClassInfo c;
         c.name = "ItemInfoSaved";
         c.libraryId = 2;
         c.members = {{"next", BinaryType::Object, PrimitiveType::None, "", 0}};
         // The only value of each record is the next record, written in place, so the nesting goes
         // 10000 deep. A reader that recursed without a limit could exhaust its stack.
         for (int i = 0; i < 10000; ++i) w.ClassWithMembersAndTypes(1 + i, c);
         w.Null();
         w.MessageEnd();
         return w.Take();
     },
     "nested deeper"},
};

// GoogleTest finds this by argument lookup and prints the case's name in its output instead of the
// raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileTest, IsRefusedWithAMessage) {
    const Bytes b = GetParam().make();
    const auto r = Decode(b);
    ASSERT_FALSE(r.ok()) << "decoded " << r.items.size() << " items";
    EXPECT_TRUE(r.items.empty());
    EXPECT_NE(r.error.find(GetParam().errorHas), std::string::npos) << r.error;
    // rfind from position 0 matches only at the start, so each message has to open with the byte
    // offset.
    EXPECT_EQ(r.error.rfind("byte ", 0), 0u) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Nrbf, HostileTest, testing::ValuesIn(kHostile), [](const auto& info) {
    std::string n;
    // Test names may hold only letters, digits and underscores: "empty file" becomes empty_file.
    // Two case names that differ only in punctuation would collide.
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// ---- other layouts another writer may choose ------------------------------------

TEST(NrbfLayouts, InlineItemsLibraryMidStreamAndSpareSlotsRead) {
    // Items written in place inside the array, a second library declared
    // just before the item that uses it, and a non-null slot past _size.
    Writer w;
    Prologue(w);
    List(w, 2);
    w.ClassArray(4, 4, "ItemInfoSaved", 2);
    // A library record may stand between the array's header and its elements and takes up no slot.
    w.Library(9, "Elsewhere");
    ClassInfo item = ItemInfo();
    item.libraryId = 9;
    w.ClassWithMembersAndTypes(20, item);
    w.Int32(1);
    w.Null();
    w.Int32(5);
    // Object 20 was written in place as slot 0; these references fill slots 1 and 2, and the null
    // fills slot 3. With _size 2 only slots 0 and 1 are read, which gives the same item twice.
    w.MemberReference(20);
    w.MemberReference(20);
    w.Null();
    w.MessageEnd();
    const auto r = Decode(w.Take());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.items, (std::vector<SavedItem>{{1, std::nullopt, 5}, {1, std::nullopt, 5}}));
}

TEST(NrbfLayouts, ClassesWithoutTypeInfoRead) {
    // ClassWithMembers (no member types): every value is its own record,
    // the numbers MemberPrimitiveTyped.
    Writer w;
    Prologue(w);
    List(w, 1);
    ItemArray(w, 1);
    Bytes b = w.Take();
    // Record 0x03 holds object id 5, the class name and three member names with their length
    // bytes, then library id 2. Having no types, each number brings its own: 0x08 for the record,
    // 0x08 for Int32, then four bytes.
    Append(b, {0x03, 5,    0,    0,    0,    13,   'I', 't', 'e', 'm',  'I',  'n', 'f', 'o', 'S', 'a',
               'v',  'e',  'd',  3,    0,    0,    0,   2,   'i', 'd',  4,    'n', 'a', 'm', 'e', 5,
               'c',  'o',  'u',  'n',  't',  2,    0,   0,   0,   0x08, 0x08, 7,   0,   0,   0,  // id = 7
               0x06, 6,    0,    0,    0,    2,    'o', 'k',  // name = "ok"
               0x08, 0x08, 0xFE, 0xFF, 0xFF, 0xFF,            // count = -2
               0x0B});
    const auto r = Decode(b);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.items, (std::vector<SavedItem>{{7, "ok", -2}}));
}

TEST(NrbfLayouts, GenericReaderKeepsOtherRecordsAsData) {
    // Single-dimension arrays and primitives of other types parse; the
    // inventory layer is what refuses them.
    Writer w;
    w.Header(1);
    Bytes b = w.Take();
    Append(b, {0x0F, 1,   0,    0,    0, 2, 0, 0, 0, 0x07, 0x34, 0x12, 0xFF, 0xFF,  // Int16[] {0x1234, -1}
               0x11, 2,   0,    0,    0, 3, 0, 0, 0, 0x06, 3,    0,    0,    0,
               1,    'x', 0x0D, 0x02,  // string[] {"x", null, null}
               0x0B});
    // Calls Parse directly, the layer below DecodeInventory, which knows records but not which
    // types an inventory may hold.
    const auto parsed = Parse(std::span<const uint8_t>(b));
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Object* ints = parsed.graph.Find(1);
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints->primitiveData, (Bytes{0x34, 0x12, 0xFF, 0xFF}));
    const Object* strings = parsed.graph.Find(2);
    ASSERT_NE(strings, nullptr);
    // The array reports three slots but stores one element: the run of two nulls is counted, not
    // stored.
    EXPECT_EQ(strings->slotCount, 3);
    ASSERT_EQ(strings->elements.size(), 1u);
    EXPECT_EQ(parsed.graph.Find(strings->elements[0].value.ref)->text, "x");
    // The same bytes that parsed above are refused by the inventory layer.
    EXPECT_NE(Decode(b).error.find("not allowed"), std::string::npos);
}

}  // namespace
