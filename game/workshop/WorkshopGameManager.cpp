/*
 * Runs the workshop scene from the stored story stage: which craft and destination buttons are
 * visible, whether a visitor waits at the door, and the girl's thank-you dialogue. The start loads
 * the stage, then sets up the prologue, the buttons, any visit still due and the dialogue; each
 * tick reapplies the buttons. During play, a finished craft arrives through craft::PieceMade and
 * CraftFinished, which raises haveMsg for MsgCtrl to pick up. The dialogue runs apart from this,
 * stepping curMsg along a linked chain with each button press.
 */
#include "game/workshop/WorkshopGameManager.h"

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/bamboo_forest/GirlDialogue.h"
#include "game/bamboo_forest/GirlEventCtrl.h"
#include "game/dialogue/SpeakerLine.h"
#include "game/field/PlayerMove.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemID.h"
#include "game/system/GiftTip.h"
#include "game/system/PanelAnim.h"
#include "game/workshop/CraftSteps.h"

namespace game {

eng::Slot<WorkshopGameManager> WorkshopGameManager::instance;

void WorkshopGameManager::DescribeFields(eng::Fields<WorkshopGameManager>& f) {
    f.Field("player", &WorkshopGameManager::player);
    f.Field("getStuffTip", &WorkshopGameManager::getStuffTip);
    f.Field("stuffSprites", &WorkshopGameManager::stuffSprites);
    f.Field("stuffImage", &WorkshopGameManager::stuffImage);
    f.Field("prologuePanel", &WorkshopGameManager::prologuePanel);
    f.Field("darkMask", &WorkshopGameManager::darkMask);
    f.Field("fishLightMakeBtn", &WorkshopGameManager::fishLightMakeBtn);
    f.Field("luBanMakeBtn", &WorkshopGameManager::luBanMakeBtn);
    f.Field("aiCaoMakeBtn", &WorkshopGameManager::aiCaoMakeBtn);
    f.Field("bamBooForestBtn", &WorkshopGameManager::bamBooForestBtn);
    f.Field("wetlandBtn", &WorkshopGameManager::wetlandBtn);
    f.Field("marketBtn", &WorkshopGameManager::marketBtn);
    f.Field("grandPaNoteBtn", &WorkshopGameManager::grandPaNoteBtn);
    f.Field("grandPaNoteBtnHighLight", &WorkshopGameManager::grandPaNoteBtnHighLight);
    f.Field("bagBtn", &WorkshopGameManager::bagBtn);
    f.Field("msgBtn", &WorkshopGameManager::msgBtn);
    f.Field("msgBtnHighLight", &WorkshopGameManager::msgBtnHighLight);
    f.Field("chouBeiHighLight", &WorkshopGameManager::chouBeiHighLight);
    f.Field("girlDialoguePanel", &WorkshopGameManager::girlDialoguePanel);
    f.Field("girlMsgText", &WorkshopGameManager::girlMsgText);
    f.Field("girlNextDialogue_btn", &WorkshopGameManager::girlNextDialogue_btn);
    f.Op("LubanStageStart", &WorkshopGameManager::LubanStageStart);
    f.Op("AiCaoStageStart", &WorkshopGameManager::AiCaoStageStart);
    f.Op("MarketStageStart", &WorkshopGameManager::MarketStageStart);
    f.Op("CraftFinished", &WorkshopGameManager::CraftFinished);
    f.Op("PlaceCanArrive", &WorkshopGameManager::PlaceCanArrive);
    f.Op("GirlMsgOnNextDialogueBtnClick", &WorkshopGameManager::GirlMsgOnNextDialogueBtnClick);
}

void WorkshopGameManager::OnCreate() {
    // A second hub in the same scene removes itself.
    if (instance.Get() && instance.Get() != this) {
        // registered_ is left false, which keeps OnStart and OnTick of this copy from touching
        // progress keys or buttons.
        world().Destroy(&object());
        return;
    }
    instance.Set(this);
    registered_ = true;
}

void WorkshopGameManager::OnStart() {
    if (!registered_) return;
    // Must come first: the steps after it read gameStage and workshopGirlHelpDialogue, which this
    // loads from the store.
    GameStageInit();
    ProloguePanelActive();
    GrandPaNoteBtnHighLightActive();
    StuffCanMake();
    PlaceCanArrive();
    AnnounceVisitStillDue();
    GirlHelpDialogueActive();
}

// The announcement a finished piece makes lives only in this scene: a player
// who made the stage's piece and left (or whose app was killed) before opening
// Uncle Zhang's visit would find the piece made, its craft closed and no
// visitor at the door. With the stage's piece on record the visitor waits at
// the door again (the message button lit, the door button on the message
// panel); the player is left free to walk, as on any later return.
void WorkshopGameManager::AnnounceVisitStillDue() {
    // The default case returns, so a key is set whenever the lookup below is reached. At luBan,
    // for example, a stored luBanGet of 1 brings the visitor back, while a finished fish lamp has
    // no effect.
    const char* madeKey = nullptr;
    switch (gameStage) {
        case GameStage::fishLight:
            madeKey = kLightFinishKey;
            break;
        case GameStage::luBan:
            madeKey = kLuBanGetKey;
            break;
        case GameStage::aiCao:
            madeKey = kAiCaoGetKey;
            break;
        default:
            return;
    }
    if (Prefs().GetInt(madeKey, 0) != 1) return;
    Log().Info(std::string("workshop: ") + madeKey +
               " is set at this stage; the visit it announced still waits");
    if (auto* light = msgBtnHighLight.Get()) light->SetActive(true);
    haveMsg = true;
}

void WorkshopGameManager::GameStageInit() {
    // -1 stands for no stored stage; a default of 0 would be ambiguous, being the value written
    // for the prologue. A first run therefore enters the prologue and stores 0, and a later run
    // reads that 0 back.
    int stored = Prefs().GetInt(kGameStageKey, -1);
    if (stored == -1) {
        gameStage = GameStage::proglogue;
        Prefs().SetInt(kGameStageKey, 0);
    } else {
        gameStage = GameStage(stored);
    }
    workshopGirlHelpDialogue = Prefs().GetInt(kWorkshopGirlHelpDialogueKey);
}

void WorkshopGameManager::SetPlayerMovement(bool on) {
    if (auto* p = player.Get())
        if (auto* move = p->Get<PlayerMove>()) move->SetEnabled(on);
}

static void Show(const eng::Ref<eng::SceneObject>& o) {
    if (auto* obj = o.Get()) obj->SetActive(true);
}

void WorkshopGameManager::ProloguePanelActive() {
    if (gameStage != GameStage::proglogue) return;
    Show(prologuePanel);
    SetPlayerMovement(false);
    Show(darkMask);
}

void WorkshopGameManager::GrandPaNoteBtnHighLightActive() {
    if (gameStage != GameStage::proglogue) return;
    Show(grandPaNoteBtnHighLight);
    // The prologue has a waiting visitor from the start, without any craft; AnnounceVisitStillDue
    // returns early at this stage and leaves the flag as set.
    haveMsg = true;
    Show(msgBtnHighLight);
    Show(chouBeiHighLight);
}

// Shows each button whose threshold the stage has reached, if it is hidden.
static void ShowFrom(const eng::Ref<eng::SceneObject>& button, GameStage stage, int threshold) {
    auto* b = button.Get();
    // Only ever shows, never hides. The activeSelf test spares a SetActive call on every frame for
    // buttons already on.
    if (b && !b->activeSelf() && int(stage) >= threshold) b->SetActive(true);
}

void WorkshopGameManager::StuffCanMake() {
    // Thresholds add up: at stage value 2 the fish-lamp and Luban buttons show and the hammer
    // waits for 3.
    ShowFrom(fishLightMakeBtn, gameStage, 1);
    ShowFrom(luBanMakeBtn, gameStage, 2);
    ShowFrom(aiCaoMakeBtn, gameStage, 3);
}

void WorkshopGameManager::PlaceCanArrive() {
    // No new place opens at 2: a stage value of 3 opens the bamboo forest and the wetland, and the
    // market joins at 4.
    ShowFrom(bamBooForestBtn, gameStage, 1);
    ShowFrom(wetlandBtn, gameStage, 3);
    ShowFrom(marketBtn, gameStage, 4);
}

void WorkshopGameManager::OnTick() {
    if (!registered_) return;
    // In the order of the stage table: a button hidden by anything comes back.
    StuffCanMake();
    PlaceCanArrive();
}

// MsgCtrl reads haveMsg each frame, so setting it is enough to swap in the door button. Movement
// stays off until something else enables it.
void WorkshopGameManager::AnnounceVisit() {
    SetPlayerMovement(false);
    Show(darkMask);
    Show(msgBtnHighLight);
    haveMsg = true;
}

void WorkshopGameManager::LubanStageStart() {
    AnnounceVisit();
}
void WorkshopGameManager::AiCaoStageStart() {
    AnnounceVisit();
}
void WorkshopGameManager::MarketStageStart() {
    AnnounceVisit();
}

// The stage is read but not advanced; each case announces the visit that follows it. Coming
// through craft::PieceMade ensures the piece belongs to the current stage, while a direct op call
// skips that check.
void WorkshopGameManager::CraftFinished() {
    switch (gameStage) {
        case GameStage::fishLight:
            LubanStageStart();
            break;
        case GameStage::luBan:
            AiCaoStageStart();
            break;
        case GameStage::aiCao:
            MarketStageStart();
            break;
        default:
            Log().Info("a craft was finished at a stage that announces no visit");
            break;
    }
}

static void SetGirlLine(const eng::Ref<eng::SceneObject>& label, const DialogueMsg& line) {
    if (auto* o = label.Get())
        if (auto* text = o->Get<eng::Text>()) SpeakerLine::ShowOn(*text, line);
}

void WorkshopGameManager::GirlHelpDialogueActive() {
    if (workshopGirlHelpDialogue != 1) return;
    // Cleared before anything shows: leaving mid-way loses the rest, paint included.
    Prefs().SetInt(kWorkshopGirlHelpDialogueKey, 0);
    if (auto* panel = girlDialoguePanel.Get()) {
        panel->SetActive(true);
        if (auto* anim = panel->Get<PanelAnim>()) anim->PlayInAnim();
    }
    const DialogueMsg& first = GirlDialogue::Get().workshopGirlMsg1;
    SetGirlLine(girlMsgText, first);
    // A non-null curMsg marks the dialogue as opened, which the next button checks before doing
    // anything.
    curMsg = &first;
    Show(girlNextDialogue_btn);
}

void WorkshopGameManager::GirlMsgOnNextDialogueBtnClick() {
    if (!curMsg) return;  // the thanks never opened
    const DialogueMsg* next = curMsg->nextMsg;
    if (next) {
        // Looks one line ahead. With lines A, B, C, the first press shows B, the second reaches C
        // and gives the paint, the third finds no next line and closes the panels.
        if (!next->nextMsg) {
            // The press that reaches her last line hands over the paint.
            if (InventorySystem* bag = InventorySystem::instance.Get())
                bag->AddItem(int(ItemID::yanliao));
            else
                Log().Error("the girl's thanks: the scene has no InventorySystem; the paint was not added");
            if (auto* o = stuffImage.Get()) {
                if (auto* image = o->Get<eng::Image>(); image && !stuffSprites.empty())
                    image->picture = stuffSprites[0];
            }
            if (auto* tip = getStuffTip.Get()) {
                SetGiftTipItem(tip, int(ItemID::yanliao));
                tip->SetActive(true);
                if (auto* anim = tip->Get<PanelAnim>()) anim->PlayInAnim();
            }
        }
        curMsg = next;
        SetGirlLine(girlMsgText, *next);
        return;
    }
    // curMsg stays on the last line, so later presses come back here and cannot give the paint
    // again.
    if (auto* panel = girlDialoguePanel.Get())
        if (auto* anim = panel->Get<PanelAnim>()) anim->PlayOutAnim();
    // The tip is slid out only while visible, as it may be hidden by now.
    if (auto* tip = getStuffTip.Get(); tip && tip->activeInHierarchy())
        if (auto* anim = tip->Get<PanelAnim>()) anim->PlayOutAnim();
}

}  // namespace game
