#include "game/field/ItemFloat.h"

#include <cmath>

#include "engine/scene/World.h"

namespace game {

void ItemFloat::DescribeFields(eng::Fields<ItemFloat>& f) {
    f.Field("floatSpeed", &ItemFloat::floatSpeed);
    f.Field("floatHeight", &ItemFloat::floatHeight);
}

void ItemFloat::OnCreate() {
    startPosition_ = object().WorldPosition();
}

void ItemFloat::OnTick() {
    eng::Vec3 p = object().WorldPosition();
    // Game time in double: a long session keeps its resolution before the product.
    p.y = startPosition_.y + floatHeight * float(std::sin(Time().time() * double(floatSpeed)));
    object().SetWorldPosition(p);
}

}  // namespace game
