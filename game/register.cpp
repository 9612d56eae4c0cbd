#include "game/register.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/bamboo_forest/BambooForestInteract.h"
#include "game/bamboo_forest/GirlEventCtrl.h"
#include "game/bamboo_forest/LubanMemoryPieces.h"
#include "game/bamboo_forest/MemoryPieceGet.h"
#include "game/bamboo_forest/MountainParallax.h"
#include "game/bamboo_forest/NewBehaviourScript.h"
#include "game/bamboo_forest/TrappedGirlDisJudge.h"
#include "game/compliance/LocalVerifier.h"
#include "game/compliance/SingleDemo.h"
#include "game/compliance/VerifySession.h"
#include "game/demo/DemoCounter.h"
#include "game/demo/DemoMover.h"
#include "game/dialogue/DialogueDemo.h"
#include "game/dialogue/DialogueHistory.h"
#include "game/dialogue/SpeakerLine.h"
#include "game/dialogue/TapToAdvance.h"
#include "game/field/CamFollow.h"
#include "game/field/CustomInputManager.h"
#include "game/field/ItemFloat.h"
#include "game/field/MovementButton.h"
#include "game/field/PlayerMove.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemPickUp.h"
#include "game/inventory/ItemUse.h"
#include "game/market/CoroutineRunner.h"
#include "game/market/Customer.h"
#include "game/market/CustomerVisual.h"
#include "game/market/GameManager.h"
#include "game/market/PanelAnim1.h"
#include "game/market/PurchaseResultUI.h"
#include "game/market/SceneBackground.h"
#include "game/material_shop/MaterialShopGameManager.h"
#include "game/material_shop/MaterialShopManager.h"
#include "game/system/AudioManager.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/DeleteDataDubug.h"
#include "game/system/EndManager.h"
#include "game/system/GiftTip.h"
#include "game/system/GoalLine.h"
#include "game/system/GuideManager.h"
#include "game/system/InteractCtrl.h"
#include "game/system/LoadManager.h"
#include "game/system/MenuCtrl.h"
#include "game/system/PanelAnim.h"
#include "game/system/PanelFadeOut.h"
#include "game/system/PreviousLoadPanel.h"
#include "game/system/PromptByInput.h"
#include "game/title/TextSpeedSetting.h"
#include "game/title/TitleRequest.h"
#include "game/title/TitleScreen.h"
#include "game/wetland/MistInPoision.h"
#include "game/wetland/MistMove.h"
#include "game/wetland/PoisionGrass.h"
#include "game/workshop/AiCaoManager.h"
#include "game/workshop/CabinetDisplay.h"
#include "game/workshop/MsgCtrl.h"
#include "game/workshop/PrologueStart.h"
#include "game/workshop/WorkshopGameManager.h"
#include "game/workshop/WorkshopInteract.h"
#include "game/workshop/ZhangBoEventCtrl.h"
#include "game/workshop/fish_light_puzzle/PuzzleManager.h"
#include "game/workshop/fish_light_puzzle/PuzzlePiece.h"
#include "game/workshop/luban_sequence/LuBanSequenceManager.h"
#include "game/workshop/luban_sequence/StepSequence.h"

