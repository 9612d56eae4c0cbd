// The generic MS-NRBF reader: bytes to a graph of plain records.
#include "engine/core/Utf8.h"
#include "engine/nrbf/Fault.h"
#include "engine/nrbf/Nrbf.h"

#include <limits>
#include <new>
#include <set>
#include <utility>

namespace eng::nrbf {

namespace {

// Turns untrusted bytes into a Graph in one forward pass, with a single cursor moving through the
// data. Parse builds a Parser, whose Run reads the header and then top-level records until
// MessageEnd. ReadObjectRecord and ReadValueRecord call each other for records nested in members
// and array slots, passing the depth along. An object is registered in the graph before its
// contents are read, so nested records can reuse its class metadata. References and library ids
// are collected on the way and checked once the end is reached. Faults surface as exceptions that
// Parse turns into an error text with an empty graph.
bool IsRecordType(uint8_t t) {
    return t <= static_cast<uint8_t>(RecordType::ArraySingleString);
}

// Used for error texts. The table is indexed by the type byte itself, so its order must follow the
// RecordType values, and the range check keeps bytes above 17 out of it.
const char* RecordName(uint8_t t) {
    static const char* const kNames[] = {"SerializedStreamHeader",
                                         "ClassWithId",
                                         "SystemClassWithMembers",
                                         "ClassWithMembers",
                                         "SystemClassWithMembersAndTypes",
                                         "ClassWithMembersAndTypes",
                                         "BinaryObjectString",
                                         "BinaryArray",
                                         "MemberPrimitiveTyped",
                                         "MemberReference",
                                         "ObjectNull",
                                         "MessageEnd",
                                         "BinaryLibrary",
                                         "ObjectNullMultiple256",
                                         "ObjectNullMultiple",
                                         "ArraySinglePrimitive",
                                         "ArraySingleObject",
                                         "ArraySingleString"};
    return IsRecordType(t) ? kNames[t] : "unknown";
}

// Size in bytes of a fixed-size primitive; 0 for the variable-size ones
// (Char, Decimal) and for values that are not primitives at all.
size_t FixedSize(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

// Raw bytes pass through this check before they are cast to PrimitiveType, which is why
// ReadPrimitive can rely on getting a type that has an inline form.
bool IsValuePrimitive(uint8_t p) {
    return p >= 1 && p <= 16 && p != 4;  // 4 is unused; 17 Null and 18 String carry no inline value
}

// Good for one run: the cursor, the budget and the graph are not reset, and Run moves the graph
// out at the end.
class Parser {
  public:
    // Both arguments are kept without copying, so the bytes and the limits must outlive the
    // parser. The resulting graph holds copies of the data and does not depend on them.
    Parser(std::span<const uint8_t> bytes, const Limits& limits) : data(bytes), limits(limits) {}

    Graph Run() {
        ReadHeader();
        while (true) {
            // Taken before the type byte is consumed, so faults and Object::offset point at the
            // start of the record.
            const size_t at = pos;
            const uint8_t type = U8("record type");
            // This is the one successful way out of the loop. A stream that stops without
            // MessageEnd fails in U8 when the next type byte is missing, and bytes after
            // MessageEnd are not looked at.
            if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            if (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
                ReadLibrary();
                continue;
            }
            if (!IsObjectRecord(type)) {
                Fail(at, std::string("record type ") + Num(type) + " (" + RecordName(type) +
                             ") cannot stand at the top level");
            }
            ReadObjectRecord(type, at, 0);
        }
        graph.end = pos;
        // Must wait until the loop is done, because a reference may name an object that is written
        // later in the stream.
        CheckReferences();
        return std::move(graph);
    }

  private:
    // ---- bytes -----------------------------------------------------------
    size_t Left() const { return data.size() - pos; }

    // Leaves pos where it was, so the caller can check first and then read several bytes directly
    // from data.
    void Need(size_t n, const char* what) {
        if (Left() < n) {
            Fail(pos, std::string(what) + " needs " + Num(static_cast<int64_t>(n)) + " bytes, only " +
                          Num(static_cast<int64_t>(Left())) + " left");
        }
    }

    uint8_t U8(const char* what) {
        Need(1, what);
        return data[pos++];
    }

    uint32_t U32(const char* what) {
        Need(4, what);
        uint32_t v = 0;
        // Assembles the value byte by byte, which gives the same result on any host byte order.
        // For example, 2C 01 00 00 becomes 0x012C, which is 300.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
        pos += 4;
        return v;
    }

    int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }

    // A 7-bit varint byte length: at most 5 bytes, the value a non-negative int32.
    size_t Length7(const char* what) {
        const size_t at = pos;
        uint32_t value = 0;
        for (int i = 0; i < 5; ++i) {
            const uint8_t b = U8(what);
            // Four bytes supply 28 bits, so the fifth may add just three more to stay within 31.
            // The same test rejects a continuation bit in the fifth byte, since 0x80 is above
            // 0x07.
            if (i == 4 && b > 0x07) Fail(at, std::string(what) + ": length prefix does not fit in 31 bits");
            // Low groups come first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
            value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) return value;
        }
        Fail(at, std::string(what) + ": length prefix longer than 5 bytes");
    }

