/*
 * Works out the world rectangle a sprite covers and gathers the sprites to draw, lowest
 * `sortingOrder` first. WorldRect takes its size from WorldSize, and both need the image's pixel
 * size from the caller for pictures without a pixel rectangle of their own.
 */
#include "engine/ui/SpriteRenderer.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

Vec2 SpriteRenderer::WorldSize(Vec2 imagePixels) const {
    Vec2 px = picture.hasRect ? Vec2{picture.pixelRect.w, picture.pixelRect.h} : imagePixels;
    float ppu = picture.pixelsPerUnit > 0 ? picture.pixelsPerUnit : 100.0f;
    Vec2 s = object().WorldScale();
    // 200 pixels at 100 per unit and scale -1.5 give 3 units; the absolute value keeps mirrored
    // objects from getting a negative size.
    return {px.x / ppu * std::abs(s.x), px.y / ppu * std::abs(s.y)};
}

Rect SpriteRenderer::WorldRect(Vec2 imagePixels) const {
    Vec2 size = WorldSize(imagePixels);
    Vec2 pivot = picture.pivot;
    // Mirroring moves the pivot within the rectangle, 0.2 to 0.8, so the same picture point stays
    // on the object's position.
    if (flipX) pivot.x = 1 - pivot.x;
    if (flipY) pivot.y = 1 - pivot.y;
    Vec2 p = object().WorldPosition().xy();
    return {p.x - pivot.x * size.x, p.y - pivot.y * size.y, size.x, size.y};
}

std::vector<SpriteRenderer*> SpriteRenderer::CollectInDrawOrder(World& world) {
    std::vector<SpriteRenderer*> out;
    for (Behaviour* b : world.BehavioursInOrder()) {
        auto* s = dynamic_cast<SpriteRenderer*>(b);
        if (s && s->enabled() && !s->picture.empty() && s->object().activeInHierarchy() &&
            !s->object().destroyPending())
            out.push_back(s);
    }
    // The sort must be stable so that sprites with equal `sortingOrder` keep their scene order.
    std::stable_sort(out.begin(), out.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void SpriteRenderer::DescribeFields(Fields<SpriteRenderer>& f) {
    f.Field("picture", &SpriteRenderer::picture);
    f.Field("color", &SpriteRenderer::color);
    f.Field("flipX", &SpriteRenderer::flipX);
    f.Field("flipY", &SpriteRenderer::flipY);
    f.Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

}  // namespace eng
