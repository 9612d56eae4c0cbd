/*
 * Runs the shop's quiz-for-goods conversation. A buy button opens its material's chain through
 * OpenBuy, which also records the material in `curBuyState_`; the dialogue runner then reports
 * answers and the end of the questions through two callbacks, which count right answers and lead
 * to Judge. Judge picks the reply, hands the material over and records it in the store. What
 * differs between materials sits in one table, read through Row, so the handlers share the same
 * code. The runner must be set up in OnCreate before OnStart opens the welcome.
 */
#include "game/material_shop/MaterialShopManager.h"

#include <string>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemID.h"
#include "game/material_shop/Dialogue.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/GiftTip.h"
#include "game/system/PanelAnim.h"

namespace game {

// Everything the buy handler and the judge need for one material.
struct MaterialShopManager::Material {
    const char* logName;                 // "success get NAME"
    // A pointer to member, so the table can name a line without holding the Dialogue object; it is
    // applied later to Dialogue::Get().
    const DialogueMsg Dialogue::*buy;    // the offer that opens its chain
    // Compared for equality with the counter, so it must follow the chain in Dialogue: paint asks
    // two questions, the tools three.
    int rightNeeded;                     // = its number of questions
    int itemID;                          // the bag item handed over; -1: none
    const char* keys[2];                 // set to 1 in this order; the second may be null
    const DialogueMsg Dialogue::*right;  // the reply when every answer was right
    const DialogueMsg Dialogue::*wrong;  // otherwise
    int MaterialShopManager::*counter;
};

// The enum value is the index: yanliao is 4, the fifth row. `none` is 7, one past the last row, so
// it must not get here; correctCount, AnswerRight and StuffGetJudge turn it away, and the click
// handlers give OpenBuy real materials only.
const MaterialShopManager::Material& MaterialShopManager::Row(BuyState s) {
    using D = Dialogue;
    using M = MaterialShopManager;
    // One row per material, in BuyState order.
    // clang-format off
    static const Material rows[kMaterialCount] = {
        {"glue",      &D::buyGlueMsg,      1, int(ItemID::glue),      {"glueBought", nullptr},
         &D::glueAnswerRight,      &D::glueAnswerWrong,      &M::glueCorrectCnt},
        {"fangbu",    &D::buyFangBuMsg,    1, int(ItemID::fangbu),    {"fangbuBought", nullptr},
         &D::fangBuAnswerRight,    &D::fangBuAnswerWrong,    &M::fangbuCorrectCnt},
        {"xuanzhi",   &D::buyXuanZhiMsg,   1, int(ItemID::xuanzhi),   {"xuanzhiBought", nullptr},
         &D::xuanZhiAnswerRight,   &D::xuanZhiAnswerWrong,   &M::xuanzhiCorrectCnt},
        {"zhengxian", &D::buyZhengXianMsg, 1, int(ItemID::zhengxian), {"zhengxianBought", nullptr},
         &D::zhengXianAnswerRight, &D::zhengXianAnswerWrong, &M::zhengxianCorrectCnt},
        {"yanliao",   &D::buyYanLiaoMsg,   2, int(ItemID::yanliao),   {"yanliaoBought", nullptr},
         &D::yanLiaoAnswerRight,   &D::yanLiaoAnswerWrong,   &M::yanliaoCorrectCnt},
        {"mianhua",   &D::buyMianHuaMsg,   1, int(ItemID::mianhua),   {"mianhuaBought", nullptr},
         &D::mianHuaAnswerRight,   &D::mianHuaAnswerWrong,   &M::mianhuaCorrectCnt},
        {"tool",      &D::buyToolMsg,      3, -1,                     {"luBanToolGet", "toolBought"},
         &D::toolAnswerRight,      &D::toolAnswerWrong1,     &M::toolCorrectCnt},
    };
    // clang-format on
    return rows[int(s)];
}

void MaterialShopManager::DescribeFields(eng::Fields<MaterialShopManager>& f) {
    f.Required("dialogueContainer", &MaterialShopManager::dialogueContainer);
    f.Required("dialogueText", &MaterialShopManager::dialogueText);
    f.Required("btnContainer", &MaterialShopManager::btnContainer);
    f.Required("nextDialogue_btn", &MaterialShopManager::nextDialogue_btn);
    f.Required("buyStuff_btns", &MaterialShopManager::buyStuff_btns);
    f.Required("answer_btns", &MaterialShopManager::answer_btns);
    f.Required("stuffSprites", &MaterialShopManager::stuffSprites);
    f.Required("getStuffTip", &MaterialShopManager::getStuffTip);
    f.Required("stuffImage", &MaterialShopManager::stuffImage);
    f.Field("backdrop", &MaterialShopManager::backdrop);
    f.Field("dimWhileShowing", &MaterialShopManager::dimWhileShowing);
    f.Op("OnBuyGlueBtnClick", &MaterialShopManager::OnBuyGlueBtnClick);
    f.Op("OnBuyFangBuBtnClick", &MaterialShopManager::OnBuyFangBuBtnClick);
    f.Op("OnBuyXuanZhiBtnClick", &MaterialShopManager::OnBuyXuanZhiBtnClick);
    f.Op("OnBuyZhengXianBtnClick", &MaterialShopManager::OnBuyZhengXianBtnClick);
    f.Op("OnBuyYanLiaoBtnClick", &MaterialShopManager::OnBuyYanLiaoBtnClick);
    f.Op("OnBuyMianHuaBtnClick", &MaterialShopManager::OnBuyMianHuaBtnClick);
    f.Op("OnBuyToolBtnClick", &MaterialShopManager::OnBuyToolBtnClick);
    f.Op("OnNextDialogueBtnClick", &MaterialShopManager::OnNextDialogueBtnClick);
    f.Op("OnAnswerBtnClick", &MaterialShopManager::OnAnswerBtnClick);
}

void MaterialShopManager::OnCreate() {
    const std::string where = "MaterialShopManager: " + object().Path();
    if (eng::SceneObject* panel = dialogueContainer.Get()) dialogueContainerAnim.Set(panel->Get<PanelAnim>());
    if (!dialogueContainerAnim.Get()) Log().Error(where + ": dialogueContainer has no PanelAnim");
    if (eng::SceneObject* tip = getStuffTip.Get(); tip && !tip->Get<PanelAnim>())
        Log().Error(where + ": getStuffTip has no PanelAnim");
    // A list of the wrong length would hand over one material under another's
    // button or picture; say so, and leave out what is missing.
    auto count = [&](const char* field, size_t got, size_t want) {
        if (got != want)
            Log().Error(where + ": " + field + " holds " + std::to_string(got) + " entries, not " +
                        std::to_string(want));
    };
    count("buyStuff_btns", buyStuff_btns.size(), kMaterialCount);
    count("stuffSprites", stuffSprites.size(), kMaterialCount);
    count("answer_btns", answer_btns.size(), 3);

    // Wired up after the lookup above, because `panel` takes the PanelAnim handle that was set
    // there.
    runner_.label = dialogueText;
    runner_.nextButton = nextDialogue_btn;
    runner_.panel = dialogueContainerAnim;
    runner_.answerContainer = btnContainer;
    runner_.answerButtons = answer_btns;
    if (eng::SceneObject* tip = getStuffTip.Get()) runner_.itemTip.Set(tip->Get<PanelAnim>());
    // A wrong answer changes nothing here: it shows up later as a count short of `rightNeeded`.
    // The runner has to report an answer before it asks for the judgement, or the last right one
    // would be missed.
    runner_.onAnswer = [this](const DialogueMsg&, int, bool right) {
        if (right) {
            Log().Info("right");
            AnswerRight(curBuyState_);
        } else {
            Log().Info("wrong");
        }
    };
    runner_.onJudge = [this](const DialogueMsg&, int) {
        Log().Info("last question, need judge");
        StuffGetJudge(curBuyState_);
    };
}

void MaterialShopManager::OnStart() {
    ShopWelcome();
}

// The backdrop follows the panels by polling: it is on while the dialogue panel or at least one of
// the listed objects is active in the hierarchy, so the code that opens or closes them need not
// know of it.
void MaterialShopManager::OnTick() {
    eng::SceneObject* dim = backdrop.Get();
    if (!dim) return;
    bool cover = false;
    if (eng::SceneObject* panel = dialogueContainer.Get()) cover = panel->activeInHierarchy();
    for (const auto& other : dimWhileShowing)
        if (eng::SceneObject* o = other.Get(); o && o->activeInHierarchy()) cover = true;
    // Written only on a change, so SetActive is not called every frame.
    if (dim->activeSelf() != cover) dim->SetActive(cover);
}

void MaterialShopManager::ShopWelcome() {
    if (eng::SceneObject* panel = dialogueContainer.Get()) panel->SetActive(true);
    runner_.Open(Dialogue::Get().materialShopWelcome);
}

void MaterialShopManager::OpenBuy(BuyState s) {
    if (eng::SceneObject* panel = dialogueContainer.Get()) panel->SetActive(true);
    // Postfix operators bind first: Row(s).buy yields the member pointer, which `.*` then applies
    // to the shared Dialogue.
    runner_.Open(Dialogue::Get().*Row(s).buy);
    curBuyState_ = s;
}

// The click handlers take no argument, so each stands for one button and passes on its material.
void MaterialShopManager::OnBuyGlueBtnClick() {
    OpenBuy(BuyState::glue);
}
void MaterialShopManager::OnBuyFangBuBtnClick() {
    OpenBuy(BuyState::fangbu);
}
void MaterialShopManager::OnBuyXuanZhiBtnClick() {
    OpenBuy(BuyState::xuanzhi);
}
void MaterialShopManager::OnBuyZhengXianBtnClick() {
    OpenBuy(BuyState::zhengxian);
}
void MaterialShopManager::OnBuyYanLiaoBtnClick() {
    OpenBuy(BuyState::yanliao);
}
void MaterialShopManager::OnBuyMianHuaBtnClick() {
    OpenBuy(BuyState::mianhua);
}
void MaterialShopManager::OnBuyToolBtnClick() {
    OpenBuy(BuyState::tool);
}

void MaterialShopManager::OnNextDialogueBtnClick() {
    runner_.Next();
}

void MaterialShopManager::OnAnswerBtnClick(int index) {
    runner_.Answer(index);
}

int MaterialShopManager::correctCount(BuyState s) const {
    if (s == BuyState::none) return 0;
    return this->*Row(s).counter;
}

void MaterialShopManager::AnswerRight(BuyState s) {
    if (s == BuyState::none) return;
    // The parentheses are needed: the increment must act on the counter that the row's member
    // pointer selects in this object.
    ++(this->*Row(s).counter);
}

void MaterialShopManager::StuffGetJudge(BuyState s) {
    if (s == BuyState::none) return;
    Judge(s);
}

void MaterialShopManager::Judge(BuyState s) {
    const Material& m = Row(s);
    const Dialogue& d = Dialogue::Get();
    const DialogueMsg* reply = nullptr;
    // Two right out of three for the tools is not enough: 2 differs from 3, so the wrong reply is
    // chosen and ReduceChouBei is called with 5.
    if (this->*m.counter == m.rightNeeded) {
        Log().Info(std::string("success get ") + m.logName);
        reply = &(d.*m.right);
    } else {
        Log().Info("choubei down");
        if (ChouBeiSyatem* meter = ChouBeiSyatem::instance.Get())
            meter->ReduceChouBei(5.0f);
        else
            Log().Error("MaterialShopManager: this scene has no preparation meter (ChouBeiSyatem)");
        reply = &(d.*m.wrong);
    }
    // The reply is shown from here because the last question points at the needJudge marker and
    // not at a next line.
    runner_.Show(*reply);

    // Handed over whatever the answers were.
    if (m.itemID >= 0) {
        if (InventorySystem* bag = InventorySystem::instance.Get())
            bag->AddItem(m.itemID);
        else
            Log().Error("MaterialShopManager: this scene has no inventory (InventorySystem)");
    }
    // Switches the button off for the rest of this visit; the size test skips an entry missing
    // from a list that OnCreate reported as too short, instead of reading past its end.
    if (size_t(s) < buyStuff_btns.size())
        if (eng::SceneObject* o = buyStuff_btns[size_t(s)].Get())
            if (auto* button = o->Get<eng::Button>()) button->interactable = false;
    // These keys carry the hand-over to later visits: MaterialShopGameManager reads them when the
    // shop opens and disables the button again. The tools set two, `luBanToolGet` and
    // `toolBought`, and that class reads the second.
    for (const char* key : m.keys)
        if (key) Prefs().SetInt(key, 1);

    if (size_t(s) < stuffSprites.size())
        if (eng::Image* image = stuffImage.Get()) image->picture = stuffSprites[size_t(s)];
    if (eng::SceneObject* tip = getStuffTip.Get()) {
        // The tools have no item ID to pass on, so their tip takes a fixed name.
        if (m.itemID >= 0)
            SetGiftTipItem(tip, m.itemID);
        else
            SetGiftTipNamed(tip, kToolName);
        // The tip gets its picture and content before it is activated and slides in, so it does
        // not appear with those of an earlier material.
        tip->SetActive(true);
        if (auto* slide = tip->Get<PanelAnim>()) slide->PlayInAnim();
    }
}

}  // namespace game
