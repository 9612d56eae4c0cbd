#include "game/title/TitleScreen.h"

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "game/inventory/InventorySystem.h"
#include "game/system/DeleteDataDubug.h"
#include "game/system/GameStage.h"
#include "game/system/MenuCtrl.h"
#include "game/system/PanelAnim.h"
#include "game/title/TitleRequest.h"
#include "game/workshop/WorkshopGameManager.h"

namespace game {

eng::Slot<TitleScreen> TitleScreen::instance;

void TitleScreen::DescribeFields(eng::Fields<TitleScreen>& f) {
    f.Required("hub", &TitleScreen::hub);
    f.Required("panel", &TitleScreen::panel);
    f.Required("continueBtn", &TitleScreen::continueBtn);
    f.Required("confirmPanel", &TitleScreen::confirmPanel);
    f.Required("reset", &TitleScreen::reset);
    f.Op("Continue", &TitleScreen::Continue);
    f.Op("NewGame", &TitleScreen::NewGame);
    f.Op("ConfirmNewGame", &TitleScreen::ConfirmNewGame);
}

static void SlideIn(eng::SceneObject& panel) {
    panel.SetActive(true);  // creates its PanelAnim the first time
    if (PanelAnim* slide = panel.Get<PanelAnim>()) slide->PlayInAnim();
}

void TitleScreen::OnCreate() {
    if (!instance.Get()) instance.Set(this);
    TitleRequest* request = world().Get<TitleRequest>();
    const bool show = request && request->showAtLaunch;
    if (request) request->showAtLaunch = false;
    if (!show) {
        object().SetActive(false);
        return;
    }
    holding_ = true;
    // Before the hub's first frame: its start-up (the stage, the prologue, a
    // waiting visit, the girl's thanks) waits for the choice.
    if (WorkshopGameManager* h = hub.Get()) {
        h->SetPlayerMovement(false);
        h->SetEnabled(false);
    }
    if (eng::SceneObject* p = panel.Get()) SlideIn(*p);
    Log().Info("title screen: waiting for 继续, 新游戏 or 设置");
}

bool TitleScreen::HasProgress() const {
    if (Prefs().HasKey(kGameStageKey)) return true;
    const InventorySystem* bag = InventorySystem::instance.Get();
    return bag && !bag->itemsSaved.empty();
}

void TitleScreen::OnStart() {
    if (!holding_) return;
    if (eng::SceneObject* btn = continueBtn.Get()) btn->SetActive(HasProgress());
}

void TitleScreen::OnTick() {
    eng::SceneObject* p = panel.Get();
    if (!holding_ || !p || p->activeSelf()) return;
    const eng::SceneObject* confirm = confirmPanel.Get();
    if (confirm && confirm->activeSelf()) return;
    const MenuCtrl* menu = MenuCtrl::menuCtrl.Get();
    if (menu && menu->AnyPanelShown()) return;
    SlideIn(*p);
}

void TitleScreen::Release() {
    holding_ = false;
    if (eng::SceneObject* p = panel.Get())
        if (PanelAnim* slide = p->Get<PanelAnim>()) slide->PlayOutAnim();
    if (WorkshopGameManager* h = hub.Get()) {
        // Free first: at the prologue the hub's start-up holds the player again.
        h->SetPlayerMovement(true);
        h->SetEnabled(true);
    }
}

void TitleScreen::Continue() {
    if (!holding_) return;
    Log().Info("title screen: 继续");
    Release();
}

void TitleScreen::NewGame() {
    if (!holding_) return;
    if (HasProgress()) {
        if (eng::SceneObject* confirm = confirmPanel.Get()) SlideIn(*confirm);
        return;
    }
    // Nothing to clear: the hub's start-up begins a new game from the empty store.
    Log().Info("title screen: 新游戏 (no progress to clear)");
    Release();
}

void TitleScreen::ConfirmNewGame() {
    if (!holding_) return;
    holding_ = false;
    if (DeleteDataDubug* r = reset.Get()) r->DeleteData();
    Log().Info("title screen: 新游戏 after the reset; opening " + world().sceneName() + " anew");
    // Everything of this scene that still holds the old game in memory (the
    // bag's slots, the preparation value, the volumes) goes with it.
    world().LoadScene(world().sceneName());
}

}  // namespace game
