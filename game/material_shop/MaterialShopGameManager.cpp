/*
 * Sets up the buy buttons once, at start, from saved values. The stage decides which buttons are
 * shown, and the per-material keys, which MaterialShopManager sets to 1 when it hands a material
 * over, decide which can no longer be pressed.
 */
#include "game/material_shop/MaterialShopGameManager.h"

#include <utility>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Button.h"

namespace game {

void MaterialShopGameManager::DescribeFields(eng::Fields<MaterialShopGameManager>& f) {
    f.Required("buyGlueBtn", &MaterialShopGameManager::buyGlueBtn);
    f.Required("buyFangBuBtn", &MaterialShopGameManager::buyFangBuBtn);
    f.Required("buyXuanZhiBtn", &MaterialShopGameManager::buyXuanZhiBtn);
    f.Required("buyZhengXianBtn", &MaterialShopGameManager::buyZhengXianBtn);
    f.Required("buyYanLiaoBtn", &MaterialShopGameManager::buyYanLiaoBtn);
    f.Required("buyMianHuaBtn", &MaterialShopGameManager::buyMianHuaBtn);
    f.Required("buyToolBtn", &MaterialShopGameManager::buyToolBtn);
}

void MaterialShopGameManager::OnStart() {
    // Must come first: StuffCanBuyCheck reads the field, not the store, and the default of -1
    // shows nothing.
    gameStage = GameStage(Prefs().GetInt(kGameStageKey, -1));
    StuffCanBuyCheck();
    GetBoughtInfo();
}

namespace {
void Show(const eng::Ref<eng::SceneObject>& button) {
    if (eng::SceneObject* o = button.Get()) o->SetActive(true);
}
}  // namespace

// The stages add up: stage 2 passes the first test, shows glue, xuan paper and paint, then the
// tools, and stops short of the last three.
void MaterialShopGameManager::StuffCanBuyCheck() {
    const int stage = int(gameStage);
    if (stage <= 0) return;
    Show(buyGlueBtn);
    Show(buyXuanZhiBtn);
    Show(buyYanLiaoBtn);
    if (stage < 2) return;
    Show(buyToolBtn);
    if (stage >= 3) {
        Show(buyMianHuaBtn);
        Show(buyFangBuBtn);
        Show(buyZhengXianBtn);
    }
}

void MaterialShopGameManager::GetBoughtInfo() {
    const std::pair<const char*, const eng::Ref<eng::SceneObject>*> taken[] = {
        {"glueBought", &buyGlueBtn},           {"xuanzhiBought", &buyXuanZhiBtn},
        {"yanliaoBought", &buyYanLiaoBtn},     {"toolBought", &buyToolBtn},
        {"mianhuaBought", &buyMianHuaBtn},     {"fangbuBought", &buyFangBuBtn},
        {"zhengxianBought", &buyZhengXianBtn},
    };
    for (const auto& [key, button] : taken) {
        // An absent key reads as 0, so only a recorded hand-over disables a button.
        if (Prefs().GetInt(key, 0) != 1) continue;
        if (eng::SceneObject* o = button->Get())
            if (auto* b = o->Get<eng::Button>()) b->interactable = false;
    }
}

}  // namespace game
