/*
 * Hands out index-and-generation handles for objects and recycles freed slots, raising a slot's
 * generation on both register and unregister so that a handle kept from an earlier occupant no
 * longer matches.
 */
#include "engine/core/Handle.h"

namespace eng {

std::vector<HandleTable::Entry>& HandleTable::Entries() {
    static std::vector<Entry> entries(1);  // index 0 stays unused
    return entries;
}

std::vector<uint32_t>& HandleTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

Handle HandleTable::Register(Object* obj) {
    auto& entries = Entries();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = uint32_t(entries.size());
        entries.push_back({});
    }
    Entry& e = entries[index];
    e.obj = obj;
    // A fresh slot 5 goes from 0 to 1 here, to 2 on release and 3 on reuse, so {5, 1} stays dead.
    // Zero is skipped on wrap because it marks the empty handle.
    if (++e.generation == 0) e.generation = 1;
    return {index, e.generation};
}

void HandleTable::Unregister(Handle h) {
    auto& entries = Entries();
    if (h.index == 0 || h.index >= entries.size()) return;
    Entry& e = entries[h.index];
    // Also keeps a repeated Unregister from putting the index on the free list twice.
    if (e.generation != h.generation) return;
    e.obj = nullptr;
    // Bump now so that any handle to the old object stops resolving at once.
    if (++e.generation == 0) e.generation = 1;
    FreeList().push_back(h.index);
}

Object* HandleTable::Resolve(Handle h) {
    auto& entries = Entries();
    if (h.generation == 0 || h.index >= entries.size()) return nullptr;
    const Entry& e = entries[h.index];
    return e.generation == h.generation ? e.obj : nullptr;
}

size_t HandleTable::LiveCount() {
    return Entries().size() - 1 - FreeList().size();
}

}  // namespace eng
