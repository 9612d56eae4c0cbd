// The title screen a player's launch opens on: a sliding panel over the
// workshop (so the workshop stays the first scene) with the game's title and
// 继续 (only when there is progress), 新游戏 and 设置. While it shows, the
// workshop's hub is held back, switched off before its start-up, so nothing of
// the story (the prologue, a waiting visit, the girl's thanks) begins behind
// it, and the player stands still. 继续 lets the hub start as it would have;
// 新游戏 with progress asks first on its confirmation panel, and its 确定 runs
// the debug reset (DeleteDataDubug: every key deleted, the bag emptied) and
// opens the workshop anew, so the prologue starts from an emptied data folder;
// 新游戏 with no progress needs no reset and starts like 继续. 设置 is the
// menu's settings panel, bound in the scene. The panel and its confirmation
// are menu panels of the scene's MenuCtrl (one at a time over its backdrop);
// whenever neither they nor any other menu panel shows while the title still
// waits for a choice, the title slides back in. It lives on the holder of the
// two panels (templates/workshop/Title.json), which stays active while the
// panels come and go.
//
// Shown only when the World holds a TitleRequest (game/title/TitleRequest.h);
// otherwise it hides itself on creation and the hub starts at once.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class DeleteDataDubug;
class WorkshopGameManager;

class TitleScreen : public eng::Behaviour {
  public:
    // The title of the current scene; empty once its scene is gone.
    static eng::Slot<TitleScreen> instance;

    // --- Scene data (all required) ---
    eng::Ref<WorkshopGameManager> hub;  // held back while the title shows
    eng::Ref<eng::SceneObject> panel;   // the title itself, with a PanelAnim
    eng::Ref<eng::SceneObject> continueBtn;
    eng::Ref<eng::SceneObject> confirmPanel;  // "start again?", with a PanelAnim
    eng::Ref<DeleteDataDubug> reset;          // the debug reset that 确定 runs

    // Fields: hub, panel, continueBtn, confirmPanel, reset. Ops: Continue, NewGame, ConfirmNewGame.
    static void DescribeFields(eng::Fields<TitleScreen>& f);

    // Takes the World's title request: shows the title and holds the hub back,
    // or hides the holder when there is none.
    void OnCreate() override;
    // 继续 shows when there is progress (every behaviour has loaded by now).
    void OnStart() override;
    // Brings the title back once its confirmation or a menu panel has gone.
    void OnTick() override;

    // 继续: the title slides away and the hub starts as it would have.
    void Continue();
    // 新游戏: asks on the confirmation panel when there is progress, else starts.
    void NewGame();
    // 确定 on the confirmation panel: the debug reset, then the workshop anew.
    void ConfirmNewGame();

    // The title waits for the player's choice (the hub is held back).
    bool holding() const { return holding_; }
    // A stage is stored or the bag holds something.
    bool HasProgress() const;

  private:
    void Release();
    bool holding_ = false;
};

}  // namespace game
