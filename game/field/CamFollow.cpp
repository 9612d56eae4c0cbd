/*
 * Moves its object towards the followed one by a fraction of the remaining gap on each physics
 * step, with a divisor that OnCreate has checked beforehand.
 */
#include "game/field/CamFollow.h"

#include <cmath>
#include <string>

#include "engine/scene/World.h"

namespace game {

namespace {
constexpr float kDefaultFollowSpeed = 20.0f;
}

void CamFollow::DescribeFields(eng::Fields<CamFollow>& f) {
    f.Required("follow", &CamFollow::follow);
    f.Field("followSpeed", &CamFollow::followSpeed);
}

void CamFollow::OnCreate() {
    // Negating the comparison also catches NaN; an infinite divisor would make every step 0.
    if (!(followSpeed > 0.0f) || !std::isfinite(followSpeed)) {
        Log().Error("CamFollow: " + object().Path() + ": followSpeed " + std::to_string(followSpeed) +
                    " is not above 0; using 20");
        followSpeed = kDefaultFollowSpeed;
    }
}

void CamFollow::OnPhysicsTick() {
    eng::SceneObject* target = follow.Get();
    if (!target) return;
    const eng::Vec3 there = target->WorldPosition();
    eng::Vec3 here = object().WorldPosition();
    pos_ = {there.x - here.x, there.y - here.y, 0.0f};
    // A gap of 10 with followSpeed 20 moves 0.5, leaving 9.5 to a still target.
    here.x += pos_.x / followSpeed;
    here.y += pos_.y / followSpeed;
    here.z += pos_.z / followSpeed;
    object().SetWorldPosition(here);
}

}  // namespace game
