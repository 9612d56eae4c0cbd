// The workshop's menu panels (settings, work bench, the two craft panels,
// grandpa's note, the bag, the girl's message, the extra fish lamps) and the
// bamboo forest's memory panel: each operation shows a panel and slides it in,
// or slides it out (the panel hides itself at the end), through the panel's
// PanelAnim, remembering that PanelAnim in `panelAnim`. Three operations also
// touch a craft: closing the fish-lamp panel ends the puzzle's attempt,
// opening the extra-lamps panel records the extra lamps, closing the Luban
// panel clears its cards. Besides the sliding it keeps the menu readable on a
// small screen: one menu panel at a time (the newest shown wins, whoever
// showed it: a button, the bag key or an interaction point), a dimmed backdrop
// under an open panel that takes the taps meant for what lies below, and no
// menu and no walk or jump button while a story panel (the prologue, a visit)
// runs. One per scene with such panels; the panels' buttons call it, the
// player's bag key (PlayerMove) calls the bag's two, and the Luban lock opens
// its panel through `menuCtrl`.
#pragma once

#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class CanvasGroup;
}

namespace game {

class PanelAnim;

class MenuCtrl : public eng::Behaviour {
  public:
    // The menu controller of the current scene; empty once its scene is gone.
    static eng::Slot<MenuCtrl> menuCtrl;

    // --- Scene data: the panels, each carrying a PanelAnim ---
    eng::Ref<eng::SceneObject> workshopSettingPanel;
    eng::Ref<eng::SceneObject> workshopWorkPanel;
    eng::Ref<eng::SceneObject> workshop_FishLightWorkPanel;
    eng::Ref<eng::SceneObject> workshop_GrandpaNotePanel;
    eng::Ref<eng::SceneObject> workshop_BagPanel;
    eng::Ref<eng::SceneObject> workshop_GirlMsgPanel;
    eng::Ref<eng::SceneObject> workshop_LuBanWorkPanel;
    eng::Ref<eng::SceneObject> workshop_MoreLightPanel;
    eng::Ref<eng::SceneObject>
        BambooForest_LubanMemoryPanel;  // NOLINT(readability-identifier-naming): scene-data name
    // The sliding part of the panel most recently opened or closed.
    eng::Ref<PanelAnim> panelAnim;

    // --- Scene data: the menu's surroundings (all optional) ---
    // Shown while any menu panel is showing: drawn under the panels, over the
    // rest of the scene, catching the taps meant for what it covers.
    eng::Ref<eng::SceneObject> backdrop;
    // While any of these is showing, the Open operations do nothing and the
    // groups below (the walk and jump buttons) take no taps.
    std::vector<eng::Ref<eng::SceneObject>> storyPanels;
    std::vector<eng::Ref<eng::CanvasGroup>> lockedControls;
    // More sliding panels kept one at a time with the menu's, over the same
    // backdrop (the workshop's title screen and its confirmation).
    std::vector<eng::Ref<eng::SceneObject>> otherPanels;

    // Fields: the nine panels, backdrop, storyPanels, lockedControls, otherPanels. Ops:
    // every Open/Close below.
    static void DescribeFields(eng::Fields<MenuCtrl>& f);

    // Registers in `menuCtrl` unless a live controller already has (the newcomer
    // then stays unregistered and says so).
    void OnCreate() override;
    // One panel at a time, the backdrop, the story lock.
    void OnTick() override;

    void OpenWorkshopSettingPanel();
    void CloseWorkshopSettingPanel();
    void OpenWorkshopWorkPanel();
    void CloseWorkshopWorkPanel();
    // Slides the fish-lamp panel out and ends the puzzle's attempt with no result.
    void CloseWorkshop_FishLightWorkPanel();
    void OpenWorkshop_GrandpaNotePanel();
    void CloseWorkshop_GrandpaNotePanel();
    void OpenWorkshop_BagPanel();
    void CloseWorkshop_BagPanel();
    void OpenWorkshop_GirlMsgPanel();
    void CloseWorkshop_GirlMsgPanel();
    void OpenWorkshop_LuBanWorkPanel();
    // Slides the Luban panel out, removes its cards and stops taps on them.
    void CloseWorkshop_LuBanWorkPanel();
    // Records the extra fish lamps ("moreFishLightGet"), then opens their panel.
    void OpenWorkshop_MoreLightPanel();
    void OpenBambooForest_LubanMemoryPanel();
    void CloseBambooForest_LubanMemoryPanel();

    // The panel that stays when several show (the newest); null when none.
    eng::SceneObject* current() const { return current_.Get(); }
    // Whether any of the panels (the menu's and `otherPanels`) is showing.
    bool AnyPanelShown() const;
    // Whether a story panel holds the menu and the walk buttons this frame.
    bool storyRunning() const;

  private:
    std::vector<eng::SceneObject*> Panels() const;
    void CloseAllBut(eng::SceneObject* keep);
    void Open(const eng::Ref<eng::SceneObject>& panel, const char* field);
    void Close(const eng::Ref<eng::SceneObject>& panel, const char* field);
    PanelAnim* SlideOf(const eng::Ref<eng::SceneObject>& panel, const char* field);

    eng::Ref<eng::SceneObject> current_;
    std::vector<eng::Ref<eng::SceneObject>> shownLastTick_;
};

}  // namespace game
