// An interface picture: draws `picture` tinted by `color` over its object's
// rectangle (SceneObject::CanvasRect(), canvas units). Images and labels draw in
// scene order, so later siblings (and children) are on top. Scene data owns the
// fields; the SDL renderer reads them; the UiSystem hit-tests images whose
// `raycastTarget` is set. An Image on an object without a rectangle draws
// nothing (world pictures are SpriteRenderer's).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"

namespace eng {

class Image : public Behaviour {
  public:
    // --- Scene-data fields ---
    Picture picture;              // empty: a plain rectangle of `color`
    Color color{1, 1, 1, 1};      // tint multiplied with the picture's pixels
    bool raycastTarget = true;    // catches pointers (even where fully transparent)
    bool preserveAspect = false;  // fit the picture inside the rectangle, centred, keeping its shape
    // Made ready while its object is hidden, so the frame that shows it at once
    // (a full-screen picture a tap brings up) does not wait for its raster.
    // The scene or the behaviour that will show it sets it, shortly before.
    bool prepareHidden = false;

    // --- Run-time state ---
    // A second tint set by a Button for its pressed/disabled look, so the
    // scene's `color` is never overwritten. The renderer draws with
    // color * stateTint * CanvasGroup::AlphaAt(object) (alpha multiplied).
    Color stateTint{1, 1, 1, 1};

    // The colour to draw with: color * stateTint, alpha times the group alpha.
    Color DrawColor() const;

    static void DescribeFields(Fields<Image>& f);
};

}  // namespace eng
