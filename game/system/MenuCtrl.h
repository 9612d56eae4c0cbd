// The workshop's menu panels (settings, work bench, the two craft panels,
// grandpa's note, the bag, the girl's message, the extra fish lamps) and the
// bamboo forest's memory panel: each operation shows a panel and slides it in,
// or slides it out (the panel hides itself at the end), through the panel's
// PanelAnim, remembering that PanelAnim in `panelAnim`. Three operations also
// touch a craft: closing the fish-lamp panel ends the puzzle's attempt,
// opening the extra-lamps panel records the extra lamps, closing the Luban
// panel clears its cards. One per scene with such panels; the panels' buttons
// call it, and the Luban lock opens its panel through `menuCtrl`.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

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

    // Fields: the nine panels. Ops: every Open/Close below.
    static void DescribeFields(eng::Fields<MenuCtrl>& f);

    // Registers in `menuCtrl` unless a live controller already has (the newcomer
    // then stays unregistered and says so).
    void OnCreate() override;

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

  private:
    void Open(const eng::Ref<eng::SceneObject>& panel, const char* field);
    void Close(const eng::Ref<eng::SceneObject>& panel, const char* field);
    PanelAnim* SlideOf(const eng::Ref<eng::SceneObject>& panel, const char* field);
};

}  // namespace game
