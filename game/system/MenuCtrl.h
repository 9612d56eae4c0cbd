// The menu controller of a scene: opens and closes its menu panels (settings,
// the work bench, grandpa's note, the bag, the message panel, the Luban-lock
// panel, the bamboo forest's memory panel) through each panel's PanelAnim.
// Besides the sliding it keeps the menu readable on a small screen: one menu
// panel at a time (the newest shown wins, whoever showed it: a button, the bag
// key or an interaction point), a dimmed backdrop under an open panel that
// takes the taps meant for what lies below, and no menu and no walk or jump
// button while a story panel (the prologue, a visit) runs.
//
// One per scene with menu panels, reachable through `menuCtrl`; the scene's
// buttons call the operations, and the player's bag key (PlayerMove) calls
// the bag's two. The scene sets only the panels it has; an operation on a
// panel the scene lacks logs a warning and does nothing.
#pragma once

#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class CanvasGroup;
}

namespace game {

class PanelAnim;

class MenuCtrl : public eng::Behaviour {
  public:
    // The scene's menu controller; empty once its scene is gone.
    static eng::Slot<MenuCtrl> menuCtrl;

    // --- Scene data: the panels (each carries a PanelAnim) ---
    eng::Ref<eng::SceneObject> workshopSettingPanel;
    eng::Ref<eng::SceneObject> workshopWorkPanel;
    eng::Ref<eng::SceneObject> workshop_FishLightWorkPanel;
    eng::Ref<eng::SceneObject> workshop_GrandpaNotePanel;
    eng::Ref<eng::SceneObject> workshop_BagPanel;
    eng::Ref<eng::SceneObject> workshop_GirlMsgPanel;
    eng::Ref<eng::SceneObject> workshop_LuBanWorkPanel;
    eng::Ref<eng::SceneObject> workshop_MoreLightPanel;
    eng::Ref<eng::SceneObject> BambooForest_LubanMemoryPanel;  // NOLINT(readability-identifier-naming)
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

    // Fields: the nine panels, backdrop, storyPanels, lockedControls. Ops:
    // every Open and Close below.
    static void DescribeFields(eng::Fields<MenuCtrl>& f);

    // Takes `menuCtrl` unless a live controller holds it (a second controller
    // in one scene neither registers nor removes anything).
    void OnCreate() override;
    // One panel at a time, the backdrop, the story lock.
    void OnTick() override;

    void OpenWorkshopSettingPanel();
    void CloseWorkshopSettingPanel();
    void OpenWorkshopWorkPanel();
    void CloseWorkshopWorkPanel();
    void OpenWorkshop_GrandpaNotePanel();
    void CloseWorkshop_GrandpaNotePanel();
    void OpenWorkshop_BagPanel();
    void CloseWorkshop_BagPanel();
    void OpenWorkshop_GirlMsgPanel();
    void CloseWorkshop_GirlMsgPanel();
    void OpenWorkshop_LuBanWorkPanel();
    void OpenBambooForest_LubanMemoryPanel();
    void CloseBambooForest_LubanMemoryPanel();

    // The panel that stays when several show (the newest); null when none.
    eng::SceneObject* current() const { return current_.Get(); }
    // Whether the story lock holds the toolbar and the walk buttons this frame.
    bool storyRunning() const;

  private:
    void Open(const eng::Ref<eng::SceneObject>& panel, const char* what);
    void Close(const eng::Ref<eng::SceneObject>& panel, const char* what);
    std::vector<eng::SceneObject*> Panels() const;
    void CloseAllBut(eng::SceneObject* keep);

    eng::Ref<eng::SceneObject> current_;
    std::vector<eng::Ref<eng::SceneObject>> shownLastTick_;
};

}  // namespace game
