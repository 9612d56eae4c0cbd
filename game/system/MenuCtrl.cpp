#include "game/system/MenuCtrl.h"

#include <string>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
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

PanelAnim* MenuCtrl::SlideOf(const eng::Ref<eng::SceneObject>& panel, const char* field) {
    eng::SceneObject* p = panel.Get();
    PanelAnim* slide = p ? p->Get<PanelAnim>() : nullptr;
    if (!slide) Log().Warning(std::string("MenuCtrl: ") + field + " is not a panel with a PanelAnim");
    return slide;
}

void MenuCtrl::Open(const eng::Ref<eng::SceneObject>& panel, const char* field) {
    if (eng::SceneObject* p = panel.Get()) p->SetActive(true);
    PanelAnim* slide = SlideOf(panel, field);
    if (!slide) return;
    panelAnim.Set(slide);
    slide->PlayInAnim();
}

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
    if (PuzzleManager* puzzle = PuzzleManager::instance.Get()) puzzle->StopPuzzle();
}

void MenuCtrl::CloseWorkshop_LuBanWorkPanel() {
    Close(workshop_LuBanWorkPanel, "workshop_LuBanWorkPanel");
    if (LuBanSequenceManager* luBan = LuBanSequenceManager::instance.Get()) {
        luBan->ClearSequence();
        luBan->isSequencing = false;
    }
}

void MenuCtrl::OpenWorkshop_MoreLightPanel() {
    Prefs().SetInt(kMoreFishLightGetKey, 1);
    if (PuzzleManager* puzzle = PuzzleManager::instance.Get()) puzzle->moreLightFinish = true;
    Open(workshop_MoreLightPanel, "workshop_MoreLightPanel");
}

}  // namespace game
