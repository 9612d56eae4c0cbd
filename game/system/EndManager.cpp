#include "game/system/EndManager.h"

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/market/GameManager.h"
#include "game/system/AudioManager.h"
#include "game/system/PanelFadeOut.h"

namespace game {

void EndManager::DescribeFields(eng::Fields<EndManager>& f) {
    f.Field("endPanel", &EndManager::endPanel);
    f.Field("endBGM", &EndManager::endBGM);
    f.Field("backbtn", &EndManager::backbtn);
}

void EndManager::OnCreate() {
    // Scene data that leaves these out cannot end the game; say so once
    // instead of failing at the moment the fair is won.
    if (!endPanel.Get() || !endPanel->Get<PanelFadeOut>())
        Log().Error("EndManager on " + object().Path() + ": endPanel must be set and carry a PanelFadeOut");
    if (!backbtn.Get()) Log().Error("EndManager on " + object().Path() + ": backbtn is not set");
}

void EndManager::OnTick() {
    GameManager* fair = GameManager::Instance.Get();
    if (!fair || !fair->isGameEnded || endStageStarted_) return;
    if (eng::Button* back = backbtn.Get()) back->interactable = false;
    timer_ += Time().deltaTime();
    if (!(timer_ > kDelay)) return;
    endStageStarted_ = true;
    if (eng::SceneObject* panel = endPanel.Get())
        if (PanelFadeOut* fade = panel->Get<PanelFadeOut>()) fade->PanelFadeIn(panel);  // shows it first
    if (AudioManager* audio = AudioManager::Instance.Get()) {
        audio->bgmClip = endBGM;
        audio->StopBGM();
        audio->SetBGMVolume(1.0f);
        audio->PlayBGM();
    }
    timer_ = 0;
}

}  // namespace game
