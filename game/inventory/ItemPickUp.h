// A collectable lying in a field scene: a picture with a trigger area. The
// first time the player's body enters it, the item goes into the bag at once,
// the picture and the trigger switch off, the player gets "catch" (with the
// "catch" effect), and the object is removed once the player's "catch" state
// is over, or in the same frame when the player has no animation controller.
// The pickup keeps no record: the next visit to the scene finds it again.
//
// Scene data gives the item id; the item's definition is read from the
// scene's InventorySystem before the first frame.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "game/inventory/Item.h"

namespace game {

class ItemPickUp : public eng::Behaviour {
  public:
    // Fields: itemID (0).
    static void DescribeFields(eng::Fields<ItemPickUp>& f);

    // Looks the item's definition up in the scene's inventory.
    void OnStart() override;
    // The first contact by a body tagged "Player" starts the pick-up.
    void OnTriggerEnter(eng::SceneObject& other) override;

    int itemID() const { return itemID_; }
    void SetItemID(int id) { itemID_ = id; }
    const Item& item() const { return item_; }
    bool pickedUp() const { return pickedUp_; }

  private:
    eng::Routine PickUp(eng::Ref<eng::SceneObject> player);
    static void HidePictures(eng::SceneObject& o);

    int itemID_ = 0;
    Item item_;
    bool pickedUp_ = false;
};

}  // namespace game
