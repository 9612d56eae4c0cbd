/*
 * Multiplies an image's own colour by its state tint and group alpha at draw time, and lists its
 * scene-data fields.
 */
#include "engine/ui/Image.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

Color Image::DrawColor() const {
    // Alpha 0.5 with tint alpha 0.5 under a 0.5 group gives 0.125; groups leave red, green and
    // blue alone.
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
            color.a * stateTint.a * CanvasGroup::AlphaAt(object())};
}

// `stateTint` is not listed, since Button overwrites it every tick.
void Image::DescribeFields(Fields<Image>& f) {
    f.Field("picture", &Image::picture);
    f.Field("color", &Image::color);
    f.Field("raycastTarget", &Image::raycastTarget);
    f.Field("preserveAspect", &Image::preserveAspect);
    f.Field("prepareHidden", &Image::prepareHidden);
}

}  // namespace eng
