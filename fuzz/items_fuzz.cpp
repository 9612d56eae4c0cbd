// libFuzzer target for the item catalogue reader (the format of
// assets/data/items.json): the input is the catalogue, and after each
// "\n%%\n" line another file it may name as its slot template ("fz/i0.json",
// ...). A catalogue that reads must give entry n the id n, a name and a slot
// template; one that does not must say why.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneBuilder.h"
#include "fuzz/FuzzSupport.h"
#include "game/inventory/Item.h"

namespace {
constexpr size_t kMaxParts = 3;

struct Rig {
    std::unique_ptr<eng::World> world = fuzz::MakeQuietWorld(
        fuzz::ScratchDir() / "items-data", {fuzz::ScratchDir() / "items-assets", JX_ASSET_DIR});
    eng::SceneObject* holder = world->CreateObject("Inventory");
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never destroyed: the handle table the world registers in is a static that
    // may go first at exit.
    static Rig& rig = *new Rig;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::SplitParts(input, kMaxParts);
    const fuzz::fs::path assets = fuzz::ScratchDir() / "items-assets";
    fuzz::WriteFile(assets / "data" / "fzitems.json", parts[0]);
    fuzz::WriteExtraParts(assets, parts, kMaxParts);

    eng::SceneBuilder builder(*rig.world, "scenes/FuzzScene.json");
    eng::LoadContext ctx{*rig.world, builder, "scenes/FuzzScene.json", rig.holder,
                         "InventorySystem.allItems"};
    std::vector<game::Item> items;
    const std::string error = game::ReadValue(nlohmann::json("data/fzitems.json"), items, ctx);
    fuzz::CheckMessages(builder.errors());
    if (error.empty()) {
        if (!builder.errors().empty()) fuzz::Fail("a catalogue read with faults: " + builder.errors()[0]);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].id != int(i)) fuzz::Fail("entry " + std::to_string(i) + " has another id");
            if (items[i].name.empty() || items[i].icon_UI.empty()) fuzz::Fail("an item without name or slot");
        }
    }
    rig.world->log.Clear();
    return 0;
}
