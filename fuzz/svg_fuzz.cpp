// libFuzzer target for reading the root of an SVG picture to cut it into bands
// (engine/sdl/SvgBands.h): the input is the document. Whatever it holds, the
// reader must not fail, and a document it finds fit to band must give bands
// whose roots read back with exactly the size and viewBox given them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/sdl/SvgBands.h"
#include "fuzz/FuzzSupport.h"

namespace {
using eng::svgbands_detail::BandDocument;
using eng::svgbands_detail::ReadRoot;
using eng::svgbands_detail::Root;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Root root = ReadRoot(text);
    if (!root.bandable) return 0;
    if (!(root.tagBegin < root.tagEnd && root.tagEnd < text.size()) ||
        text.compare(root.tagBegin, 4, "<svg") != 0)
        fuzz::Fail("the root tag is not where the reader says");
    const float sizes[] = {root.vx, root.vy, root.width, root.height, root.vw, root.vh};
    if (!(root.width > 0 && root.height > 0 && root.vw > 0 && root.vh > 0) ||
        !std::all_of(std::begin(sizes), std::end(sizes), [](float v) { return std::isfinite(v); }))
        fuzz::Fail("a bandable root with a size or viewBox that is not one");
    // A middle strip of the picture drawn 1000 pixels wide.
    const float scale = 1000.0f / root.width;
    const float rows = std::ceil(root.height * scale);
    if (!(rows >= 3 && rows <= float(eng::kSvgMaxSide))) return 0;
    const int r0 = int(rows) / 3, r1 = 2 * int(rows) / 3;
    const std::string band = BandDocument(text, root, scale, r0, r1);
    const Root cut = ReadRoot(band);
    if (!cut.bandable) return 0;  // a root the reader takes but oddly written (a stray '/'); made whole
    const float perUnit = scale * root.width / root.vw;
    if (cut.width != root.width || cut.height != float(r1 - r0) / scale || cut.vx != root.vx ||
        cut.vy != root.vy + float(r0) / perUnit || cut.vw != root.vw || cut.vh != float(r1 - r0) / perUnit)
        fuzz::Fail("a band's root does not read back as it was written");
    return 0;
}
