// The orthographic camera of a field scene: it looks at its object's world
// position, `size` world units from the centre to the top edge of the view
// (5.4 by default: 100 picture pixels per unit on the 1080-unit-high canvas),
// and clears to `backgroundColor`. The renderer draws the world through
// Camera2D::Main under the canvas; the view's aspect is the canvas's (16:9).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {

class World;

class Camera2D : public Behaviour {
  public:
    float size = 5.4f;  // half the view height, world units
    Color backgroundColor{0, 0, 0, 1};

    // World position the view is centred on.
    Vec2 Center() const;
    // Canvas units per world unit (540 / size).
    float CanvasUnitsPerWorldUnit() const;
    // World point → canvas point (origin at the canvas centre, y up), and back.
    Vec2 WorldToCanvas(Vec2 world) const;
    Vec2 CanvasToWorld(Vec2 canvas) const;
    // The world rectangle in view (y up).
    Rect ViewRect() const;

    // The first active, enabled camera in scene order, or null.
    static Camera2D* Main(World& world);

    // Fields: size (5.4), backgroundColor ([0, 0, 0, 1]).
    static void DescribeFields(Fields<Camera2D>& f);
};

}  // namespace eng
