/*
 * Slides and fades a panel between two positions fixed at creation. PlayInAnim and PlayOutAnim
 * both go through StartAnimation, which hands the Animate routine to the shared CoroutineRunner;
 * each frame Animate eases position and alpha through Apply. Nothing plays until OnCreate has
 * found a rectangle and set `ready_`.
 */
#include "game/market/PanelAnim1.h"

#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "game/market/CoroutineRunner.h"

namespace game {

void PanelAnim1::DescribeFields(eng::Fields<PanelAnim1>& f) {
    f.Field("animDuration", &PanelAnim1::animDuration);
    f.Field("animCurve", &PanelAnim1::animCurve);
    f.Field("xHide", &PanelAnim1::xHide);
    f.Field("yHide", &PanelAnim1::yHide);
    f.Op("PlayInAnim", &PanelAnim1::PlayInAnim);
    f.Op("PlayOutAnim", &PanelAnim1::PlayOutAnim);
}

void PanelAnim1::OnCreate() {
    if (!object().rect) {
        Log().Error("PanelAnim1 on " + object().Path() + ": the object is not an interface rectangle");
        return;
    }
    eng::CanvasGroup* group = object().Get<eng::CanvasGroup>();
    if (!group) group = object().Add<eng::CanvasGroup>();
    cg.Set(group);
    ready_ = true;
    // Read before Apply moves the panel, since both ends derive from the laid-out place: laid out
    // at (0, 0) with the default offsets, it hides at (0, 2200).
    originalPos_ = object().rect->anchoredPosition;
    hiddenPos_ = originalPos_ + eng::Vec2{xHide, yHide};
    Apply(hiddenPos_, 0.0f);
    group->interactable = false;
    group->blocksRaycasts = false;
}

void PanelAnim1::PlayInAnim() {
    StartAnimation(hiddenPos_, originalPos_, true);
}

void PanelAnim1::PlayOutAnim() {
    StartAnimation(originalPos_, hiddenPos_, false);
}

void PanelAnim1::StartAnimation(eng::Vec2 from, eng::Vec2 to, bool fadeIn) {
    if (!ready_) return;
    StopAllRoutines();
    CoroutineRunner* runner = CoroutineRunner::Instance.Get();
    if (!runner) {
        Log().Error("PanelAnim1 on " + object().Path() + ": no CoroutineRunner to animate on");
        return;
    }
    runner->StartRoutine(Animate(eng::Ref<PanelAnim1>(this), from, to, fadeIn));
}

void PanelAnim1::Apply(eng::Vec2 position, float alpha) {
    object().rect->anchoredPosition = position;
    if (eng::CanvasGroup* group = cg.Get()) group->alpha = alpha;
}

eng::Routine PanelAnim1::Animate(eng::Ref<PanelAnim1> panel, eng::Vec2 from, eng::Vec2 to, bool fadeIn) {
    float elapsed = 0;
    for (;;) {
        PanelAnim1* p = panel.Get();
        if (!p) co_return;  // the panel went away: nothing left to move
        // A duration of 0 or less leaves at once, before the division below, and goes straight to
        // the end state.
        if (!(elapsed < p->animDuration)) break;
        elapsed += p->Time().deltaTime();
        const float e = p->animCurve.Evaluate(elapsed / p->animDuration);
        // Halfway through, the default curve gives 3·0.25 − 2·0.125 = 0.5: midway along the slide
        // and half visible.
        p->Apply(eng::Lerp(from, to, eng::Clamp01(e)), fadeIn ? e : 1.0f - e);
        co_await eng::NextFrame{};
    }
    // No suspension lies between the loop's last check and this line, so the panel still exists.
    PanelAnim1* p = panel.Get();
    p->Apply(to, fadeIn ? 1.0f : 0.0f);
    if (eng::CanvasGroup* group = p->cg.Get()) {
        // Input is switched on only after the slide, so a panel coming in from rest takes no
        // clicks on the way.
        group->interactable = fadeIn;
        group->blocksRaycasts = fadeIn;
    }
}

}  // namespace game
