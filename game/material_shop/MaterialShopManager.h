// The material shop's counter: the dialogue panel, the questions and answers,
// a right-answer counter per material and the judge that hands a material
// over. The shopkeeper gives each material once, free, after one to three
// questions; fewer right answers than the material's questions costs 5
// preparation points and brings the correcting reply instead of praise, but
// the material is handed over all the same: one unit into the bag (the tools
// are a progress key instead), its button greyed out, its keys set to 1, and
// its picture shown on the item-received tip.
//
// One per material shop scene. The buy buttons, the next button and the three
// answer buttons (which pass 1, 2 and 3) are bound to the operations below.
// The chains are Dialogue's; stepping through them is the shared
// DialogueRunner's. The counters live as long as the scene and are never
// reset, so a chain left half-way and started again keeps what it counted.
#pragma once

#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"
#include "game/dialogue/DialogueRunner.h"
#include "game/material_shop/BuyState.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace game {

class PanelAnim;

class MaterialShopManager : public eng::Behaviour {
  public:
    // --- Scene data ---
    eng::Ref<eng::SceneObject> dialogueContainer;  // the dialogue panel; carries a PanelAnim
    eng::Ref<eng::Text> dialogueText;              // the current line
    eng::Ref<eng::SceneObject> btnContainer;       // the three answer buttons; shown only with a question
    eng::Ref<eng::SceneObject> nextDialogue_btn;   // shown whenever the line is not a question
    // The seven buy buttons and the seven material pictures, in BuyState order.
    std::vector<eng::Ref<eng::SceneObject>> buyStuff_btns;
    // The three answer buttons; each has a text label inside for its option.
    std::vector<eng::Ref<eng::SceneObject>> answer_btns;
    std::vector<eng::Picture> stuffSprites;
    eng::Ref<eng::SceneObject> getStuffTip;  // the item-received tip; carries a PanelAnim
    eng::Ref<eng::Image> stuffImage;         // the picture inside the tip
    // Optional: a dim layer under the dialogue panel, shown while the panel or
    // any of `dimWhileShowing` shows, so the counter cannot be tapped behind it.
    eng::Ref<eng::SceneObject> backdrop;
    std::vector<eng::Ref<eng::SceneObject>> dimWhileShowing;

    // Required: dialogueContainer, dialogueText, btnContainer, nextDialogue_btn,
    // buyStuff_btns, answer_btns, stuffSprites, getStuffTip, stuffImage.
    // Fields: backdrop, dimWhileShowing. Ops: the seven buy handlers,
    // OnNextDialogueBtnClick, OnAnswerBtnClick(int).
    static void DescribeFields(eng::Fields<MaterialShopManager>& f);

    // Points the runner at the panel; reports lists of the wrong length.
    void OnCreate() override;
    // The welcome.
    void OnStart() override;
    // The backdrop follows the panels.
    void OnTick() override;

    void OnBuyGlueBtnClick();
    void OnBuyFangBuBtnClick();
    void OnBuyXuanZhiBtnClick();
    void OnBuyZhengXianBtnClick();
    void OnBuyYanLiaoBtnClick();
    void OnBuyMianHuaBtnClick();
    void OnBuyToolBtnClick();
    void OnNextDialogueBtnClick();
    void OnAnswerBtnClick(int index);

    // --- For tests ---
    const DialogueMsg* curMsg() const { return runner_.curMsg; }
    BuyState curBuyState() const { return curBuyState_; }
    int correctCount(BuyState s) const;  // 0 for none

  private:
    void ShopWelcome();
    void OpenBuy(BuyState s);
    void AnswerRight(BuyState s);
    void StuffGetJudge(BuyState s);
    // The seven judges are one procedure over the material table.
    void Judge(BuyState s);

    DialogueRunner runner_;
    eng::Ref<PanelAnim> dialogueContainerAnim;
    BuyState curBuyState_ = BuyState::none;
    int glueCorrectCnt = 0;
    int fangbuCorrectCnt = 0;
    int xuanzhiCorrectCnt = 0;
    int zhengxianCorrectCnt = 0;
    int yanliaoCorrectCnt = 0;
    int mianhuaCorrectCnt = 0;
    int toolCorrectCnt = 0;

    // One row of the material table (MaterialShopManager.cpp).
    struct Material;
    static const Material& Row(BuyState s);
};

}  // namespace game
