/*
 * Keeps the cabinet's pieces in step with progress: the start shows whatever the stored keys say
 * was made, and each tick then watches the craft managers for pieces finished during the visit.
 * The four flags link the two passes, since a piece already shown is skipped by the polling.
 */
#include "game/workshop/CabinetDisplay.h"

#include "engine/store/PrefsStore.h"
#include "game/workshop/AiCaoManager.h"
#include "game/workshop/CraftSteps.h"
#include "game/workshop/fish_light_puzzle/PuzzleManager.h"
#include "game/workshop/luban_sequence/LuBanSequenceManager.h"

namespace game {

namespace {

void Show(const eng::Ref<eng::SceneObject>& piece) {
    if (eng::SceneObject* p = piece.Get()) p->SetActive(true);
}

}  // namespace

void CabinetDisplay::DescribeFields(eng::Fields<CabinetDisplay>& f) {
    f.Required("fishLight", &CabinetDisplay::fishLight);
    f.Required("moreFishLight", &CabinetDisplay::moreFishLight);
    f.Required("luBan", &CabinetDisplay::luBan);
    f.Required("aiCao", &CabinetDisplay::aiCao);
}

void CabinetDisplay::OnStart() {
    fishLightGet = Prefs().GetInt(kLightFinishKey, 0) == 1;
    moreFishLightGet = Prefs().GetInt(kMoreFishLightGetKey, 0) == 1;
    luBanGet = Prefs().GetInt(kLuBanGetKey, 0) == 1;
    aiCaoGet = Prefs().GetInt(kAiCaoGetKey, 0) == 1;
    if (fishLightGet) Show(fishLight);
    if (moreFishLightGet) Show(moreFishLight);
    if (luBanGet) Show(luBan);
    if (aiCaoGet) Show(aiCao);
}

void CabinetDisplay::OnTick() {
    // One row per piece: the cabinet's flag, the manager's, the key and the object.
    auto row = [this](bool& shown, bool made, const char* key, const eng::Ref<eng::SceneObject>& piece) {
        // The flag latches, so the key is written and the object activated at most once per visit.
        if (shown || !made) return;
        shown = true;
        Prefs().SetInt(key, 1);
        Show(piece);
    };
    const PuzzleManager* puzzle = PuzzleManager::instance.Get();
    const LuBanSequenceManager* luBanManager = LuBanSequenceManager::instance.Get();
    const AiCaoManager* aiCaoManager = AiCaoManager::instance.Get();
    // A manager absent from the scene counts as not made. For instance, if AiCaoMake sets
    // aiCaoFinish while aiCaoGet is false, the next tick stores the key again and shows the
    // hammer; later ticks return at once.
    row(fishLightGet, puzzle && puzzle->lightFinish, kLightFinishKey, fishLight);
    row(moreFishLightGet, puzzle && puzzle->moreLightFinish, kMoreFishLightGetKey, moreFishLight);
    row(luBanGet, luBanManager && luBanManager->luBanFinish, kLuBanGetKey, luBan);
    row(aiCaoGet, aiCaoManager && aiCaoManager->aiCaoFinish, kAiCaoGetKey, aiCao);
}

}  // namespace game
