// The message indicator inside the workshop's message panel: every frame it
// shows either the tip that nobody waits at the door or the door button that
// opens Uncle Zhang's visit, following the hub's `haveMsg`. A scene without a
// hub counts as nobody waiting.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

class MsgCtrl : public eng::Behaviour {
  public:
    eng::Ref<eng::SceneObject> msgTipTxt;      // shown when no visitor waits
    eng::Ref<eng::SceneObject> outdoorMsgBtn;  // the door button, shown when one waits

    // Fields: msgTipTxt, outdoorMsgBtn.
    static void DescribeFields(eng::Fields<MsgCtrl>& f);

    void OnTick() override;
};

}  // namespace game
