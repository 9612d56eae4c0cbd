#include "game/workshop/ZhangBoEventCtrl.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "game/bamboo_forest/MemoryPieceGet.h"  // kLuBanMemPiecesKey
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemID.h"
#include "game/system/GiftTip.h"
#include "game/workshop/WorkshopGameManager.h"
#include "game/workshop/ZhangBoDialogue.h"

namespace game {

eng::Slot<ZhangBoEventCtrl> ZhangBoEventCtrl::instance;

void ZhangBoEventCtrl::DescribeFields(eng::Fields<ZhangBoEventCtrl>& f) {
    f.Field("msgText", &ZhangBoEventCtrl::msgText);
    f.Field("zhangBoImage", &ZhangBoEventCtrl::zhangBoImage);
    f.Field("msgPanel", &ZhangBoEventCtrl::msgPanel);
    f.Field("getStuffTip", &ZhangBoEventCtrl::getStuffTip);
    f.Field("stuffSprites", &ZhangBoEventCtrl::stuffSprites);
    f.Field("stuffImage", &ZhangBoEventCtrl::stuffImage);
    f.Field("plotImage2", &ZhangBoEventCtrl::plotImage2);
    f.Field("plotImage3", &ZhangBoEventCtrl::plotImage3);
    f.Field("plotImage4", &ZhangBoEventCtrl::plotImage4);
    f.Field("guideText", &ZhangBoEventCtrl::guideText);
    f.Op("FishLightDialogueStart", &ZhangBoEventCtrl::FishLightDialogueStart);
    f.Op("LubanDialogueStart", &ZhangBoEventCtrl::LubanDialogueStart);
    f.Op("AiCaoDialogueStart", &ZhangBoEventCtrl::AiCaoDialogueStart);
    f.Op("MarketDialogueStart", &ZhangBoEventCtrl::MarketDialogueStart);
    f.Op("OnNextDialogueBtnClick", &ZhangBoEventCtrl::OnNextDialogueBtnClick);
}

void ZhangBoEventCtrl::OnCreate() {
    if (instance.Get() && instance.Get() != this) {
        destroyed_ = true;
        world().Destroy(&object());
        return;
    }
    instance.Set(this);
}

void ZhangBoEventCtrl::FishLightDialogueStart() {
    OpenAt(GameStage::proglogue, ZhangBoDialogue::Get().fishLightZhangBoMsg1);
}
void ZhangBoEventCtrl::LubanDialogueStart() {
    OpenAt(GameStage::fishLight, ZhangBoDialogue::Get().luBanZhangBoMsg1);
}
void ZhangBoEventCtrl::AiCaoDialogueStart() {
    OpenAt(GameStage::luBan, ZhangBoDialogue::Get().aiCaoZhangBoMsg1);
}
void ZhangBoEventCtrl::MarketDialogueStart() {
    OpenAt(GameStage::aiCao, ZhangBoDialogue::Get().marketZhangBoMsg1);
}

void ZhangBoEventCtrl::SetUpRunner() {
    // Pointed at the scene parts on every opening rather than on creation: the
    // panel starts hidden, so the door button may call an opener before this
    // behaviour has ever been created.
    runner_.label = msgText;
    runner_.panel = object().Get<PanelAnim>();
    runner_.itemTip = getStuffTip;
    runner_.onNode = [this](const DialogueMsg& node) { Reached(node); };
    runner_.onEnd = [this] { EndVisit(); };
}

void ZhangBoEventCtrl::OpenAt(GameStage stage, const DialogueMsg& first) {
    WorkshopGameManager* hub = WorkshopGameManager::instance.Get();
    if (!hub) {
        Log().Warning("Uncle Zhang's visit: the scene has no WorkshopGameManager; the visit does not open");
        return;
    }
    if (hub->gameStage != stage) return;
    // The door button stays on the message panel while a visit runs; pressed
    // again it must not start the visit over (its gift line would give twice).
    if (visitOpen_) return;
    // Showing the panel creates this behaviour the first time; a duplicate
    // controller removes itself there and must not open anything.
    if (!created()) object().SetActive(true);
    if (destroyed_) return;

    if (PanelAnim* messages = msgPanel.Get()) messages->PlayOutAnim();
    SetUpRunner();
    visitOpen_ = true;
    runner_.Open(first);
    if (eng::Image* picture = zhangBoImage.Get())
        picture->color = kPlayerSpeaks;  // every visit opens on the player
    if (eng::SceneObject* mask = hub->darkMask.Get()) mask->SetActive(false);
}

void ZhangBoEventCtrl::OnNextDialogueBtnClick() {
    if (!visitOpen_) return;  // none opened yet, or this one has ended
    // While the panel or the tip is still sliding in, a slide-out would be
    // dropped and leave it on screen after the visit; the press waits instead.
    PanelAnim* panel = object().Get<PanelAnim>();
    PanelAnim* tip = getStuffTip.Get();
    if ((panel && panel->isInAnimating) || (tip && tip->isInAnimating)) return;
    runner_.Next();
}

void ZhangBoEventCtrl::Reached(const DialogueMsg& node) {
    if (eng::Image* picture = zhangBoImage.Get())
        picture->color = node.isPlayerSay ? kPlayerSpeaks : kZhangSpeaks;

    const ZhangBoDialogue& d = ZhangBoDialogue::Get();
    if (&node == &d.fishLightZhangBoMsg4) {
        if (InventorySystem* bag = InventorySystem::instance.Get())
            bag->AddItem(int(ItemID::xuanzhi));
        else
            Log().Error(
                "Uncle Zhang's visit: the scene has no InventorySystem; the xuan paper was not added");
        if (PanelAnim* tip = getStuffTip.Get()) SetGiftTipItem(&tip->object(), int(ItemID::xuanzhi));
        ShowTip(kXuanzhiSprite);
    } else if (&node == &d.luBanZhangBoMsg4) {
        // A set, not an increment: replaying the visit must not count the piece twice.
        Prefs().SetInt(kLuBanMemPiecesKey, 1);
        Prefs().SetInt(kLuBanMemFirstPieceKey, 1);
        if (PanelAnim* tip = getStuffTip.Get()) SetGiftTipNamed(&tip->object(), kFirstMemoryPieceName);
        ShowTip(kLuBanLockSprite);
    } else if (&node == &d.aiCaoZhangBoMsg2) {
        if (InventorySystem* bag = InventorySystem::instance.Get())
            bag->AddItem(int(ItemID::aicao));
        else
            Log().Error("Uncle Zhang's visit: the scene has no InventorySystem; the mugwort was not added");
        if (PanelAnim* tip = getStuffTip.Get()) SetGiftTipItem(&tip->object(), int(ItemID::aicao));
        ShowTip(kAiCaoSprite);
    }
}

void ZhangBoEventCtrl::ShowTip(int sprite) {
    if (eng::Image* image = stuffImage.Get()) {
        if (sprite < int(stuffSprites.size()))
            image->picture = stuffSprites[size_t(sprite)];
        else
            Log().Warning("Uncle Zhang's visit: stuffSprites has no entry " + std::to_string(sprite));
    }
    if (PanelAnim* tip = getStuffTip.Get()) tip->PlayInAnim();
}

void ZhangBoEventCtrl::EndVisit() {
    // The runner has already sent the panel and a showing tip out. A press
    // during the slide-out must not end the visit a second time.
    visitOpen_ = false;
    WorkshopGameManager* hub = WorkshopGameManager::instance.Get();
    if (!hub) return;
    hub->haveMsg = false;
    hub->SetPlayerMovement(true);

    // The hub's stage decides, not the chain that ran.
    const GameStage from = hub->gameStage;
    const GameStage to = NextStage(from);
    if (to == from) return;
    hub->gameStage = to;
    Prefs().SetInt(kGameStageKey, int(to));

    eng::SceneObject* picture = nullptr;
    switch (from) {
        case GameStage::fishLight:
            picture = plotImage2.Get();
            break;
        case GameStage::luBan:
            picture = plotImage3.Get();
            break;
        case GameStage::aiCao:
            picture = plotImage4.Get();
            break;
        default:
            break;
    }
    if (picture) picture->SetActive(true);

    if (to == GameStage::fishLight) {
        if (GuideManager* guide = guideText.Get()) {
            guide->SetGuideText(kMakeFishLightGuide);
            guide->object().SetActive(true);
        }
    }
}

}  // namespace game
