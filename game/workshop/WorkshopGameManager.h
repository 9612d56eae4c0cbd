// The workshop hub: loads the story stage, shows the make and place buttons the
// stage allows (and shows them again every frame if something hid them), starts
// a new game with the prologue panel, the dark mask and the highlights, and
// holds `haveMsg`, the flag that a visitor waits at the door. Uncle Zhang's
// visits read and change its stage, mask, player and flag; the stage-start hooks
// announce his next visit once the current stage's craft is made.
#pragma once

#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "game/dialogue/DialogueMsg.h"
#include "game/system/GameStage.h"

namespace game {

class WorkshopGameManager : public eng::Behaviour {
  public:
    static eng::Slot<WorkshopGameManager> instance;

    GameStage gameStage = GameStage::none;
    eng::Ref<eng::SceneObject> player;
    eng::Ref<eng::SceneObject> getStuffTip;
    std::vector<eng::Picture> stuffSprites;
    eng::Ref<eng::SceneObject> stuffImage;
    eng::Ref<eng::SceneObject> prologuePanel;
    eng::Ref<eng::SceneObject> darkMask;
    eng::Ref<eng::SceneObject> fishLightMakeBtn;
    eng::Ref<eng::SceneObject> luBanMakeBtn;
    eng::Ref<eng::SceneObject> aiCaoMakeBtn;
    eng::Ref<eng::SceneObject> bamBooForestBtn;
    eng::Ref<eng::SceneObject> wetlandBtn;
    eng::Ref<eng::SceneObject> marketBtn;
    eng::Ref<eng::SceneObject> grandPaNoteBtn;
    eng::Ref<eng::SceneObject> grandPaNoteBtnHighLight;
    eng::Ref<eng::SceneObject> bagBtn;
    eng::Ref<eng::SceneObject> msgBtn;
    eng::Ref<eng::SceneObject> msgBtnHighLight;
    eng::Ref<eng::SceneObject> chouBeiHighLight;
    bool haveMsg = false;
    eng::Ref<eng::SceneObject> girlDialoguePanel;
    eng::Ref<eng::SceneObject> girlMsgText;
    eng::Ref<eng::SceneObject> girlNextDialogue_btn;
    const DialogueMsg* curMsg = nullptr;  // current line of the girl's thanks
    int workshopGirlHelpDialogue = 0;

    static void DescribeFields(eng::Fields<WorkshopGameManager>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnTick() override;

    // Stage-start hooks: announce Uncle Zhang's next visit. The craft of the
    // current stage calls the one for its stage when it is first made
    // (CraftFinished below); none runs at `market`.
    void LubanStageStart();
    void AiCaoStageStart();
    void MarketStageStart();
    // The hook the crafts call when their piece is first made: runs the
    // stage-start hook of the current stage (fish lamp → LubanStageStart, ...).
    void CraftFinished();
    void PlaceCanArrive();
    // The girl's thanks: the last step of start-up opens them when she was
    // helped in the bamboo forest (and clears the key at once); the next button
    // steps through them and hands over the paint on reaching the last line.
    void GirlHelpDialogueActive();
    void GirlMsgOnNextDialogueBtnClick();

    // Switches the player's movement behaviour on or off (the player stands still).
    void SetPlayerMovement(bool on);

  private:
    void GameStageInit();
    void ProloguePanelActive();
    void GrandPaNoteBtnHighLightActive();
    void StuffCanMake();
    void AnnounceVisit();
    void AnnounceVisitStillDue();
    bool registered_ = false;
};

}  // namespace game
