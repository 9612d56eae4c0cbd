// libFuzzer target for the inventory save file reader. Whatever decodes must
// survive our own rewrite unchanged; anything else is a bug, so it aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/nrbf/Nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto first = eng::nrbf::DecodeInventory(std::span<const uint8_t>(data, size));
    if (!first.ok()) {
        if (!first.items.empty()) {
            std::fprintf(stderr, "error with items left over: %s\n", first.error.c_str());
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> rewritten = eng::nrbf::EncodeInventory(first.items);
    const auto second = eng::nrbf::DecodeInventory(rewritten);
    if (!second.ok()) {
        std::fprintf(stderr, "our own file does not read back: %s\n", second.error.c_str());
        std::abort();
    }
    if (second.items != first.items) {
        std::fprintf(stderr, "rewrite changed the items\n");
        std::abort();
    }
    // Our layout is canonical: writing what we read from our file gives the same bytes.
    if (eng::nrbf::EncodeInventory(second.items) != rewritten) {
        std::fprintf(stderr, "rewrite is not stable\n");
        std::abort();
    }
    return 0;
}
