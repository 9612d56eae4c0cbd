/*
 * Every conversion is worked out from the object's position and `size` at the time of the call, so
 * moving the object or changing `size` takes effect at once.
 */
#include "engine/ui/Camera2D.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

namespace {
constexpr float kCanvasHalfHeight = 540;
constexpr float kCanvasHalfWidth = 960;
}  // namespace

Vec2 Camera2D::Center() const {
    return object().WorldPosition().xy();
}

float Camera2D::CanvasUnitsPerWorldUnit() const {
    // A size of zero or less gives scale 0; CanvasToWorld tests for that and returns the centre
    // instead of dividing by it.
    return size > 0 ? kCanvasHalfHeight / size : 0.0f;
}

Vec2 Camera2D::WorldToCanvas(Vec2 world) const {
    return (world - Center()) * CanvasUnitsPerWorldUnit();
}

Vec2 Camera2D::CanvasToWorld(Vec2 canvas) const {
    float k = CanvasUnitsPerWorldUnit();
    return k > 0 ? Center() + canvas * (1 / k) : Center();
}

Rect Camera2D::ViewRect() const {
    // With size 5.4 the half width is 5.4 * 960 / 540 = 9.6, so the view is 19.2 by 10.8 units.
    float h = size, w = size * kCanvasHalfWidth / kCanvasHalfHeight;
    Vec2 c = Center();
    return {c.x - w, c.y - h, 2 * w, 2 * h};
}

Camera2D* Camera2D::Main(World& world) {
    for (Behaviour* b : world.BehavioursInOrder()) {
        auto* c = dynamic_cast<Camera2D*>(b);
        if (c && c->enabled() && c->object().activeInHierarchy() && !c->object().destroyPending()) return c;
    }
    return nullptr;
}

void Camera2D::DescribeFields(Fields<Camera2D>& f) {
    f.Field("size", &Camera2D::size);
    f.Field("backgroundColor", &Camera2D::backgroundColor);
}

}  // namespace eng
