#include "engine/sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace eng {

Letterbox Letterbox::Fit(int w, int h) {
    Letterbox lb;
    lb.outputWidth = std::max(w, 1);
    lb.outputHeight = std::max(h, 1);
    lb.scale = std::min(lb.outputWidth / kCanvasWidth, lb.outputHeight / kCanvasHeight);
    // Round the size, then centre: the target texture must have whole pixels,
    // and the mapping below uses the rounded box so a click lands where drawn.
    lb.width = std::max(1, int(std::lround(kCanvasWidth * lb.scale)));
    lb.height = std::max(1, int(std::lround(kCanvasHeight * lb.scale)));
    lb.width = std::min(lb.width, lb.outputWidth);
    lb.height = std::min(lb.height, lb.outputHeight);
    lb.x = (lb.outputWidth - lb.width) / 2;
    lb.y = (lb.outputHeight - lb.height) / 2;
    return lb;
}

Vec2 Letterbox::OutputToCanvas(Vec2 pixel) const {
    float sx = kCanvasWidth / float(width), sy = kCanvasHeight / float(height);
    return {(pixel.x - float(x)) * sx - kCanvasWidth / 2, kCanvasHeight / 2 - (pixel.y - float(y)) * sy};
}

Vec2 Letterbox::WindowToCanvas(Vec2 point, int windowW, int windowH) const {
    float kx = windowW > 0 ? float(outputWidth) / float(windowW) : 1.0f;
    float ky = windowH > 0 ? float(outputHeight) / float(windowH) : 1.0f;
    return OutputToCanvas({point.x * kx, point.y * ky});
}

Vec2 Letterbox::NormalisedToCanvas(Vec2 n) const {
    return OutputToCanvas({n.x * float(outputWidth), n.y * float(outputHeight)});
}

}  // namespace eng
