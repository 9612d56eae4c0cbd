/*
 * Ends the player's run when the trigger is entered by an object tagged "Player". The panel, sound
 * and meter cost come first, then the player and the mist are halted. Each reference is checked on
 * its own, so one that is missing does not stop the remaining steps.
 */
#include "game/wetland/MistInPoision.h"

#include "engine/physics/PhysicsBehaviours.h"
#include "engine/scene/World.h"
#include "game/field/PlayerMove.h"
#include "game/system/AudioManager.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/PanelAnim.h"
#include "game/wetland/MistMove.h"

namespace game {

void MistInPoision::DescribeFields(eng::Fields<MistInPoision>& f) {
    f.Required("poisioningPanel", &MistInPoision::poisioningPanel);
    f.Required("mistMove", &MistInPoision::mistMove);
    f.PlaysEffect("failed");  // when the mist reaches the player
}

void MistInPoision::OnCreate() {
    if (eng::SceneObject* panel = poisioningPanel.Get()) panelAnim_.Set(panel->Get<PanelAnim>());
    if (!panelAnim_.Get())
        Log().Warning("MistInPoision: " + object().Path() +
                      ": the poisoning panel has no PanelAnim; it will only be shown");
}

PanelAnim* MistInPoision::panelAnim() const {
    return panelAnim_.Get();
}

void MistInPoision::OnTriggerEnter(eng::SceneObject& other) {
    if (other.tag != "Player") return;
    // Taken as a handle before the steps below, so the later lookup can tell whether the player
    // still exists.
    eng::Ref<eng::SceneObject> player(&other);

    // PlayInAnim also activates its object, but this call still shows a panel that has no
    // PanelAnim.
    if (eng::SceneObject* panel = poisioningPanel.Get()) panel->SetActive(true);
    if (PanelAnim* slide = panelAnim_.Get()) slide->PlayInAnim();
    AudioManager::PlaySFXOn(world(), "failed");
    if (ChouBeiSyatem* meter = ChouBeiSyatem::instance.Get())
        meter->ReduceChouBei(kPoisonCost);
    else
        Log().Error("MistInPoision: " + object().Path() + ": no preparation meter in this scene to take " +
                    "the poisoning's points from");

    // The player's own object carries the controller and the body; a stale
    // reference (the player went in a handler above) is skipped.
    if (eng::SceneObject* p = player.Get()) {
        // Switching off the controller does not by itself cancel motion the body already has, so
        // both axes and the rotation are frozen as well.
        if (PlayerMove* move = p->Get<PlayerMove>()) move->SetEnabled(false);
        if (eng::Rigidbody2D* body = p->Get<eng::Rigidbody2D>()) {
            body->freezeX = true;
            body->freezeY = true;
            body->freezeRotation = true;
            // Called after all three flags are set, so they are applied together.
            body->ApplySettings();
        }
    }
    if (MistMove* drift = mistMove.Get()) drift->SetEnabled(false);
}

}  // namespace game
