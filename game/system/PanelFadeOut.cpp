/*
 * Drives panel alpha over time with routines that advance once per frame by the frame's delta
 * time. The tick starts a fade on the behaviour's own object, while direct callers and the
 * path-bound ops choose the panel. Both routines write alpha through the same group lookup.
 */
#include "game/system/PanelFadeOut.h"

#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

namespace {

// The panel's group alpha; a panel without one gets one, so a fade always has
// something to write.
eng::CanvasGroup* GroupOf(eng::SceneObject& panel) {
    eng::CanvasGroup* g = panel.Get<eng::CanvasGroup>();
    return g ? g : panel.Add<eng::CanvasGroup>();
}

}  // namespace

void PanelFadeOut::DescribeFields(eng::Fields<PanelFadeOut>& f) {
    f.Field("autoFadeOut", &PanelFadeOut::autoFadeOut);
    f.Op("PanelFadeIn", &PanelFadeOut::PanelFadeInAt);
    f.Op("PanelFadeOutF", &PanelFadeOut::PanelFadeOutFAt);
}

void PanelFadeOut::OnTick() {
    // Once set, faded_ is not cleared here, so showing the object again does not start a second
    // automatic fade.
    if (faded_ || !autoFadeOut) return;
    timer_ += Time().deltaTime();
    if (timer_ > 1.0f) {
        StartRoutine(FadeOut(eng::Ref<eng::SceneObject>(&object())));
        timer_ = 0;
        faded_ = true;
    }
}

void PanelFadeOut::PanelFadeIn(eng::SceneObject* panel) {
    if (!panel) return;
    // Zeroed before activation, so the panel cannot appear at its old alpha before the routine's
    // first step.
    GroupOf(*panel)->alpha = 0;
    panel->SetActive(true);
    StartRoutine(FadeIn(eng::Ref<eng::SceneObject>(panel)));
}

void PanelFadeOut::PanelFadeOutF(eng::SceneObject* panel) {
    if (!panel) return;
    StartRoutine(FadeOut(eng::Ref<eng::SceneObject>(panel)));
}

void PanelFadeOut::PanelFadeInAt(const std::string& path) {
    if (eng::SceneObject* panel = world().Find(path))
        PanelFadeIn(panel);
    else
        Log().Warning("PanelFadeIn: no object at " + path);
}

void PanelFadeOut::PanelFadeOutFAt(const std::string& path) {
    if (eng::SceneObject* panel = world().Find(path))
        PanelFadeOutF(panel);
    else
        Log().Warning("PanelFadeOutF: no object at " + path);
}

// Both fades name the panel by handle: it may be another object than this
// one, and may go away while the fade runs.
eng::Routine PanelFadeOut::FadeIn(eng::Ref<eng::SceneObject> panel) {
    float elapsed = 0;
    while (elapsed < 1.0f) {
        // Looked up again after each wait, because the panel may have gone between frames.
        eng::SceneObject* p = panel.Get();
        if (!p) co_return;
        elapsed += Time().deltaTime();
        GroupOf(*p)->alpha = eng::Clamp01(elapsed);
        co_await eng::NextFrame{};
    }
}

eng::Routine PanelFadeOut::FadeOut(eng::Ref<eng::SceneObject> panel) {
    float elapsed = 0;
    while (elapsed < 1.5f) {
        eng::SceneObject* p = panel.Get();
        if (!p) co_return;
        elapsed += Time().deltaTime();
        // Starts from full alpha whatever the group held before: 0.25 s gives 0.75, and from 1.0 s
        // the clamp holds it at 0 until the loop ends at 1.5 s.
        GroupOf(*p)->alpha = 1.0f - eng::Clamp01(elapsed);
        co_await eng::NextFrame{};
    }
    if (eng::SceneObject* p = panel.Get()) p->SetActive(false);
}

}  // namespace game
