#include "game/system/EndManager.h"

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/market/GameManager.h"
#include "game/system/AudioManager.h"
#include "game/system/PanelFadeOut.h"

namespace game {

void EndManager::DescribeFields(eng::Fields<EndManager>& f) {
    f.Required("endPanel", &EndManager::endPanel);
    f.Required("endBGM", &EndManager::endBGM);
    f.Required("backbtn", &EndManager::backbtn);
}

void EndManager::OnCreate() {
    // A closing panel that cannot fade would leave the game without its end;
    // say so when the scene opens, not at the moment the fair is won.
    if (!endPanel->Get<PanelFadeOut>())
        Log().Error("EndManager on " + object().Path() + ": the closing panel " + endPanel->Path() +
                    " carries no PanelFadeOut");
}

void EndManager::OnTick() {
    GameManager* fair = GameManager::Instance.Get();
    if (!fair || !fair->isGameEnded || endStageStarted_) return;
    backbtn->interactable = false;
    timer_ += Time().deltaTime();
    if (!(timer_ > kDelay)) return;
    endStageStarted_ = true;
    if (PanelFadeOut* fade = endPanel->Get<PanelFadeOut>())
        fade->PanelFadeIn(endPanel.Get());  // shows it first
    if (AudioManager* audio = AudioManager::Instance.Get()) {
        audio->bgmClip = endBGM;
        audio->StopBGM();
        audio->SetBGMVolume(1.0f);
        audio->PlayBGM();
    }
    timer_ = 0;
}

}  // namespace game
