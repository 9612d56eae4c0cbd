/*
 * Deals step cards in random order and judges whether the player has put them right. A deal checks
 * the requirements, opens the work panel, numbers the copies by place and lists them in
 * curStepSequence. SwapSteps keeps three things in step: each card's curIndex, its place among the
 * container's children and its entry in that list. The check compares every card's curIndex with
 * its fixed stepIndex and passes the verdict to GameOver, which pays out points and takes the
 * redwood. Cards stay in the container until ClearSequence removes them.
 */
#include "game/workshop/luban_sequence/LuBanSequenceManager.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Text.h"
#include "game/bamboo_forest/MemoryPieceGet.h"
#include "game/inventory/ItemID.h"
#include "game/system/MenuCtrl.h"
#include "game/workshop/CraftSteps.h"
#include "game/workshop/luban_sequence/StepSequence.h"

namespace game {

eng::Slot<LuBanSequenceManager> LuBanSequenceManager::instance;

void LuBanSequenceManager::DescribeFields(eng::Fields<LuBanSequenceManager>& f) {
    f.PlaysEffect("success").PlaysEffect("failed");  // the order right or wrong
    f.Required("sequenceContainer", &LuBanSequenceManager::sequenceContainer);
    f.Required("stepDescriptionText", &LuBanSequenceManager::stepDescriptionText);
    f.Required("stepSequences", &LuBanSequenceManager::stepSequences);
    f.Required("workTipPanel", &LuBanSequenceManager::workTipPanel);
    f.Required("workTipTextUI", &LuBanSequenceManager::workTipTextUI);
    f.Field("workTipText", &LuBanSequenceManager::workTipText);
    f.Required("successPanel", &LuBanSequenceManager::successPanel);
    f.Required("failedPanel", &LuBanSequenceManager::failedPanel);
    f.Op("InitializeShuffleSequence", &LuBanSequenceManager::InitializeShuffleSequence);
    f.Op("CheckSequenceRight", &LuBanSequenceManager::CheckSequenceRight);
    f.Op("ClearSequence", &LuBanSequenceManager::ClearSequence);
}

void LuBanSequenceManager::OnCreate() {
    if (LuBanSequenceManager* other = instance.Get(); other && other != this) {
        // Only this behaviour goes, not the object it sits on.
        Log().Warning("LuBanSequenceManager: a second manager on " + object().Path() +
                      " switches itself off");
        // registered_ stays false as well, so the deal and the check do nothing even if a button
        // still calls them on this copy.
        SetEnabled(false);
        return;
    }
    instance.Set(this);
    registered_ = true;
}

void LuBanSequenceManager::OnStart() {
    if (!registered_) return;
    luBanFinish = Prefs().GetInt(kLuBanGetKey, 0) == 1;
}

// Memory pieces and the tool are saved values, while redwood is counted in the bag. Nothing is
// taken here; GameOver uses up the redwood.
bool LuBanSequenceManager::CheckMaterial() const {
    return Prefs().GetInt(kLuBanMemPiecesKey, 0) >= kMemPiecesNeeded &&
           craft::BagCount(*this, int(ItemID::hongmu)) >= kRedwoodNeeded &&
           Prefs().GetInt(kLuBanToolGetKey, 0) == 1;
}

std::vector<eng::SceneObject*> LuBanSequenceManager::Cards() const {
    std::vector<eng::SceneObject*> out;
    if (eng::SceneObject* container = sequenceContainer.Get())
        for (const auto& c : container->children())
            if (!c->destroyPending()) out.push_back(c.get());
    return out;
}

// Expects earlier cards to have been cleared: the list is filled from the front of the container,
// so leftovers there would take the places of the new cards.
void LuBanSequenceManager::InitializeShuffleSequence() {
    if (!registered_) return;
    if (eng::SceneObject* failed = failedPanel.Get()) failed->SetActive(false);
    if (luBanFinish) return;
    if (!CheckMaterial()) {
        craft::ShowWorkTip(workTipPanel, workTipTextUI, workTipText);
        return;
    }
    if (MenuCtrl* menu = MenuCtrl::menuCtrl.Get())
        menu->OpenWorkshop_LuBanWorkPanel();
    else
        Log().Warning("LuBanSequenceManager: no workshop menu to open the Luban work panel");

    eng::SceneObject* container = sequenceContainer.Get();
    if (!container) {
        Log().Error("LuBanSequenceManager: no sequence container; no cards are dealt");
        return;
    }
    eng::Random rng = Random().Fresh();
    std::vector<eng::Template> dealt = ListRandom(stepSequences, rng);
    for (size_t i = 0; i < dealt.size(); ++i) {
        eng::SceneObject* copy = world().Instantiate(dealt[i], container);
        if (StepSequence* card = copy ? copy->Get<StepSequence>() : nullptr)
            card->curIndex = int(i) + 1;
        else
            Log().Error("LuBanSequenceManager: step card template " + dealt[i].file +
                        " carries no StepSequence");
    }
    // The list names the copies, in the container's order.
    std::vector<eng::SceneObject*> cards = Cards();
    curStepSequence.assign(dealt.size(), {});
    for (size_t i = 0; i < curStepSequence.size() && i < cards.size(); ++i)
        curStepSequence[i].Set(cards[i]->Get<StepSequence>());
    isSequencing = true;
}

// Exchanging curIndex is what changes the verdict. Cards with steps 2, 1, 3 are dealt as places 1,
// 2, 3; swapping the first two gives them places 2 and 1, and every card then matches.
void LuBanSequenceManager::SwapSteps(StepSequence* step1, StepSequence* step2) {
    if (!step1 || !step2 || step1 == step2) return;
    std::swap(step1->curIndex, step2->curIndex);
    eng::SceneObject& o1 = step1->object();
    eng::SceneObject& o2 = step2->object();
    eng::SceneObject* container = o1.parent();
    // Both places are read before either move, because the first move shifts the others. With A B
    // C D, a = 1 and b = 3, moving B gives A C D B, and moving D to 1 gives A D C B.
    const int a = o1.SiblingIndex(), b = o2.SiblingIndex();
    // Moving o1 to b shifts the cards between; moving o2 to a then puts it exactly where o1 was.
    world().SetParent(&o1, container, b);
    world().SetParent(&o2, o2.parent(), a);
    auto at = [&](StepSequence* s) {
        for (size_t i = 0; i < curStepSequence.size(); ++i)
            if (curStepSequence[i].Get() == s) return int(i);
        return -1;
    };
    const int ia = at(step1), ib = at(step2);
    // The list changes only when both cards are in it, so no card can end up listed twice.
    if (ia >= 0 && ib >= 0) {
        curStepSequence[size_t(ia)].Set(step2);
        curStepSequence[size_t(ib)].Set(step1);
    }
}

void LuBanSequenceManager::CheckSequenceRight() {
    if (!registered_) return;
    // Before the first deal, or once the cards are cleared, there is no order to judge.
    if (std::none_of(curStepSequence.begin(), curStepSequence.end(), [](const auto& r) { return r.Get(); })) {
        Log().Info("LuBanSequenceManager: no cards laid out; nothing to confirm");
        return;
    }
    // The first empty entry or misplaced card settles it as a loss; a win needs the whole list to
    // match.
    for (const auto& ref : curStepSequence) {
        const StepSequence* card = ref.Get();
        if (!card || card->stepIndex != card->curIndex) {
            GameOver(false);
            return;
        }
    }
    GameOver(true);
}

void LuBanSequenceManager::GameOver(bool isWin) {
    if (isWin) {
        Log().Info("success");
        isSequencing = false;
        craft::AddChouBei(*this, kWinPoints);
        Prefs().SetInt(kLuBanGetKey, 1);
        // Blocks further deals in this scene; the value saved above restores it in OnStart.
        luBanFinish = true;
        craft::SlideIn(successPanel);
        craft::PlaySfx(*this, "success");
    } else {
        Log().Info("unsuccess");
        craft::ReduceChouBei(*this, kLosePoints);
        isSequencing = false;
        craft::SlideIn(failedPanel);
        craft::PlaySfx(*this, "failed");
    }
    // Redwood is used up by a wrong order too, so each new try needs the full amount again.
    craft::UseItems(*this, int(ItemID::hongmu), kRedwoodNeeded);
    if (isWin) craft::PieceMade(*this, GameStage::luBan);
}

void LuBanSequenceManager::ClearSequence() {
    // The cards are gathered into a separate list first, so destroying one does not shift the
    // indices of the rest. At most kCards are removed, and fewer are accepted.
    std::vector<eng::SceneObject*> cards = Cards();
    for (int i = kCards - 1; i >= 0; --i)
        if (size_t(i) < cards.size()) world().Destroy(cards[size_t(i)]);
}

}  // namespace game
