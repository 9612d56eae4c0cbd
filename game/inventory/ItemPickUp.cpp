#include "game/inventory/ItemPickUp.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/physics/PhysicsBehaviours.h"
#include "engine/scene/World.h"
#include "engine/ui/SpriteRenderer.h"
#include "game/inventory/InventorySystem.h"
#include "game/system/AudioManager.h"

namespace game {

void ItemPickUp::DescribeFields(eng::Fields<ItemPickUp>& f) {
    f.Required("itemID", &ItemPickUp::itemID_);
    f.PlaysEffect("catch");
}

void ItemPickUp::OnStart() {
    InventorySystem* inventory = InventorySystem::instance.Get();
    if (inventory && itemID_ >= 0 && size_t(itemID_) < inventory->allItems.size()) {
        item_ = inventory->allItems[size_t(itemID_)];
        return;
    }
    Log().Warning("ItemPickUp: " + object().Path() + ": item " + std::to_string(itemID_) +
                  (inventory ? " is not defined in the scene's inventory" : ": this scene has no inventory"));
}

void ItemPickUp::OnTriggerEnter(eng::SceneObject& other) {
    // Several colliders of the player may enter in one step: only the first counts.
    if (pickedUp_ || other.tag != "Player") return;
    pickedUp_ = true;
    StartRoutine(PickUp(eng::Ref<eng::SceneObject>(&other)));
}

void ItemPickUp::HidePictures(eng::SceneObject& o) {
    for (eng::SpriteRenderer* picture : o.GetAll<eng::SpriteRenderer>()) picture->SetEnabled(false);
    for (const auto& child : o.children()) HidePictures(*child);
}

eng::Routine ItemPickUp::PickUp(eng::Ref<eng::SceneObject> player) {
    eng::Ref<eng::Animator> animator;
    if (eng::SceneObject* p = player.Get()) animator.Set(p->Get<eng::Animator>());

    if (InventorySystem* inventory = InventorySystem::instance.Get())
        inventory->AddItem(itemID_);
    else
        Log().Error("ItemPickUp: " + object().Path() + ": no inventory in this scene to add item " +
                    std::to_string(itemID_) + " to");
    Log().Info("add item " + std::to_string(itemID_));

    // Its pictures go, a glow or shadow drawn by a child included, so nothing is
    // left hanging in the air while the player's catch plays.
    HidePictures(object());
    for (eng::Collider2D* area : object().GetAll<eng::Collider2D>()) area->SetEnabled(false);

    if (eng::Animator* a = animator.Get()) {
        a->SetBool("catch", true);
        AudioManager::PlaySFXOn(world(), "catch");
        Log().Info("--- 动画拾取调试 START ---");
        co_await eng::NextFrame{};
        // Read once per frame here rather than with While, which always waits a
        // frame first: a player not yet in "catch" by now lets the pickup go now.
        while (animator.Get() && animator->CurrentStateName() == "catch") co_await eng::NextFrame{};
        Log().Info("--- 动画拾取调试 END ---");
    }
    world().Destroy(&object());
}

}  // namespace game
