// The generic MS-NRBF writer: one call per record.
#include "engine/nrbf/Nrbf.h"

namespace eng::nrbf {

namespace {
uint8_t Rt(RecordType t) {
    return static_cast<uint8_t>(t);
}
}  // namespace

// Emits the low byte first. The shifts run on an unsigned copy, so negative values keep their
// two's complement bits: 300 goes out as 2C 01 00 00 and -1 as four FF bytes.
void Writer::Int32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
}

// The prefix counts bytes, not characters, seven bits per byte with the lowest group first; a set
// high bit says another byte follows. A length of 300 becomes AC 02, and an empty string is a
// single zero byte.
void Writer::LengthPrefixed(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        Byte(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    Byte(static_cast<uint8_t>(n));
    out.insert(out.end(), s.begin(), s.end());
}

void Writer::Header(int32_t rootId, int32_t headerId) {
    Byte(Rt(RecordType::SerializedStreamHeader));
    Int32(rootId);
    Int32(headerId);
    Int32(1);  // major version
    Int32(0);  // minor version
}

void Writer::Library(int32_t libraryId, std::string_view name) {
    Byte(Rt(RecordType::BinaryLibrary));
    Int32(libraryId);
    LengthPrefixed(name);
}

// Describes the class only; the member values must follow as separate writes, in the same order as
// info.members.
void Writer::ClassWithMembersAndTypes(int32_t objectId, const ClassInfo& info) {
    Byte(Rt(info.system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes));
    Int32(objectId);
    LengthPrefixed(info.name);
    Int32(static_cast<int32_t>(info.members.size()));
    // The format wants three parallel lists, all names, then all type bytes, then the extra type
    // details, so these loops can't be merged into one.
    for (const auto& m : info.members) LengthPrefixed(m.name);
    for (const auto& m : info.members) Byte(static_cast<uint8_t>(m.type));
    for (const auto& m : info.members) {
        switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Byte(static_cast<uint8_t>(m.primitive));
                break;
            case BinaryType::SystemClass:
                LengthPrefixed(m.typeName);
                break;
            case BinaryType::Class:
                LengthPrefixed(m.typeName);
                Int32(m.libraryId);
                break;
            // The remaining types are fully described by their type byte, so they add nothing to
            // the third list.
            default:
                break;
        }
    }
    // A system class has no library id; writing one would shift everything after it by four bytes.
    if (!info.system) Int32(info.libraryId);
}

// Reuses the layout of an earlier class record, whose object id is metadataId, so names and types
// aren't repeated.
void Writer::ClassWithId(int32_t objectId, int32_t metadataId) {
    Byte(Rt(RecordType::ClassWithId));
    Int32(objectId);
    Int32(metadataId);
}

// Writes the array's header; the caller then supplies records that cover length elements.
void Writer::ClassArray(int32_t objectId, int32_t length, std::string_view elementClass, int32_t libraryId) {
    Byte(Rt(RecordType::BinaryArray));
    Int32(objectId);
    Byte(0);   // Single
    Int32(1);  // rank
    Int32(length);
    Byte(static_cast<uint8_t>(BinaryType::Class));
    LengthPrefixed(elementClass);
    Int32(libraryId);
}

void Writer::ObjectString(int32_t objectId, std::string_view utf8) {
    Byte(Rt(RecordType::BinaryObjectString));
    Int32(objectId);
    LengthPrefixed(utf8);
}

void Writer::MemberReference(int32_t idRef) {
    Byte(Rt(RecordType::MemberReference));
    Int32(idRef);
}

void Writer::Null() {
    Byte(Rt(RecordType::ObjectNull));
}

// Picks the shortest record: one null takes 1 byte, 255 take 2, and 256 take 5 because that count
// no longer fits in a byte. Zero or less writes nothing.
void Writer::NullRun(int32_t count) {
    if (count <= 0) return;
    if (count == 1) {
        Null();
    } else if (count < 256) {
        Byte(Rt(RecordType::ObjectNullMultiple256));
        Byte(static_cast<uint8_t>(count));
    } else {
        Byte(Rt(RecordType::ObjectNullMultiple));
        Int32(count);
    }
}

void Writer::MessageEnd() {
    Byte(Rt(RecordType::MessageEnd));
}

}  // namespace eng::nrbf
