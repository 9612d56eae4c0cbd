#include "game/wetland/MistMove.h"

#include <cmath>

#include "engine/scene/World.h"

namespace game {

void MistMove::DescribeFields(eng::Fields<MistMove>& f) {
    f.Field("moveSpeed", &MistMove::moveSpeed);
}

void MistMove::OnCreate() {
    mist_.Set(&object());
}

void MistMove::OnTick() {
    eng::SceneObject* mist = mist_.Get();
    if (!mist) return;
    // Along the mist's own axes: its rotation turns the direction, its scale does not stretch the step.
    const float step = moveSpeed * Time().deltaTime();
    const float a = mist->WorldRotation() * 3.14159265358979f / 180.0f;
    const eng::Vec2 d{moveDir_.x * std::cos(a) - moveDir_.y * std::sin(a),
                      moveDir_.x * std::sin(a) + moveDir_.y * std::cos(a)};
    eng::Vec3 p = mist->WorldPosition();
    mist->SetWorldPosition({p.x + d.x * step, p.y + d.y * step, p.z});
}

}  // namespace game
