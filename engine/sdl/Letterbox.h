// Where the 1920 × 1080 interface canvas sits in a window of any size: the
// largest 16:9 rectangle that fits, centred, with bars on the other axis. The
// Presenter uses it to size its drawing target and place it in the window,
// and to turn window points (mouse, touches) into canvas units. Pure
// arithmetic, no SDL, so tests check it directly.
#pragma once

#include "engine/core/Math.h"

namespace eng {

inline constexpr float kCanvasWidth = 1920;
inline constexpr float kCanvasHeight = 1080;

struct Letterbox {
    // The drawable size in output pixels (the renderer's, which on a high-DPI
    // screen is larger than the window's size in points).
    int outputWidth = 0, outputHeight = 0;
    // The canvas's rectangle in output pixels (y down from the top-left).
    int x = 0, y = 0, width = 0, height = 0;
    // Output pixels per canvas unit.
    float scale = 1;

    // Fits the canvas into an output of w × h pixels.
    static Letterbox Fit(int w, int h);

    // An output pixel (y down) → canvas units (origin at the centre, y up).
    // Points in the bars map outside the canvas; nothing there catches them.
    Vec2 OutputToCanvas(Vec2 pixel) const;
    // A window point in window coordinates, for a window of windowW × windowH
    // points drawn at this output size (high DPI: points ≠ pixels).
    Vec2 WindowToCanvas(Vec2 point, int windowW, int windowH) const;
    // A touch position normalised to the window (0..1 on both axes).
    Vec2 NormalisedToCanvas(Vec2 n) const;
};

}  // namespace eng
