/*
 * Makes the mugwort hammer in a single button press, guarded by a stored key so that a finished
 * hammer is not made again. The key is loaded into aiCaoFinish at start; a press then checks the
 * bag, records the piece, starts the picture's fade and removes materials, ending with the call
 * that lets the hub announce a visit. CabinetDisplay polls aiCaoFinish to put the hammer on show.
 */
#include "game/workshop/AiCaoManager.h"

#include "engine/core/Math.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/inventory/ItemID.h"
#include "game/workshop/CraftSteps.h"

namespace game {

eng::Slot<AiCaoManager> AiCaoManager::instance;

void AiCaoManager::DescribeFields(eng::Fields<AiCaoManager>& f) {
    f.Required("aiCaoWorkCGPanel", &AiCaoManager::aiCaoWorkCGPanel);
    f.Required("workTipPanel", &AiCaoManager::workTipPanel);
    f.Required("workTipTextUI", &AiCaoManager::workTipTextUI);
    f.Field("workTipText", &AiCaoManager::workTipText);
    f.Op("AiCaoMake", &AiCaoManager::AiCaoMake);
}

void AiCaoManager::OnCreate() {
    // registered_ stays false on a duplicate, so its OnStart and AiCaoMake return early.
    if (AiCaoManager* other = instance.Get(); other && other != this) {
        world().Destroy(&object());
        return;
    }
    instance.Set(this);
    registered_ = true;
}

void AiCaoManager::OnStart() {
    if (!registered_) return;
    aiCaoFinish = Prefs().GetInt(kAiCaoGetKey, 0) == 1;
}

bool AiCaoManager::CheckMaterial() const {
    return craft::BagCount(*this, int(ItemID::aicao)) >= kMugwortNeeded &&
           craft::BagCount(*this, int(ItemID::hongmu)) >= kRedwoodNeeded &&
           craft::BagCount(*this, int(ItemID::mianhua)) >= kCottonNeeded &&
           craft::BagCount(*this, int(ItemID::fangbu)) >= kClothNeeded;
}

void AiCaoManager::AiCaoMake() {
    if (!registered_ || aiCaoFinish) return;
    if (!CheckMaterial()) {
        craft::ShowWorkTip(workTipPanel, workTipTextUI, workTipText);
        return;
    }
    // Key and flag are set before the bag is touched; a further press returns at the guard above
    // and cannot spend materials twice.
    Prefs().SetInt(kAiCaoGetKey, 1);
    aiCaoFinish = true;
    PanelFadeIn(aiCaoWorkCGPanel.Get());
    craft::UseItems(*this, int(ItemID::aicao), kMugwortNeeded);
    craft::UseItems(*this, int(ItemID::hongmu), kRedwoodNeeded);
    craft::PieceMade(*this, GameStage::aiCao);
}

void AiCaoManager::PanelFadeIn(eng::SceneObject* panel) {
    if (!panel) {
        Log().Warning("AiCaoManager: no picture panel to fade in");
        return;
    }
    panel->SetActive(true);
    eng::CanvasGroup* group = panel->Get<eng::CanvasGroup>();
    if (!group) {
        Log().Warning("AiCaoManager: " + panel->Path() + " has no CanvasGroup; it is shown without a fade");
        return;
    }
    group->alpha = 0;
    StartRoutine(FadeIn(group));
}

// Runs on the manager, so the fade goes on whatever the panel's own behaviours do.
eng::Routine AiCaoManager::FadeIn(eng::Ref<eng::CanvasGroup> group) {
    float elapsed = 0;
    while (elapsed < kFadeSeconds) {
        elapsed += Time().deltaTime();
        // The group is looked up each frame because it may vanish during the wait. Clamping ends
        // the fade at exactly 1: with 0.4 s frames alpha goes 0.4, 0.8, then 1.2 held to 1.
        if (eng::CanvasGroup* g = group.Get()) g->alpha = eng::Clamp01(elapsed / kFadeSeconds);
        co_await eng::NextFrame{};
    }
}

}  // namespace game
