// Rasterising a large SVG in horizontal bands at once, one thread a band.
//
// SDL_image's rasteriser walks every scanline of the output for every shape,
// so its cost grows with the output's area and cannot use more than one core.
// A band is the same document with its root viewBox (and size) cut down to a
// strip of rows; the strips, rasterised side by side and stacked, make the
// whole picture. The pixels match one whole raster's except where a curve's
// flattening comes out a hair different (a fraction of a pixel along some
// edges), which nobody sees.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SDL_Surface;

namespace eng {

// The SVG document `text` rasterised `rasterW` pixels wide at its own aspect
// ratio, as IMG_LoadSizedSVG_RW(…, rasterW, 0) makes it (the same size and
// layout). A picture of at least kSvgBandFromPixels pixels is made in up to
// `threads` bands side by side (the caller's thread makes one); a smaller one,
// `threads` ≤ 1, or a document whose root cannot be cut into bands safely
// (lengths in percent or units, an aspect ratio other than its viewBox's, no
// <svg> root) is made whole. Bands are stacked in the pixel layout `format`
// (an SDL_PIXELFORMAT with 4 bytes a pixel; 0: the rasteriser's own), which
// saves a converted copy of the whole; a picture made whole comes in the
// rasteriser's own layout. Null when it cannot be read (SDL's error says why).
SDL_Surface* RasteriseSvgText(const std::string& text, int rasterW, int threads, uint32_t format = 0);

// Pictures this large (pixels) are worth banding: about half a 1920 × 1080 canvas.
inline constexpr int kSvgBandFromPixels = 1024 * 1024;
// The longest side a banded picture may have (textures are at most 8192).
inline constexpr int kSvgMaxSide = 16384;

namespace svgbands_detail {
// The band plan for a document, exposed for tests: whether it can be cut,
// and the root tag's size and viewBox read from it.
struct Root {
    bool bandable = false;
    size_t tagBegin = 0, tagEnd = 0;  // the root start tag, `<svg` to before its `>`
    float width = 0, height = 0;      // as the rasteriser reads them (px)
    float vx = 0, vy = 0, vw = 0, vh = 0;
    std::vector<std::pair<size_t, size_t>> sizeAttrs;  // where width, height and viewBox stand
};
Root ReadRoot(const std::string& text);
// The document of rows [r0, r1) of the picture rasterised at `scale` raster
// pixels per unit of its width: the root's size and viewBox cut to that strip.
std::string BandDocument(const std::string& text, const Root& root, float scale, int r0, int r1);
}  // namespace svgbands_detail

}  // namespace eng
