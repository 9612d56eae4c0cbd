#include "game/system/PanelAnim.h"

#include "engine/scene/World.h"
#include "game/system/AudioManager.h"

namespace game {

void PanelAnim::DescribeFields(eng::Fields<PanelAnim>& f) {
    f.Field("animDuration", &PanelAnim::animDuration);
    f.Field("animCurve", &PanelAnim::animCurve);
    f.Field("xHide", &PanelAnim::xHide);
    f.Field("yHide", &PanelAnim::yHide);
    f.Field("inWithSfx", &PanelAnim::inWithSfx);
    f.PlaysEffect("panelOut", &PanelAnim::inWithSfx);
    f.Field("animInStart", &PanelAnim::animInStart);
    f.Field("startDelayTime", &PanelAnim::startDelayTime);
    f.Field("autoOut", &PanelAnim::autoOut);
    f.Op("PlayInAnim", &PanelAnim::PlayInAnim);
    f.Op("PlayOutAnim", &PanelAnim::PlayOutAnim);
}

void PanelAnim::OnCreate() {
    eng::Vec3 p = object().WorldPosition();
    originalPos_ = {p.x, p.y};
    hiddenPos_ = originalPos_ + eng::Vec2{xHide, yHide};
    // A loading cover stays where it was laid out, so it is seen from the first frame.
    if (object().tag != "LoadPanel") SetPosition(hiddenPos_);
}

void PanelAnim::SetPosition(eng::Vec2 p) {
    object().SetWorldPosition({p.x, p.y, 0.0f});
}

void PanelAnim::OnTick() {
    if (autoOut) {
        timer_ += Time().deltaTime();
        if (timer_ >= 3.0f) {
            timer_ = 0;
            PlayOutAnim();
        }
    }
    if (animInStart) {
        timer_ += Time().deltaTime();
        if (timer_ >= startDelayTime) {
            timer_ = 0;
            PlayInAnim();
            animInStart = false;
        }
    }
}

void PanelAnim::OnDisable() {
    // Hiding the panel mid-slide ends the slide's routine before its last step;
    // clear the busy flags so the panel can be shown and slid again later.
    isInAnimating = false;
    isOutAnimating = false;
}

void PanelAnim::PlayInAnim() {
    object().SetActive(true);
    if (isInAnimating || isOutAnimating) return;
    StartRoutine(Slide(hiddenPos_, originalPos_, false));
    if (inWithSfx) AudioManager::PlaySFXOn(world(), "panelOut");
}

void PanelAnim::PlayOutAnim() {
    if (isInAnimating || isOutAnimating) return;
    if (!object().activeInHierarchy()) return;
    StartRoutine(Slide(originalPos_, hiddenPos_, true));
}

eng::Routine PanelAnim::Slide(eng::Vec2 from, eng::Vec2 to, bool hideAtEnd) {
    (hideAtEnd ? isOutAnimating : isInAnimating) = true;
    // A curve from scene data may overshoot; the panel never slides past its ends.
    co_await eng::Tween{animDuration, animCurve,
                        [&](float t) { SetPosition(eng::Lerp(from, to, eng::Clamp01(t))); }};
    if (hideAtEnd) {
        object().SetActive(false);
        isOutAnimating = false;
    } else {
        isInAnimating = false;
    }
}

}  // namespace game
