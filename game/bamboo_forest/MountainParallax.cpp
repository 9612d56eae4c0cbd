/*
 * Places a layer from its saved start and the player's current position. Each tick computes the
 * place afresh instead of adding to the last one, so no drift builds up.
 */
#include "game/bamboo_forest/MountainParallax.h"

#include "engine/scene/World.h"

namespace game {

void MountainParallax::DescribeFields(eng::Fields<MountainParallax>& f) {
    f.Required("playerTransform", &MountainParallax::playerTransform);
    f.Field("parallaxFactor", &MountainParallax::parallaxFactor);
    f.Field("parallaxFactorY", &MountainParallax::parallaxFactorY);
}

void MountainParallax::OnCreate() {
    initialPosition_ = object().WorldPosition();
}

void MountainParallax::OnTick() {
    eng::SceneObject* player = playerTransform.Get();
    if (!player) return;
    const eng::Vec3 p = player->WorldPosition();
    // With the default factors, a start of (4, 1) and a player at (10, 2) give (9, 1.6).
    object().SetWorldPosition({initialPosition_.x + p.x * parallaxFactor,
                               initialPosition_.y + p.y * parallaxFactorY, initialPosition_.z});
}

}  // namespace game
