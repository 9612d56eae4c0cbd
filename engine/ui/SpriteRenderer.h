// A picture drawn in the world (not on the canvas), seen through the Camera2D.
// Its size in world units is the picture's pixels (the cut-out rectangle's,
// if any) divided by the picture's pixelsPerUnit, times the object's world
// scale; the picture's pivot sits at the object's world position. Sprites draw
// in ascending sortingOrder, ties in scene order. Scene data owns the fields;
// the SDL renderer reads them (it knows the picture's pixel size).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"

namespace eng {

class World;

class SpriteRenderer : public Behaviour {
  public:
    Picture picture;
    Color color{1, 1, 1, 1};
    bool flipX = false;  // mirror left-right about the pivot
    bool flipY = false;
    int sortingOrder = 0;  // higher draws on top

    // Size in world units, given the whole image's size in pixels (used when
    // the picture has no cut-out rectangle).
    Vec2 WorldSize(Vec2 imagePixels) const;
    // The world rectangle covered (y up), given the image's size in pixels.
    // The pivot is mirrored along with flipX / flipY.
    Rect WorldRect(Vec2 imagePixels) const;

    // Active, enabled sprites with a picture, in drawing order.
    static std::vector<SpriteRenderer*> CollectInDrawOrder(World& world);

    // Fields: picture, color, flipX, flipY, sortingOrder.
    static void DescribeFields(Fields<SpriteRenderer>& f);
};

}  // namespace eng