namespace game {

void RegisterBehaviours(eng::BehaviourRegistry& r) {
    r.Register<DemoCounter>("DemoCounter");
    r.Register<DemoMover>("DemoMover");
    r.Register<WorkshopGameManager>("WorkshopGameManager");
    r.Register<AudioManager>("AudioManager");
    r.Register<DialogueDemo>("DialogueDemo");
    r.Register<DialogueHistory>("DialogueHistory");
    r.Register<HistoryDrag>("HistoryDrag");
    r.Register<HistoryOpener>("HistoryOpener");
    r.Register<SpeakerLine>("SpeakerLine");
    r.Register<TapToAdvance>("TapToAdvance");
    r.Register<PanelAnim>("PanelAnim");
    r.Register<GiftTip>("GiftTip");
    r.Register<InventorySystem>("InventorySystem");
    r.Register<ItemUse>("ItemUse");
    r.Register<DeleteDataDubug>("DeleteDataDubug");
    r.Register<PlayerMove>("PlayerMove");
    r.Register<CustomInputManager>("CustomInputManager");
    r.Register<MovementButton>("MovementButton");
    r.Register<WorkshopInteract>("WorkshopInteract");
    r.Register<InteractCtrl>("InteractCtrl");
    r.Register<GuideManager>("GuideManager");
    r.Register<MsgCtrl>("MsgCtrl");
    r.Register<BambooForestInteract>("BambooForestInteract");
    r.Register<MemoryPieceGet>("MemoryPieceGet");
    r.Register<LubanMemoryPieces>("LubanMemoryPieces");
    r.Register<ZhangBoEventCtrl>("ZhangBoEventCtrl");
    r.Register<GirlEventCtrl>("GirlEventCtrl");
    r.Register<TrappedGirlDisJudge>("TrappedGirlDisJudge");
    r.Register<PrologueStart>("PrologueStart");
    r.Register<SingleDemo>("SingleDemo");
    r.Register<LoadManager>("LoadManager");
    r.Register<PreviousLoadPanel>("PreviousLoadPanel");
    r.Register<ItemPickUp>("ItemPickUp");
    r.Register<CamFollow>("CamFollow");
    r.Register<MountainParallax>("MountainParallax");
    r.Register<ItemFloat>("ItemFloat");
    r.Register<NewBehaviourScript>("NewBehaviourScript");
    r.Register<ChouBeiSyatem>("ChouBeiSyatem");
    r.Register<MenuCtrl>("MenuCtrl");
    r.Register<TitleScreen>("TitleScreen");
    r.Register<TextSpeedSetting>("TextSpeedSetting");
    r.Register<GoalLine>("GoalLine");
    r.Register<PromptByInput>("PromptByInput");
    r.Register<PuzzleManager>("PuzzleManager");
    r.Register<PuzzlePiece>("PuzzlePiece");
    r.Register<LuBanSequenceManager>("LuBanSequenceManager");
    r.Register<StepSequence>("StepSequence");
    r.Register<AiCaoManager>("AiCaoManager");
    r.Register<CabinetDisplay>("CabinetDisplay");
    r.Register<MaterialShopGameManager>("MaterialShopGameManager");
    r.Register<MaterialShopManager>("MaterialShopManager");
    r.Register<GameManager>("GameManager");
    r.Register<PurchaseResultUI>("PurchaseResultUI");
    r.Register<SceneBackground>("SceneBackground");
    r.Register<CustomerVisual>("CustomerVisual");
    r.Register<CoroutineRunner>("CoroutineRunner");
    r.Register<PanelAnim1>("PanelAnim1");
    r.Register<Customer>("Customer");
    r.Register<PanelFadeOut>("PanelFadeOut");
    r.Register<EndManager>("EndManager");
    r.Register<MistMove>("MistMove");
    r.Register<MistInPoision>("MistInPoision");
    r.Register<PoisionGrass>("PoisionGrass");
}

namespace {

// A real tap on the centre of one object, hit-tested like `tap` but against
// the object itself, not the first object of its path: the puzzle tiles and
// the step cards share their names.
std::string TapOne(eng::ScriptRunner& r, eng::SceneObject& o, const std::string& what) {
    if (!o.activeInHierarchy()) return what + ": " + o.Path() + " is hidden";
    eng::UiSystem* ui = r.world().Get<eng::UiSystem>();
    if (!ui) return what + ": no interface layer to tap on";
    const eng::Vec2 p = o.CanvasRect().Center();
    eng::SceneObject* hit = ui->HitTest(p);
    for (eng::SceneObject* h = hit; h; h = h->parent())
        if (h == &o) return r.Tap(p, "");
    return what + ": the tap at (" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) +
           ") lands on " + (hit ? hit->Path() : std::string("nothing that takes taps")) + ", not on the tile";
}

// The fish-lamp tile standing in cell `cell` (row by row from the top-left,
// the order the tiles are built in), found by its position; null when the
// puzzle is not built or no tile stands there.
PuzzlePiece* TileInCell(const PuzzleManager& m, int cell) {
    const int n = int(m.puzzlePieces.size());
    if (n == 0 || cell < 0 || cell >= n * n) return nullptr;
    const PuzzlePiece* home = m.PieceAt(cell % n, cell / n);
    if (!home) return nullptr;
    for (const auto& column : m.puzzlePieces)
        for (const auto& ref : column)
            if (PuzzlePiece* t = ref.Get()) {
                const eng::Vec2 d = t->anchoredPosition() - home->targetPos;
                if (d.x * d.x + d.y * d.y < 1e-4f) return t;
            }
    return nullptr;
}

// The step card in slot `slot` (from 1, the container's child order), or null.
StepSequence* CardInSlot(const LuBanSequenceManager& m, int slot) {
    const std::vector<eng::SceneObject*> cards = m.Cards();
    if (slot < 1 || slot > int(cards.size())) return nullptr;
    return cards[size_t(slot - 1)]->Get<StepSequence>();
}

}  // namespace

