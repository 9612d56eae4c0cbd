/*
 * Keeps at most one menu panel staying open, whoever showed it. Buttons go through Open and Close,
 * which drive the panel's PanelAnim, while the tick looks at which panels are active, adopts a
 * newly shown one as current_ and slides the others out. A panel sliding out stays active until it
 * hides itself, so the tick compares with shownLastTick_ to tell a new panel from a leaving one.
 * The tick also sets the backdrop and the lock on the walk and jump controls from the same state.
 */
#include "game/system/MenuCtrl.h"

#include <algorithm>
#include <string>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "game/system/PanelAnim.h"
#include "game/workshop/CraftSteps.h"
#include "game/workshop/fish_light_puzzle/PuzzleManager.h"
#include "game/workshop/luban_sequence/LuBanSequenceManager.h"

namespace game {

eng::Slot<MenuCtrl> MenuCtrl::menuCtrl;

void MenuCtrl::DescribeFields(eng::Fields<MenuCtrl>& f) {
    f.Field("workshopSettingPanel", &MenuCtrl::workshopSettingPanel);
    f.Field("workshopWorkPanel", &MenuCtrl::workshopWorkPanel);
    f.Field("workshop_FishLightWorkPanel", &MenuCtrl::workshop_FishLightWorkPanel);
    f.Field("workshop_GrandpaNotePanel", &MenuCtrl::workshop_GrandpaNotePanel);
    f.Field("workshop_BagPanel", &MenuCtrl::workshop_BagPanel);
    f.Field("workshop_GirlMsgPanel", &MenuCtrl::workshop_GirlMsgPanel);
    f.Field("workshop_LuBanWorkPanel", &MenuCtrl::workshop_LuBanWorkPanel);
    f.Field("workshop_MoreLightPanel", &MenuCtrl::workshop_MoreLightPanel);
    f.Field("BambooForest_LubanMemoryPanel", &MenuCtrl::BambooForest_LubanMemoryPanel);
    f.Field("backdrop", &MenuCtrl::backdrop);
    f.Field("storyPanels", &MenuCtrl::storyPanels);
    f.Field("lockedControls", &MenuCtrl::lockedControls);
    f.Field("otherPanels", &MenuCtrl::otherPanels);
    f.Op("OpenWorkshopSettingPanel", &MenuCtrl::OpenWorkshopSettingPanel);
    f.Op("CloseWorkshopSettingPanel", &MenuCtrl::CloseWorkshopSettingPanel);
    f.Op("OpenWorkshopWorkPanel", &MenuCtrl::OpenWorkshopWorkPanel);
    f.Op("CloseWorkshopWorkPanel", &MenuCtrl::CloseWorkshopWorkPanel);
    f.Op("CloseWorkshop_FishLightWorkPanel", &MenuCtrl::CloseWorkshop_FishLightWorkPanel);
    f.Op("OpenWorkshop_GrandpaNotePanel", &MenuCtrl::OpenWorkshop_GrandpaNotePanel);
    f.Op("CloseWorkshop_GrandpaNotePanel", &MenuCtrl::CloseWorkshop_GrandpaNotePanel);
    f.Op("OpenWorkshop_BagPanel", &MenuCtrl::OpenWorkshop_BagPanel);
    f.Op("CloseWorkshop_BagPanel", &MenuCtrl::CloseWorkshop_BagPanel);
    f.Op("OpenWorkshop_GirlMsgPanel", &MenuCtrl::OpenWorkshop_GirlMsgPanel);
    f.Op("CloseWorkshop_GirlMsgPanel", &MenuCtrl::CloseWorkshop_GirlMsgPanel);
    f.Op("OpenWorkshop_LuBanWorkPanel", &MenuCtrl::OpenWorkshop_LuBanWorkPanel);
    f.Op("CloseWorkshop_LuBanWorkPanel", &MenuCtrl::CloseWorkshop_LuBanWorkPanel);
    f.Op("OpenWorkshop_MoreLightPanel", &MenuCtrl::OpenWorkshop_MoreLightPanel);
    f.Op("OpenBambooForest_LubanMemoryPanel", &MenuCtrl::OpenBambooForest_LubanMemoryPanel);
    f.Op("CloseBambooForest_LubanMemoryPanel", &MenuCtrl::CloseBambooForest_LubanMemoryPanel);
}

void MenuCtrl::OnCreate() {
    if (MenuCtrl* other = menuCtrl.Get(); other && other != this) {
        Log().Warning("MenuCtrl: " + object().Path() + " is a second menu controller; " +
                      other->object().Path() + " stays registered");
        return;
    }
    menuCtrl.Set(this);
}

// Returns null, with a warning naming the scene field, when the panel is unset or has no
// PanelAnim; callers must check for it.
PanelAnim* MenuCtrl::SlideOf(const eng::Ref<eng::SceneObject>& panel, const char* field) {
    eng::SceneObject* p = panel.Get();
    PanelAnim* slide = p ? p->Get<PanelAnim>() : nullptr;
    if (!slide) Log().Warning(std::string("MenuCtrl: ") + field + " is not a panel with a PanelAnim");
    return slide;
}

void MenuCtrl::Open(const eng::Ref<eng::SceneObject>& panel, const char* field) {
    // The prologue or a visit is running: the toolbar's buttons do nothing. Asked
    // here, at the press, rather than through a group flag set each frame, so
    // the first tap after the story panel goes is not lost.
    if (storyRunning()) return;
    eng::SceneObject* p = panel.Get();
    if (p) p->SetActive(true);  // creates the panel's PanelAnim the first time
    PanelAnim* slide = SlideOf(panel, field);
    // A panel without a PanelAnim is already active at this point, though current_ is not set
    // here; the next tick finds it newly shown and adopts it.
    if (!slide) return;
    panelAnim.Set(slide);
    slide->PlayInAnim();
    // Set before the others are closed, so the tick agrees with this choice and does not fall back
    // to list order.
    current_ = eng::Ref<eng::SceneObject>(p);
    CloseAllBut(p);
}

// Lists the bound panels in a fixed order, the nine named ones before otherPanels. An object bound
// twice appears once, so a count above one in the tick really means two different panels. The
// order matters there as the tie-break between panels.
std::vector<eng::SceneObject*> MenuCtrl::Panels() const {
    std::vector<eng::SceneObject*> out;
    for (const auto* r : {&workshopSettingPanel, &workshopWorkPanel, &workshop_FishLightWorkPanel,
                          &workshop_GrandpaNotePanel, &workshop_BagPanel, &workshop_GirlMsgPanel,
                          &workshop_LuBanWorkPanel, &workshop_MoreLightPanel, &BambooForest_LubanMemoryPanel})
        if (eng::SceneObject* p = r->Get(); p && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    for (const auto& r : otherPanels)
        if (eng::SceneObject* p = r.Get(); p && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    return out;
}

bool MenuCtrl::AnyPanelShown() const {
    const std::vector<eng::SceneObject*> panels = Panels();
    return std::any_of(panels.begin(), panels.end(),
                       [](const eng::SceneObject* p) { return p->activeSelf(); });
}

// A panel still sliding in drops the request (PanelAnim); the frame tick asks
// again until it goes.
void MenuCtrl::CloseAllBut(eng::SceneObject* keep) {
    for (eng::SceneObject* p : Panels()) {
        if (p == keep || !p->activeSelf()) continue;
        if (PanelAnim* slide = p->Get<PanelAnim>()) {
            // Asking again during the slide out would restart a request already under way, as this
            // runs every frame while two panels are active.
            if (!slide->isOutAnimating) slide->PlayOutAnim();
        } else {
            p->SetActive(false);
        }
    }
}

// Uses activeInHierarchy, so a story panel under a hidden parent does not lock the menu. With no
// storyPanels bound the result is false and nothing is locked.
bool MenuCtrl::storyRunning() const {
    return std::any_of(storyPanels.begin(), storyPanels.end(), [](const eng::Ref<eng::SceneObject>& r) {
        const eng::SceneObject* p = r.Get();
        return p && p->activeInHierarchy();
    });
}

void MenuCtrl::OnTick() {
    // A panel that other code showed (an interaction point, a craft) since the
    // last frame is the newest one and stays.
    std::vector<eng::SceneObject*> shown;
    for (eng::SceneObject* p : Panels()) {
        if (!p->activeSelf()) continue;
        shown.push_back(p);
        bool wasShown = std::any_of(shownLastTick_.begin(), shownLastTick_.end(),
                                    [p](const eng::Ref<eng::SceneObject>& r) { return r.Get() == p; });
        // Example: the bag was shown last tick and other code now activates the settings panel.
        // The bag is in shownLastTick_ and is skipped, the settings panel is not and becomes
        // current_, so the bag slides out. If two panels appear in the same frame, the later one
        // in Panels() order wins.
        if (!wasShown && p != current_.Get()) current_ = eng::Ref<eng::SceneObject>(p);
    }
    eng::SceneObject* keep = current_.Get();
    // current_ may still name a panel that has since hidden itself; such a panel must not be kept,
    // or all the visible ones would be closed in its favour.
    if (keep && !keep->activeSelf()) keep = nullptr;
    if (shown.size() > 1) {
        // Nothing marks a newest panel here, so the last one in list order stays.
        if (!keep) keep = shown.back();
        CloseAllBut(keep);
    }
    // Rebuilt as handles rather than raw pointers, because a panel may be destroyed before the
    // next tick compares against it.
    shownLastTick_.clear();
    for (eng::SceneObject* p : shown) shownLastTick_.emplace_back(p);

    if (eng::SceneObject* dim = backdrop.Get()) {
        // Panels sliding out still count as shown, so the backdrop stays up through the slide and
        // goes on the first tick that finds no active panel.
        bool want = !shown.empty();
        if (dim->activeSelf() != want) dim->SetActive(want);
    }
    const bool locked = storyRunning();
    // Written every tick in both directions, so a value set elsewhere on these groups lasts only
    // until the next tick.
    for (const auto& r : lockedControls)
        if (eng::CanvasGroup* g = r.Get()) g->interactable = !locked;
}

// Unlike Open, this does not ask storyRunning, so a panel already open can be closed during a
// story. current_ is left as it is; the tick ignores it once the panel has hidden itself.
void MenuCtrl::Close(const eng::Ref<eng::SceneObject>& panel, const char* field) {
    PanelAnim* slide = SlideOf(panel, field);
    if (!slide) return;
    panelAnim.Set(slide);
    slide->PlayOutAnim();
}

void MenuCtrl::OpenWorkshopSettingPanel() {
    Open(workshopSettingPanel, "workshopSettingPanel");
}
void MenuCtrl::CloseWorkshopSettingPanel() {
    Close(workshopSettingPanel, "workshopSettingPanel");
}
void MenuCtrl::OpenWorkshopWorkPanel() {
    Open(workshopWorkPanel, "workshopWorkPanel");
}
void MenuCtrl::CloseWorkshopWorkPanel() {
    Close(workshopWorkPanel, "workshopWorkPanel");
}
void MenuCtrl::OpenWorkshop_GrandpaNotePanel() {
    Open(workshop_GrandpaNotePanel, "workshop_GrandpaNotePanel");
}
void MenuCtrl::CloseWorkshop_GrandpaNotePanel() {
    Close(workshop_GrandpaNotePanel, "workshop_GrandpaNotePanel");
}
void MenuCtrl::OpenWorkshop_BagPanel() {
    Open(workshop_BagPanel, "workshop_BagPanel");
}
void MenuCtrl::CloseWorkshop_BagPanel() {
    Close(workshop_BagPanel, "workshop_BagPanel");
}
void MenuCtrl::OpenWorkshop_GirlMsgPanel() {
    Open(workshop_GirlMsgPanel, "workshop_GirlMsgPanel");
}
void MenuCtrl::CloseWorkshop_GirlMsgPanel() {
    Close(workshop_GirlMsgPanel, "workshop_GirlMsgPanel");
}
void MenuCtrl::OpenWorkshop_LuBanWorkPanel() {
    Open(workshop_LuBanWorkPanel, "workshop_LuBanWorkPanel");
}
void MenuCtrl::OpenBambooForest_LubanMemoryPanel() {
    Open(BambooForest_LubanMemoryPanel, "BambooForest_LubanMemoryPanel");
}
void MenuCtrl::CloseBambooForest_LubanMemoryPanel() {
    Close(BambooForest_LubanMemoryPanel, "BambooForest_LubanMemoryPanel");
}

void MenuCtrl::CloseWorkshop_FishLightWorkPanel() {
    Close(workshop_FishLightWorkPanel, "workshop_FishLightWorkPanel");
    // The puzzle is stopped whether or not the slide out was accepted. The slot may be empty,
    // hence the check.
    if (PuzzleManager* puzzle = PuzzleManager::instance.Get()) puzzle->StopPuzzle();
}

void MenuCtrl::CloseWorkshop_LuBanWorkPanel() {
    Close(workshop_LuBanWorkPanel, "workshop_LuBanWorkPanel");
    if (LuBanSequenceManager* luBan = LuBanSequenceManager::instance.Get()) {
        luBan->ClearSequence();
        // Cleared along with the cards, so the sequence does not go on taking taps while the panel
        // is still sliding away.
        luBan->isSequencing = false;
    }
}

void MenuCtrl::OpenWorkshop_MoreLightPanel() {
    // The key and the puzzle's flag are set before Open, which returns early while a story panel
    // shows; the extra lamps are therefore recorded even when the panel does not appear. Setting
    // the live flag as well lets a running PuzzleManager know without reading the key again.
    Prefs().SetInt(kMoreFishLightGetKey, 1);
    if (PuzzleManager* puzzle = PuzzleManager::instance.Get()) puzzle->moreLightFinish = true;
    Open(workshop_MoreLightPanel, "workshop_MoreLightPanel");
}

}  // namespace game
