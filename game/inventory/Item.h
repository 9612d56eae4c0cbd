// The definition of one kind of item, set in scene data as an entry of
// InventorySystem::allItems (position n defines id n). Owned by the scene that
// holds the inventory; InventorySystem reads it when it makes an item slot or
// shows a description.
//
// Scene data: {"id": 8, "name": "宣纸", "icon_UI": "templates/items/xuanzhi.json",
//              "description": "..."}. The icon template must carry a Button on
// its root, a Text in it or below it (the count label), and be named exactly
// like the item, because the slot is found again by name + "(Clone)"; all three
// are checked when the scene loads.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Values.h"

namespace eng {
class LoadContext;
}

namespace game {

struct Item {
    int id = 0;
    std::string name;
    eng::Template icon_UI;
    std::string description;
};

// Reads one definition from scene data; an error text, empty on success.
std::string ReadValue(const nlohmann::json& j, Item& out, const eng::LoadContext& ctx);

}  // namespace game