void AddScriptCommands(eng::ScriptRunner& runner) {
    eng::ScriptTable& t = runner.table();
    // launch: opens the first scene as a player's launch does, with the title
    // screen over it (a script's own `scene` commands never show it).
    t.Add({"launch", {}, [](eng::ScriptRunner& r, const eng::ScriptArgs&) -> std::string {
               eng::World& world = r.world();
               if (TitleRequest* request = world.Get<TitleRequest>())
                   request->showAtLaunch = true;
               else
                   world.Add<TitleRequest>();
               if (!world.LoadScene(kFirstScene))
                   return std::string("launch: ") + kFirstScene + " did not load (see the log above)";
               return {};
           }});
    // expect textlen PATH N [MAX]: the label on PATH shows N (N to MAX) 16-bit
    // text units, the count the prologue's typewriter steps through.
    t.Add({"expect textlen",
           {eng::PathWith<eng::Text>("Text"), eng::IntArg("N", 0), eng::Optional(eng::IntArg("MAX", 0))},
           [](eng::ScriptRunner&, const eng::ScriptArgs& a) -> std::string {
               const int lo = a.Int(1), hi = a.Has(2) ? a.Int(2) : lo;
               const int got = int(eng::utf8::Utf16Length(a.Get<eng::Text>(0).text()));
               if (got < lo || got > hi)
                   return "expect textlen " + a.Text(0) + ": expected " +
                          (a.Has(2) ? a.Text(1) + " to " + a.Text(2) : a.Text(1)) + ", found " +
                          std::to_string(got);
               return {};
           },
           true});
    // expect bag ID N: the current scene's inventory holds N of item ID.
    t.Add({"expect bag",
           {eng::IntArg("ID"), eng::IntArg("N")},
           [](eng::ScriptRunner&, const eng::ScriptArgs& a) -> std::string {
               InventorySystem* inv = InventorySystem::instance.Get();
               if (!inv) return "expect bag " + a.Text(0) + ": this scene has no inventory (InventorySystem)";
               int got = inv->ItemCount(a.Int(0));
               if (got != a.Int(1))
                   return "expect bag " + a.Text(0) + ": expected " + a.Text(1) + ", found " +
                          std::to_string(got);
               return {};
           },
           true});
    // expect picture PATH FILE: the Image on PATH shows the picture FILE, as
    // scene data names it ("art/items/glue.svg"): which of several pictures
    // game code put there (the item-received tips).
    t.Add({"expect picture",
           {eng::PathWith<eng::Image>("Image"), eng::TextArg("FILE")},
           [](eng::ScriptRunner&, const eng::ScriptArgs& a) -> std::string {
               const std::string& got = a.Get<eng::Image>(0).picture.file;
               if (got != a.Text(1))
                   return "expect picture " + a.Text(0) + ": expected " + a.Text(1) + ", found " +
                          (got.empty() ? std::string("no picture") : got);
               return {};
           },
           true});
    // expect fair customers N: N customers are in the scene (walking, talking
    // or waiting to leave; those destroyed at the end of this frame are gone).
    t.Add({"expect fair customers",
           {eng::IntArg("N", 0)},
           [](eng::ScriptRunner& r, const eng::ScriptArgs& a) -> std::string {
               int got = 0;
               for (eng::Behaviour* b : r.world().BehavioursInOrder())
                   if (dynamic_cast<Customer*>(b) && !b->object().destroyPending()) ++got;
               if (got != a.Int(0))
                   return "expect fair customers: expected " + a.Text(0) + ", found " + std::to_string(got);
               return {};
           },
           true});
    // fair answer right | fair answer wrong: taps the answer button that is
    // right (or the first wrong one after it) for the question on the shared
    // customer panel, read from the customer's own data. The tap is a real one,
    // hit-tested like `tap`, so a covered or hidden button does not get it.
    t.Add({"fair answer",
           {eng::WordArg({"right", "wrong"})},
           [](eng::ScriptRunner& r, const eng::ScriptArgs& a) -> std::string {
               const std::string what = "fair answer " + a.Text(0);
               GameManager* fair = GameManager::Instance.Get();
               if (!fair) return what + ": this scene has no fair (GameManager)";
               Customer* asking = nullptr;
               for (Customer* c : fair->activeCustomers())
                   if (!c->object().destroyPending() && !c->inDialogueMode() && c->isInteracting())
                       asking = c;
               if (!asking) return what + ": no customer is asking a question";
               const auto& questions = asking->customerData().questions;
               const int index = asking->currentQuestionIndex();
               if (index < 0 || index >= int(questions.size()))
                   return what + ": the customer has no question left (" + std::to_string(index) +
                          " answered)";
               const QuestionData& q = *questions[size_t(index)];
               const eng::Text* line = asking->dialogueText.Get();
               if (!line || line->text() != q.questionText)
                   return what + ": the question \"" + q.questionText + "\" is not on the dialogue panel";
               const int pick = a.Text(0) == "right" ? q.correctAnswerIndex : (q.correctAnswerIndex + 1) % 3;
               const eng::Ref<eng::Button>* refs[] = {&asking->answerAButton, &asking->answerBButton,
                                                      &asking->answerCButton};
               eng::Button* button = refs[pick]->Get();
               if (!button)
                   return what + ": the customer has no answer button " + std::string(1, char('A' + pick));
               eng::SceneObject& o = button->object();
               if (!o.activeInHierarchy()) return what + ": the answer button " + o.Path() + " is hidden";
               return r.Tap(o.CanvasRect().Center(), o.Path());
           }});
    // puzzle tap N: taps the fish-lamp tile standing in cell N now (from 0,
    // row by row from the top-left). puzzle solve: taps the tiles pairwise,
    // cell by cell, until every one stands in its own cell. Both are real
    // taps, so a hidden panel, a running shuffle or a stopped clock gets its
    // own answer from the game, not from the script.
    t.Add({"puzzle tap",
           {eng::IntArg("N", 0, 99)},
           [](eng::ScriptRunner& r, const eng::ScriptArgs& a) -> std::string {
               const std::string what = "puzzle tap " + a.Text(0);
               PuzzleManager* m = PuzzleManager::instance.Get();
               if (!m) return what + ": this scene has no fish-lamp puzzle (PuzzleManager)";
               PuzzlePiece* tile = TileInCell(*m, a.Int(0));
               if (!tile) return what + ": no tile stands in cell " + a.Text(0);
               return TapOne(r, tile->object(), what);
           }});
    t.Add({"puzzle solve", {}, [](eng::ScriptRunner& r, const eng::ScriptArgs&) -> std::string {
               const std::string what = "puzzle solve";
               PuzzleManager* m = PuzzleManager::instance.Get();
               if (!m || m->puzzlePieces.empty()) return what + ": no fish-lamp puzzle is built";
               const int n = int(m->puzzlePieces.size());
               for (int cell = 0; cell < n * n; ++cell) {
                   m = PuzzleManager::instance.Get();
                   if (!m || int(m->puzzlePieces.size()) != n) return what + ": the puzzle went away";
                   PuzzlePiece* home = m->PieceAt(cell % n, cell / n);
                   PuzzlePiece* there = TileInCell(*m, cell);
                   if (!home || !there) return what + ": no tile stands in cell " + std::to_string(cell);
                   if (home == there) continue;
                   if (std::string err = TapOne(r, there->object(), what); !err.empty()) return err;
                   if (std::string err = TapOne(r, home->object(), what); !err.empty()) return err;
                   if (TileInCell(*m, cell) != home)
                       return what + ": the taps did not swap the tiles into cell " + std::to_string(cell);
               }
               return {};
           }});
    // luban tap N: taps the step card in slot N (from 1, the container's
    // order). luban order right: taps the cards pairwise, slot by slot, into
    // the right order; luban order wrong: swaps the first two slots when the
    // order is right, so it is not. Real taps, like `tap`.
    t.Add({"luban tap",
           {eng::IntArg("N", 1, 99)},
           [](eng::ScriptRunner& r, const eng::ScriptArgs& a) -> std::string {
               const std::string what = "luban tap " + a.Text(0);
               LuBanSequenceManager* m = LuBanSequenceManager::instance.Get();
               if (!m) return what + ": this scene has no Luban-lock ordering (LuBanSequenceManager)";
               StepSequence* card = CardInSlot(*m, a.Int(0));
               if (!card) return what + ": no card is in slot " + a.Text(0);
               return TapOne(r, card->object(), what);
           }});
    t.Add({"luban order",
           {eng::WordArg({"right", "wrong"})},
           [](eng::ScriptRunner& r, const eng::ScriptArgs& a) -> std::string {
               const std::string what = "luban order " + a.Text(0);
               LuBanSequenceManager* m = LuBanSequenceManager::instance.Get();
               if (!m) return what + ": this scene has no Luban-lock ordering (LuBanSequenceManager)";
               const int count = int(m->Cards().size());
               if (count < 2) return what + ": the cards are not dealt";
               auto swap = [&](StepSequence* x, StepSequence* y) -> std::string {
                   if (std::string err = TapOne(r, x->object(), what); !err.empty()) return err;
                   return TapOne(r, y->object(), what);
               };
               auto slotOfStep = [&](int step) -> int {
                   for (int s = 1; s <= count; ++s)
                       if (StepSequence* c = CardInSlot(*m, s); c && c->stepIndex == step) return s;
                   return 0;
               };
               bool right = true;
               for (int s = 1; s <= count; ++s)
                   if (StepSequence* c = CardInSlot(*m, s); !c || c->stepIndex != s) right = false;
               if (a.Text(0) == "wrong") {
                   if (!right) return {};
                   return swap(CardInSlot(*m, 1), CardInSlot(*m, 2));
               }
               for (int s = 1; s <= count; ++s) {
                   StepSequence* here = CardInSlot(*m, s);
                   if (!here) return what + ": no card is in slot " + std::to_string(s);
                   if (here->stepIndex == s) continue;
                   const int from = slotOfStep(s);
                   if (from == 0) return what + ": no card has step " + std::to_string(s);
                   if (std::string err = swap(here, CardInSlot(*m, from)); !err.empty()) return err;
                   StepSequence* now = CardInSlot(*m, s);
                   if (!now || now->stepIndex != s)
                       return what + ": the taps did not bring step " + std::to_string(s) + " to its slot";
               }
               return {};
           }});
    // verify user | verify none: writes or removes the offline verification
    // layer's record of a verified player in the data folder, read at the next
    // check. verify fail CODE: the layer reports failure CODE to the live
    // initialisation at the next frame.
    for (const char* who : {"user", "none"}) {
        const bool verified = std::string(who) == "user";
        t.Add(
            {std::string("verify ") + who, {}, [who, verified](eng::ScriptRunner& r, const eng::ScriptArgs&) {
                 std::optional<VerifiedUser> user;
                 if (verified) user = VerifiedUser{"script-player", true};
                 std::string error;
                 if (!LocalVerifier::WriteRecord(r.world().options().dataDir, user, &error))
                     return std::string("verify ") + who + ": " + error;
                 return std::string();
             }});
    }
    t.Add({"verify fail",
           {eng::IntArg("CODE")},
           [](eng::ScriptRunner&, const eng::ScriptArgs& a) -> std::string {
               VerifySession* session = VerifySession::instance.Get();
               if (!session) return "verify fail: no compliance gate has started the verification layer";
               auto* local = dynamic_cast<LocalVerifier*>(&session->verifier());
               if (!local) return "verify fail: this build does not use the offline verification layer";
               local->InjectFailure(a.Int(0), "injected by the script");
               return {};
           }});
}

}  // namespace game