    std::string String(const char* what) {
        const size_t at = pos;
        const size_t len = Length7(what);
        // Checked before the string is built, so a false length cannot trigger a large allocation.
        // This fault points at the length prefix, while the UTF-8 fault below points at the first
        // text byte.
        if (len > Left()) {
            Fail(at, std::string(what) + ": length " + Num(static_cast<int64_t>(len)) + " but only " +
                         Num(static_cast<int64_t>(Left())) + " bytes left");
        }
        std::string s(reinterpret_cast<const char*>(data.data() + pos), len);
        if (!utf8::IsValid(s)) Fail(pos, std::string(what) + ": not valid UTF-8");
        pos += len;
        return s;
    }

    // ---- records ---------------------------------------------------------
    static bool IsObjectRecord(uint8_t t) {
        switch (static_cast<RecordType>(t)) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryObjectString:
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return IsRecordType(t);
            default:
                return false;
        }
    }

    void ReadHeader() {
        const uint8_t type = U8("header");
        if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
            Fail(0, "not a serialization stream: first record type is " + Num(type) + ", not 0");
        }
        // Stored as read and not added to the reference list, so a caller that looks the root up
        // with Graph::Find must be ready for null.
        graph.rootId = I32("header RootId");
        I32("header HeaderId");  // remoting headers only; not used by files
        const size_t at = pos;
        const int32_t major = I32("header MajorVersion");
        const int32_t minor = I32("header MinorVersion");
        if (major != 1 || minor != 0) {
            Fail(at, "unsupported format version " + Num(major) + "." + Num(minor) + " (expected 1.0)");
        }
    }

    void ReadLibrary() {
        // The type byte has already been consumed by both callers, Run and ReadValueRecord, so the
        // record began one byte back.
        const size_t at = pos - 1;
        const int32_t id = I32("BinaryLibrary id");
        std::string name = String("BinaryLibrary name");
        // emplace leaves an existing entry alone and reports false, which is how a repeated id is
        // noticed.
        if (!graph.libraries.emplace(id, std::move(name)).second) {
            Fail(at, "library id " + Num(id) + " defined twice");
        }
    }

    // Registers an object and fills in the fields common to all kinds. The returned reference
    // stays valid while nested records add more objects, because std::map does not move its nodes.
    // Negative ids are accepted; 0 is not, and ReadValueRecord refuses references to it as well.
    Object& NewObject(int32_t id, size_t at, RecordType record, Object::Kind kind) {
        if (id == 0) Fail(at, "object id 0 is not allowed");
        // Tested before the insertion, so with a limit of 65536 the 65536th object is still
        // accepted and the next one fails.
        if (graph.objects.size() >= limits.maxObjects) {
            Fail(at, "more than " + Num(static_cast<int64_t>(limits.maxObjects)) + " objects");
        }
        auto [it, fresh] = graph.objects.try_emplace(id);
        if (!fresh) Fail(at, "object id " + Num(id) + " defined twice");
        Object& o = it->second;
        o.id = id;
        o.offset = at;
        o.record = record;
        o.kind = kind;
        return o;
    }

    // Every stored member declaration, member value and array element costs
    // one unit; without a total, small records could still add up to a lot.
    void Spend(size_t units, size_t at) {
        // Compares against what is left instead of adding first, so the sum cannot overflow. The
        // subtraction cannot wrap either, since spent never exceeds maxValues.
        if (units > limits.maxValues - spent) {
            Fail(at, "more than " + Num(static_cast<int64_t>(limits.maxValues)) + " values in the stream");
        }
        spent += units;
    }

    // Only remembers the id and its position. The library may be defined later in the stream, so
    // CheckReferences does the lookup.
    void NoteLibraryUse(int32_t libraryId, size_t at) { libraryUses.emplace_back(libraryId, at); }

    // Reads the record whose type byte (at `at`) was just consumed; returns its id.
    int32_t ReadObjectRecord(uint8_t type, size_t at, int depth) {
        // Bounds the native call stack, since nested records are read by recursion. Top-level
        // records have depth 0, so with a limit of 32 a record at depth 32 is read and one at
        // depth 33 fails.
        if (depth > limits.maxDepth) {
            Fail(at, "records nested deeper than " + Num(limits.maxDepth));
        }
        switch (static_cast<RecordType>(type)) {
            case RecordType::BinaryObjectString: {
                const int32_t id = I32("string object id");
                std::string text = String("string value");
                NewObject(id, at, RecordType::BinaryObjectString, Object::Kind::String).text =
                    std::move(text);
                return id;
            }
            case RecordType::ClassWithId: {
                const int32_t id = I32("ClassWithId object id");
                const size_t metaAt = pos;
                const int32_t metadataId = I32("ClassWithId metadata id");
                // Looks only at objects registered so far, so metadata must come before its use.
                // The enclosing object counts too: a node whose member holds another node inline
                // can have that inner node refer to the outer one's id.
                const Object* meta = graph.Find(metadataId);
                if (meta == nullptr || meta->kind != Object::Kind::Class) {
                    Fail(metaAt, "ClassWithId refers to metadata of object " + Num(metadataId) +
                                     ", which is not an earlier class record");
                }
                // Shares the metadata instead of copying it, so many objects of one class hold a
                // single member list. Naming another ClassWithId object as the source works too,
                // because that object carries the same pointer.
                std::shared_ptr<const ClassInfo> info = meta->classInfo;
                Object& o = NewObject(id, at, RecordType::ClassWithId, Object::Kind::Class);
                o.classInfo = info;
                ReadMemberValues(id, depth);
                return id;
            }
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: {
                const auto record = static_cast<RecordType>(type);
                const bool withTypes = record == RecordType::SystemClassWithMembersAndTypes ||
                                       record == RecordType::ClassWithMembersAndTypes;
                const bool system = record == RecordType::SystemClassWithMembers ||
                                    record == RecordType::SystemClassWithMembersAndTypes;
                auto info = std::make_shared<ClassInfo>();
                const int32_t id = I32("class object id");
                info->name = String("class name");
                const size_t countAt = pos;
                const int32_t count = I32("member count");
                // Has to precede the casts to size_t below, where a negative count would turn into
                // a huge positive one.
                if (count < 0) Fail(countAt, "negative member count " + Num(count));
                if (static_cast<size_t>(count) > limits.maxMembers) {
                    Fail(countAt, "member count " + Num(count) + " is over the limit of " +
                                      Num(static_cast<int64_t>(limits.maxMembers)));
                }
                // Each member name takes at least one byte for its length prefix, so a count above
                // the bytes left cannot be genuine. This stops the resize below from allocating
                // for members that the stream cannot contain.
                if (static_cast<size_t>(count) > Left()) {
                    Fail(countAt, "member count " + Num(count) + " but only " +
                                      Num(static_cast<int64_t>(Left())) + " bytes left");
                }
                // Pays for the declarations; ReadMemberValues pays again for the values. A class
                // with 3 members therefore costs 6 units on first use and 3 more for each
                // ClassWithId that reuses it.
                Spend(static_cast<size_t>(count), countAt);
                info->members.resize(static_cast<size_t>(count));
                // Holds views into the names stored in info->members, so that vector must not be
                // resized while the set is in use. Unique names make the lookup in Object::Member
                // unambiguous.
                std::set<std::string_view> seen;
                for (auto& m : info->members) {
                    const size_t nameAt = pos;
                    m.name = String("member name");
                    if (!seen.insert(m.name).second) Fail(nameAt, "member " + m.name + " appears twice");
                }
                // Without type information the members stay Untyped, and ReadMemberValues then
                // expects each value to be a record.
                if (withTypes) ReadMemberTypes(*info);
                info->system = system;
                if (!system) {
                    const size_t libAt = pos;
                    info->libraryId = I32("class library id");
                    NoteLibraryUse(info->libraryId, libAt);
                }
                Object& o = NewObject(id, at, record, Object::Kind::Class);
                // Set before the member values are read, because a nested ClassWithId may already
                // need this metadata. From here on it is reachable only as const, since it may be
                // shared.
                o.classInfo = std::move(info);
                ReadMemberValues(id, depth);
                return id;
            }
            case RecordType::BinaryArray:
                return ReadBinaryArray(at, depth);
            case RecordType::ArraySinglePrimitive: {
                const int32_t id = I32("array object id");
                const int32_t length = ArrayLength();
                const size_t typeAt = pos;
                const uint8_t p = U8("array primitive type");
                // Reports a byte that is no inline primitive type. Char and Decimal pass here but
                // are turned down in ReadPrimitiveElements, as they have no fixed size.
                if (!IsValuePrimitive(p)) Fail(typeAt, "bad primitive type " + Num(p) + " for an array");
                Object& o = NewObject(id, at, RecordType::ArraySinglePrimitive, Object::Kind::Array);
                o.lengths = {length};
                o.slotCount = length;
                o.elementType = BinaryType::Primitive;
                o.elementPrimitive = static_cast<PrimitiveType>(p);
                ReadPrimitiveElements(id, typeAt);
                return id;
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                const auto record = static_cast<RecordType>(type);
                const int32_t id = I32("array object id");
                const int32_t length = ArrayLength();
                Object& o = NewObject(id, at, record, Object::Kind::Array);
                o.lengths = {length};
                o.slotCount = length;
                o.elementType =
                    record == RecordType::ArraySingleObject ? BinaryType::Object : BinaryType::String;
                ReadRecordElements(id, depth);
                return id;
            }
            default:
                Fail(at, std::string("record type ") + Num(type) + " is not an object record");
        }
    }

    int32_t ArrayLength() {
        const size_t at = pos;
        const int32_t length = I32("array length");
        if (length < 0) Fail(at, "negative array length " + Num(length));
        return length;
    }

    // The type bytes of all members come first and their extra data follows in the same order,
    // hence two loops. For an Int32 member followed by a String member the bytes are 00 01 and
    // then 08; String has no extra data.
    void ReadMemberTypes(ClassInfo& info) {
        for (auto& m : info.members) {
            const size_t at = pos;
            const uint8_t t = U8("member type");
            if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray)) {
                Fail(at, "bad member type " + Num(t) + " for member " + m.name);
            }
            m.type = static_cast<BinaryType>(t);
        }
        for (auto& m : info.members) ReadAdditionalInfo(m.type, m.primitive, m.typeName, m.libraryId);
    }

    // Serves class members and BinaryArray elements alike. Outputs that do not apply to the type
    // are left untouched, so callers pass in variables that already hold their defaults.
    void ReadAdditionalInfo(BinaryType type, PrimitiveType& primitive, std::string& typeName,
                            int32_t& libraryId) {
        switch (type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                const size_t at = pos;
                const uint8_t p = U8("primitive type");
                if (!IsValuePrimitive(p)) Fail(at, "bad primitive type " + Num(p));
                primitive = static_cast<PrimitiveType>(p);
                break;
            }
            case BinaryType::SystemClass:
                typeName = String("system class type name");
                break;
            case BinaryType::Class: {
                typeName = String("class type name");
                const size_t at = pos;
                libraryId = I32("class type library id");
                NoteLibraryUse(libraryId, at);
                break;
            }
            default:
                break;
        }
    }

    // Member values of the class object `id` just registered.
    void ReadMemberValues(int32_t id, int depth) {
        // Copy the metadata pointer: reading values may add objects to the map,
        // but std::map never moves existing nodes, so `o` stays valid.
        Object& o = graph.objects.at(id);
        const std::shared_ptr<const ClassInfo> info = o.classInfo;
        // Charged before the reserve below: a ClassWithId record takes just 9 bytes itself but can
        // name a class with thousands of members.
        Spend(info->members.size(), o.offset);
        o.members.reserve(info->members.size());
        for (const auto& m : info->members) {
            Value v;
            // Only these values are written bare, without a leading record type byte. Other types,
            // arrays of primitives included, come as records.
            if (m.type == BinaryType::Primitive) {
                v = ReadPrimitive(m.primitive);
            } else {
                v = ReadValueRecord(depth, false, nullptr);
            }
            o.members.push_back(std::move(v));
        }
    }

    Value ReadPrimitive(PrimitiveType p) {
        Value v;
        v.offset = pos;
        v.kind = Value::Kind::Primitive;
        v.primitive = p;
        if (p == PrimitiveType::Decimal) {
            v.text = String("decimal value");
        } else if (p == PrimitiveType::Char) {
            Need(1, "char value");
            // The lead byte tells how many bytes the character takes, and 0 marks a byte that
            // cannot start one. The full sequence is validated below because the lead byte says
            // nothing about the bytes after it.
            const size_t len = utf8::SequenceLength(data[pos]);
            if (len == 0) Fail(pos, "char value is not valid UTF-8");
            Need(len, "char value");
            std::string s(reinterpret_cast<const char*>(data.data() + pos), len);
            if (!utf8::IsValid(s)) Fail(pos, "char value is not valid UTF-8");
            pos += len;
            v.text = std::move(s);
        } else {
            const size_t size = FixedSize(p);
            if (size == 0) Fail(pos, "bad primitive type " + Num(static_cast<int>(p)));
            Need(size, "primitive value");
            // Collects the raw bits without sign extension: an Int16 written as FE FF is stored as
            // 0xFFFE, not as -2. Signed and floating-point types must be reinterpreted by whoever
            // reads bits.
            for (size_t i = 0; i < size; ++i) v.bits |= static_cast<uint64_t>(data[pos + i]) << (8 * i);
            pos += size;
        }
        return v;
    }

    // A value written as a record: null, a reference, a primitive with its
    // type, or an object record written in place. `nullRun` (arrays only)
    // receives how many slots a null record covers.
    Value ReadValueRecord(int depth, bool inArray, int64_t* nullRun) {
        while (true) {
            const size_t at = pos;
            const uint8_t type = U8("value record type");
            Value v;
            v.offset = at;
            switch (static_cast<RecordType>(type)) {
                case RecordType::BinaryLibrary:
                    ReadLibrary();
                    // A library definition may stand in front of a value but is not one itself, so
                    // reading goes on until a real value is found.
                    continue;
                case RecordType::ObjectNull:
                    if (nullRun) *nullRun = 1;
                    return v;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    if (!inArray) Fail(at, "a run of nulls can only stand in an array");
                    const int64_t n = type == static_cast<uint8_t>(RecordType::ObjectNullMultiple256)
                                          ? U8("null count")
                                          : I32("null count");
                    // A run must cover at least one slot. The test also catches negative counts,
                    // which the 32-bit form can express.
                    if (n <= 0) Fail(at, "null run of " + Num(n) + " slots");
                    *nullRun = n;
                    return v;
                }
                case RecordType::MemberReference: {
                    v.kind = Value::Kind::Reference;
                    v.ref = I32("reference id");
                    if (v.ref == 0) Fail(at, "reference to object id 0");
                    // The target may not have been read yet, so the id is kept with its position
                    // for CheckReferences.
                    references.emplace_back(v.ref, at);
                    return v;
                }
                case RecordType::MemberPrimitiveTyped: {
                    const size_t pat = pos;
                    const uint8_t p = U8("primitive type");
                    if (!IsValuePrimitive(p)) Fail(pat, "bad primitive type " + Num(p));
                    v = ReadPrimitive(static_cast<PrimitiveType>(p));
                    // ReadPrimitive set the offset to the bare value; this moves it back to the
                    // record's type byte, as for other record values.
                    v.offset = at;
                    return v;
                }
                default:
                    if (!IsObjectRecord(type)) {
                        Fail(at, std::string("record type ") + Num(type) + " (" + RecordName(type) +
                                     ") cannot stand as a value");
                    }
                    v.kind = Value::Kind::Reference;
                    // The nested object goes into the graph under its own id and the value keeps
                    // just that id, exactly as if a MemberReference had stood here.
                    v.ref = ReadObjectRecord(type, at, depth + 1);
                    return v;
            }
        }
    }

    int32_t ReadBinaryArray(size_t at, int depth) {
        const int32_t id = I32("array object id");
        const size_t shapeAt = pos;
        const uint8_t shape = U8("array shape");
        if (shape > 5) Fail(shapeAt, "bad array shape " + Num(shape));
        const size_t rankAt = pos;
        const int32_t rank = I32("array rank");
        if (rank < 1 || rank > limits.maxRank) Fail(rankAt, "bad array rank " + Num(rank));
        // Each dimension takes 4 bytes; check before sizing the vector.
        Need(static_cast<size_t>(rank) * 4, "array lengths");
        std::vector<int32_t> lengths;
        lengths.reserve(static_cast<size_t>(rank));
        int64_t slots = 1;
        for (int32_t i = 0; i < rank; ++i) {
            const int32_t n = ArrayLength();
            lengths.push_back(n);
            // Both factors are below 2^31, so the product fits in 64 bits and can be checked
            // afterwards. Two dimensions of 65536 give 2^32 and are refused. A dimension of 0
            // makes the array empty.
            slots *= n;
            if (slots > std::numeric_limits<int32_t>::max()) Fail(rankAt, "array has too many slots");
        }
        // The bounds are read to keep pos in step with the stream, but they are not kept in the
        // Object.
        if (shape >= 3) {
            for (int32_t i = 0; i < rank; ++i)
                I32("array lower bound");  // offsets do not change the slot count
        }
        const size_t typeAt = pos;
        const uint8_t t = U8("array element type");
        if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray))
            Fail(typeAt, "bad array element type " + Num(t));
        PrimitiveType primitive = PrimitiveType::None;
        std::string typeName;
        int32_t libraryId = 0;
        // The library id of a Class element type is noted for the later check and then dropped;
        // the array itself keeps only the type name.
        ReadAdditionalInfo(static_cast<BinaryType>(t), primitive, typeName, libraryId);

        Object& o = NewObject(id, at, RecordType::BinaryArray, Object::Kind::Array);
        o.arrayShape = shape;
        o.lengths = std::move(lengths);
        o.slotCount = slots;
        o.elementType = static_cast<BinaryType>(t);
        o.elementPrimitive = primitive;
        o.elementTypeName = std::move(typeName);
        if (o.elementType == BinaryType::Primitive) {
            ReadPrimitiveElements(id, typeAt);
        } else {
            ReadRecordElements(id, depth);
        }
        return id;
    }

    void ReadPrimitiveElements(int32_t id, size_t typeAt) {
        Object& o = graph.objects.at(id);
        const size_t size = FixedSize(o.elementPrimitive);
        if (size == 0) Fail(typeAt, "arrays of variable-size primitives are not supported");
        // slotCount is at most 2^31 - 1 and size at most 8, so the 64-bit product cannot overflow.
        const uint64_t total = static_cast<uint64_t>(o.slotCount) * size;
        if (total > Left()) {
            Fail(pos, "array of " + Num(o.slotCount) + " elements needs " + Num(static_cast<int64_t>(total)) +
                          " bytes, only " + Num(static_cast<int64_t>(Left())) + " left");
        }
        // Copies the elements as raw little-endian bytes, without decoding them. No value budget
        // is spent, since the copy is never larger than the input it comes from.
        o.primitiveData.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                               data.begin() + static_cast<std::ptrdiff_t>(pos + total));
        pos += total;
    }

    // Fills the slots in stream order, where one null record may cover several. For 5 slots
    // holding a null run of 3, a string and a single null, filled goes 3, 4, 5 and one element is
    // stored, with index 3. Multidimensional arrays use the same flat index.
    void ReadRecordElements(int32_t id, int depth) {
        const int64_t slots = graph.objects.at(id).slotCount;
        int64_t filled = 0;
        while (filled < slots) {
            const size_t at = pos;
            int64_t nullRun = 0;
            Value v = ReadValueRecord(depth, true, &nullRun);
            if (v.kind == Value::Kind::Null) {
                // A run may end exactly at the last slot but not go past it, so filled cannot
                // exceed slots.
                if (nullRun > slots - filled) {
                    Fail(at, "null run of " + Num(nullRun) + " slots overruns the array's " +
                                 Num(slots - filled) + " remaining slots");
                }
                filled += nullRun;
            } else {
                // Re-find the array: nested records may have been added, but
                // std::map keeps the node where it was.
                Spend(1, at);
                graph.objects.at(id).elements.push_back(ArrayElement{filled, std::move(v)});
                ++filled;
            }
        }
    }

    // Works on lists in stream order, references first, so the first unresolved reference is the
    // one reported, and library ids are looked at only when the references are fine.
    void CheckReferences() {
        for (const auto& [ref, at] : references) {
            if (graph.Find(ref) == nullptr)
                Fail(at, "reference to object " + Num(ref) + ", which is not in the stream");
        }
        for (const auto& [lib, at] : libraryUses) {
            if (graph.libraries.find(lib) == graph.libraries.end()) {
                Fail(at, "library id " + Num(lib) + " is not defined");
            }
        }
    }

    std::span<const uint8_t> data;
    const Limits& limits;
    size_t pos = 0;
    size_t spent = 0;
    Graph graph;
    std::vector<std::pair<int32_t, size_t>> references;   // id, where
    std::vector<std::pair<int32_t, size_t>> libraryUses;  // id, where
};

}  // namespace

const Value* Object::Member(std::string_view name) const {
    if (!classInfo) return nullptr;
    // The second bound covers an object whose values are still being read and are fewer than its
    // declared members.
    for (size_t i = 0; i < classInfo->members.size() && i < members.size(); ++i) {
        if (classInfo->members[i].name == name) return &members[i];
    }
    return nullptr;
}

// The pointer refers into the map, so it is valid only as long as this graph keeps the object.
const Object* Graph::Find(int32_t id) const {
    const auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

ParseResult Parse(std::span<const uint8_t> bytes, const Limits& limits) {
    ParseResult result;
    try {
        result.graph = Parser(bytes, limits).Run();
    } catch (const Fault& f) {
        // Discards anything partial, so a failed result carries an empty graph along with its
        // error.
        result.graph = Graph{};
        result.error = "byte " + std::to_string(f.offset) + ": " + f.what;
    } catch (const std::bad_alloc&) {
        result.graph = Graph{};
        result.error = "out of memory while reading the stream";
    }
    return result;
}

}  // namespace eng::nrbf
