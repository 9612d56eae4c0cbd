// The fair's slide-and-fade panel (the customer's dialogue panel): it rests at
// a hidden place offset from where it was laid out, invisible and ignoring
// the pointer; PlayInAnim slides and fades it in, PlayOutAnim out. The panel's
// object is never hidden by it. The animations run on CoroutineRunner::Instance
// and name the panel by weak handles only, so an animation whose panel is
// destroyed mid-slide ends at its next step without touching it. Two
// animations of one panel are not arbitrated: both write every frame until
// each ends, and the last to end leaves its end state.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Values.h"

namespace eng {
class CanvasGroup;
}

namespace game {

class PanelAnim1 : public eng::Behaviour {
  public:
    float animDuration = 0.5f;
    eng::Curve animCurve = eng::Curve::EaseInOut();  // 3t² − 2t³ on 0..1, flat outside
    float xHide = 0.0f;
    float yHide = 2200.0f;

    static void DescribeFields(eng::Fields<PanelAnim1>& f);

    void OnCreate() override;

    void PlayInAnim();
    void PlayOutAnim();

    eng::Vec2 originalPos() const { return originalPos_; }
    eng::Vec2 hiddenPos() const { return hiddenPos_; }

  private:
    void StartAnimation(eng::Vec2 from, eng::Vec2 to, bool fadeIn);
    // Static, with everything by value: the routine lives on the runner and may
    // outlive this behaviour, so it must not hold `this`.
    static eng::Routine Animate(eng::Ref<PanelAnim1> panel, eng::Vec2 from, eng::Vec2 to, bool fadeIn);
    void Apply(eng::Vec2 position, float alpha);

    eng::Ref<eng::CanvasGroup> cg;
    eng::Vec2 originalPos_{}, hiddenPos_{};
    bool ready_ = false;  // the panel has a rectangle to move
};

}  // namespace game
