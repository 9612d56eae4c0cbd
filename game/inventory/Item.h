// The definition of one kind of item, an entry of InventorySystem::allItems
// (position n defines id n). Owned by the scene that holds the inventory;
// InventorySystem reads it when it makes an item slot, names a saved entry or
// shows a description.
//
// The game's items live once, in the catalogue assets/data/items.json, which a
// scene names: "allItems": "data/items.json". There each entry is {"id": 8,
// "name": "宣纸", "description": "...", "set": {"Icon/Image.picture": "..."}}
// and its slot (icon_UI) is the catalogue's one slot template, named like the
// item, with the entry's "set" laid over it. A scene may instead list entries
// with an own slot template each: {"id", "name", "icon_UI": "templates/X.json",
// "description"}. Either way the slot must carry a Button on its root, a Text
// in it or below it (the count label), and be named exactly like the item,
// because it is found again by name + "(Clone)"; all of it is checked when the
// scene loads.
#pragma once

#include <string>
#include <vector>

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
// Reads the definitions: the name of the catalogue file ("data/items.json") or a
// list of definitions as above.
std::string ReadValue(const nlohmann::json& j, std::vector<Item>& out, const eng::LoadContext& ctx);

}  // namespace game
