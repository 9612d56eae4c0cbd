/*
 * Gives a customer one of three pictures at random and grows it from startScale to endScale.
 * OnEnable starts the growth, so it plays on each enabling, while the picture is drawn in OnStart.
 */
#include "game/market/CustomerVisual.h"

#include <iterator>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"

namespace game {

namespace {
// The customer pictures, resources under "UI/", one drawn for each customer.
constexpr const char* kLookNames[] = {"顾客1", "顾客2", "顾客3"};
constexpr const char* kLookFolder = "UI/";
}  // namespace

void CustomerVisual::DescribeFields(eng::Fields<CustomerVisual>& f) {
    for (const char* look : kLookNames) f.UsesResource(std::string(kLookFolder) + look);
    f.Field("customerSprite", &CustomerVisual::customerSprite);
    f.Field("appearDuration", &CustomerVisual::appearDuration);
    f.Field("startScale", &CustomerVisual::startScale);
    f.Field("endScale", &CustomerVisual::endScale);
}

void CustomerVisual::OnEnable() {
    if (!customerSprite.Get()) return;
    // Applied before the routine starts, so the picture does not depend on it for its first size.
    SetScale(startScale);
    StartRoutine(AppearAnimation());
}

void CustomerVisual::OnStart() {
    lookName_ = kLookNames[Random().Range(0, int(std::size(kLookNames)))];
    auto picture = eng::LoadResourcePicture(world(), kLookFolder + lookName_);
    if (!picture) {
        Log().Warning("无法加载顾客形象: " + lookName_ + "，使用临时图片");
        // The image keeps the picture it already had.
        return;
    }
    if (eng::Image* sprite = customerSprite.Get()) sprite->picture = *picture;
    Log().Info("加载顾客形象: " + lookName_);
}

void CustomerVisual::SetScale(eng::Vec3 s) {
    if (eng::Image* sprite = customerSprite.Get()) sprite->object().localScale = {s.x, s.y};
}

eng::Routine CustomerVisual::AppearAnimation() {
    Log().Info("开始播放顾客入场动画");
    float elapsed = 0;
    while (elapsed < appearDuration) {
        elapsed += Time().deltaTime();
        // The clamp stops the last frame from overshooting: 0.52 s of a 0.5 s duration counts as
        // 1. A duration of 0 skips the loop, so nothing is divided by zero.
        SetScale(eng::Lerp(startScale, endScale, eng::Clamp01(elapsed / appearDuration)));
        co_await eng::NextFrame{};
    }
    SetScale(endScale);
    Log().Info("顾客入场动画完成");
}

}  // namespace game
