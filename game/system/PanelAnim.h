// The sliding panel: rests at a hidden place offset from where it was laid
// out; PlayInAnim shows it and slides it in, PlayOutAnim slides it out and
// hides it. Requests made during a slide are dropped (PlayInAnim still shows
// the object). Optional: slide in by itself after a delay, slide out by itself
// every 3 s, play "panelOut" when sliding in. Used by nearly every panel.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

class PanelAnim : public eng::Behaviour {
  public:
    float animDuration = 0.5f;
    eng::Curve animCurve = eng::Curve::EaseInOut();
    float xHide = 0.0f;
    float yHide = 2200.0f;
    bool isInAnimating = false;
    bool isOutAnimating = false;
    bool inWithSfx = false;
    bool animInStart = false;
    float startDelayTime = 0.0f;
    bool autoOut = false;

    static void DescribeFields(eng::Fields<PanelAnim>& f);

    void OnCreate() override;
    void OnTick() override;
    void OnDisable() override;

    void PlayInAnim();
    void PlayOutAnim();

    eng::Vec2 originalPos() const { return originalPos_; }
    eng::Vec2 hiddenPos() const { return hiddenPos_; }
    float timer() const { return timer_; }

  private:
    eng::Routine Slide(eng::Vec2 from, eng::Vec2 to, bool hideAtEnd);
    void SetPosition(eng::Vec2 p);

    eng::Vec2 originalPos_{}, hiddenPos_{};
    float timer_ = 0.0f;
};

}  // namespace game
