// The ending, in the fair scene: once the fair manager declares the fair won
// (GameManager::isGameEnded) it locks the back button, lets 3.3 s pass, fades
// in the closing panel through the panel's own PanelFadeOut and swaps the
// fair's music for the ending music at full volume, without touching the
// player's stored music setting. Nothing happens after that.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Values.h"

namespace eng {
class Button;
}

namespace game {

class EndManager : public eng::Behaviour {
  public:
    // All three required: a scene without them does not load.
    eng::Ref<eng::SceneObject> endPanel;  // carries a PanelFadeOut with autoFadeOut off
    eng::AudioClip endBGM;
    eng::Ref<eng::Button> backbtn;

    static constexpr float kDelay = 3.3f;

    static void DescribeFields(eng::Fields<EndManager>& f);

    void OnCreate() override;
    void OnTick() override;

    float timer() const { return timer_; }
    bool endStageStarted() const { return endStageStarted_; }

  private:
    float timer_ = 0;
    bool endStageStarted_ = false;
};

}  // namespace game
