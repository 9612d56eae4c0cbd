// The material shop's stock: when the shop opens, shows the buy buttons that
// the story stage ("gameStageInt", -1 when absent) allows and makes those
// already taken on an earlier visit non-interactable (they stay visible).
//   stage 0 or less  nothing
//   stage 1          glue, xuan paper, paint
//   stage 2          and the tools
//   stage 3 and on   and cotton, woven cloth, needle and thread
// The buttons start hidden in the scene: this step only ever shows them.
// One per material shop scene; nothing calls it.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "game/system/GameStage.h"

namespace game {

class MaterialShopGameManager : public eng::Behaviour {
  public:
    // --- Scene data: the seven buy buttons, each an object with a Button ---
    eng::Ref<eng::SceneObject> buyGlueBtn;
    eng::Ref<eng::SceneObject> buyFangBuBtn;
    eng::Ref<eng::SceneObject> buyXuanZhiBtn;
    eng::Ref<eng::SceneObject> buyZhengXianBtn;
    eng::Ref<eng::SceneObject> buyYanLiaoBtn;
    eng::Ref<eng::SceneObject> buyMianHuaBtn;
    eng::Ref<eng::SceneObject> buyToolBtn;

    // Read from the store when the shop opens.
    GameStage gameStage = GameStage::none;

    // Required: the seven buttons.
    static void DescribeFields(eng::Fields<MaterialShopGameManager>& f);

    // Reads the stage, shows the stock, greys out what was taken.
    void OnStart() override;

  private:
    void StuffCanBuyCheck();
    void GetBoughtInfo();
};

}  // namespace game
