/*
 * Gives the workshop crafts one set of helpers that look up the registered bag, meter and hub at
 * each call and do without them when absent. AiCaoManager, for one, counts with BagCount, spends
 * with UseItems and finishes with PieceMade. Nothing is kept between calls.
 */
#include "game/workshop/CraftSteps.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/inventory/InventorySystem.h"
#include "game/system/AudioManager.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/PanelAnim.h"
#include "game/workshop/WorkshopGameManager.h"

namespace game::craft {

void SlideIn(const eng::Ref<eng::SceneObject>& panel) {
    eng::SceneObject* p = panel.Get();
    if (!p) return;
    p->SetActive(true);
    if (auto* slide = p->Get<PanelAnim>()) slide->PlayInAnim();
}

void ShowWorkTip(const eng::Ref<eng::SceneObject>& tipPanel, const eng::Ref<eng::Text>& label,
                 const std::string& text) {
    SlideIn(tipPanel);
    if (eng::Text* t = label.Get()) t->SetText(text);
}

int BagCount(const eng::Behaviour& caller, int id) {
    if (InventorySystem* bag = InventorySystem::instance.Get()) return bag->ItemCount(id);
    caller.Log().Warning(caller.typeName() + ": no bag in this scene");
    // Zero makes any positive requirement fail, so a craft that checks its materials shows its tip
    // instead of being made.
    return 0;
}

void UseItems(const eng::Behaviour& caller, int id, int count) {
    InventorySystem* bag = InventorySystem::instance.Get();
    if (!bag) {
        caller.Log().Warning(caller.typeName() + ": no bag in this scene");
        return;
    }
    // The count is not checked against the bag here; AiCaoManager does that beforehand with
    // BagCount. A count of 10 means ten UseItem calls, and zero or less does nothing.
    for (int i = 0; i < count; ++i) bag->UseItem(id);
}

void AddChouBei(const eng::Behaviour& caller, float amount) {
    if (ChouBeiSyatem* meter = ChouBeiSyatem::instance.Get())
        meter->AddChouBei(amount);
    else
        caller.Log().Warning(caller.typeName() + ": no preparation meter in this scene");
}

void ReduceChouBei(const eng::Behaviour& caller, float amount) {
    if (ChouBeiSyatem* meter = ChouBeiSyatem::instance.Get())
        meter->ReduceChouBei(amount);
    else
        caller.Log().Warning(caller.typeName() + ": no preparation meter in this scene");
}

void PlaySfx(const eng::Behaviour& caller, const std::string& name) {
    AudioManager::PlaySFXOn(caller.world(), name);
}

void PieceMade(const eng::Behaviour& caller, GameStage craftStage) {
    WorkshopGameManager* hub = WorkshopGameManager::instance.Get();
    if (!hub) {
        caller.Log().Warning(caller.typeName() + ": no workshop hub to announce the next visit");
        return;
    }
    // CraftFinished picks the visit from the hub's own stage, not from the piece, so without this
    // test a hammer made at luBan would announce that stage's visit.
    if (hub->gameStage == craftStage) hub->CraftFinished();
}

}  // namespace game::craft
