/*
 * Polls the hub's haveMsg each frame and sets two scene objects to opposite states from it.
 */
#include "game/workshop/MsgCtrl.h"

#include "game/workshop/WorkshopGameManager.h"

namespace game {

void MsgCtrl::DescribeFields(eng::Fields<MsgCtrl>& f) {
    f.Field("msgTipTxt", &MsgCtrl::msgTipTxt);
    f.Field("outdoorMsgBtn", &MsgCtrl::outdoorMsgBtn);
}

void MsgCtrl::OnTick() {
    WorkshopGameManager* hub = WorkshopGameManager::instance.Get();
    bool visitorWaits = hub && hub->haveMsg;
    // Each reference is optional; a missing one leaves the other still updated.
    if (eng::SceneObject* tip = msgTipTxt.Get()) tip->SetActive(!visitorWaits);
    if (eng::SceneObject* door = outdoorMsgBtn.Get()) door->SetActive(visitorWaits);
}

}  // namespace game
