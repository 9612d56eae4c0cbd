// A large SVG made in bands side by side comes out as the whole raster would:
// the same size and layout, the same pixels but for a hair along some curves.
// Documents a band would change (lengths against the viewport, another way of
// placing the picture) are made whole.
#include "engine/sdl/SvgBands.h"
#include "engine/sdl/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace {

namespace fs = std::filesystem;
using eng::RasteriseSvgText;

// Owns one surface and frees it at the end of the scope. A null pointer is allowed, since
// SDL_FreeSurface ignores null, so a failed raster can be wrapped first and checked afterwards.
// Copying is deleted because two owners would free the same surface twice.
struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(SDL_Surface* p) : s(p) {}
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// How far two rasters of the same size are apart, channel by channel.
struct Difference {
    int largest = 0;
    double over8 = 0;  // share of channel values more than 8 apart
};
// Walks every byte of every pixel of `a` and reads the same place in `b`. Both must therefore have
// the same size, four bytes a pixel and at least one pixel; callers check the sizes first. It
// compares bytes by position, so two different channel orders would count as differences.
Difference Compare(const SDL_Surface* a, const SDL_Surface* b) {
    Difference d;
    long over = 0, all = 0;
    for (int y = 0; y < a->h; ++y) {
        // Each surface steps by its own pitch, as rows may carry padding that is not part of the
        // picture. The row offset is computed in ptrdiff_t so that a large raster does not
        // overflow an int.
        const auto* ra = static_cast<const Uint8*>(a->pixels) + std::ptrdiff_t(y) * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + std::ptrdiff_t(y) * b->pitch;
        for (int x = 0; x < a->w * 4; ++x, ++all) {
            const int v = std::abs(int(ra[x]) - int(rb[x]));
            d.largest = std::max(d.largest, v);
            // The comparison adds 1 or 0. A difference of exactly 8 is not counted; 9 is.
            over += v > 8;
        }
    }
    d.over8 = double(over) / double(all);
    return d;
}

// The reference the bands are measured against: SDL_image draws the text in one go. Height 0 lets
// it work out the height from the picture's own proportions, so 192 x 108 at width 480 gives 270
// rows. The caller owns the result, which is null when the text cannot be drawn.
SDL_Surface* WholeRaster(const std::string& text, int rasterW) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, rasterW, 0);
    // The SVG loader leaves the stream open, so it is closed here whether or not a surface came
    // back.
    SDL_RWclose(rw);
    return s;
}

// Banded and whole: the same size and layout, and close.
void ExpectClose(const std::string& text, int rasterW, int threads, const std::string& what) {
    Surface whole(WholeRaster(text, rasterW));
    Surface banded(RasteriseSvgText(text, rasterW, threads));
    // A failed ASSERT leaves only this helper, so a caller's loop goes on to its next case. The
    // size and format checks have to come before Compare, which uses the first surface's width and
    // height to read both.
    ASSERT_TRUE(whole.s && banded.s) << what;
    ASSERT_EQ(banded.s->w, whole.s->w) << what;
    ASSERT_EQ(banded.s->h, whole.s->h) << what;
    ASSERT_EQ(banded.s->format->format, whole.s->format->format) << what;
    const Difference d = Compare(whole.s, banded.s);
    // At most one channel value in a thousand may be more than 8 apart. For a 1920 x 1080 raster
    // that is 8,294 of 8,294,400 values. The largest single difference is only reported, not
    // limited.
    EXPECT_LE(d.over8, 0.001) << what << ": largest difference " << d.largest;
}

// Stripes one unit high in four colours, over a viewBox that does not start
// at the origin: a band placed a row off differs on every stripe's edge.
std::string Stripes(const std::string& rootAttrs, float x0, float y0, int rows) {
    // The root attributes go in as given, so the caller must pass an origin and row count that
    // match its own viewBox; otherwise part of the picture stays empty and tests nothing.
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttrs + ">";
    const char* colours[] = {"#c0392b", "#2e86c1", "#f4d03f", "#1e8449"};
    // Neighbouring stripes never share a colour, and a shift of one, two or three stripes changes
    // every stripe. The colours repeat after four, so a shift of exactly four would show only at
    // the ends and on the circle.
    for (int i = 0; i < rows; ++i)
        s += "<rect x=\"" + std::to_string(x0) + "\" y=\"" + std::to_string(y0 + float(i)) +
             "\" width=\"1000\" height=\"1\" fill=\"" + colours[i % 4] + "\"/>";
    // The ring adds curved, smoothed edges across many stripes: its stroke runs from 2 to 38 units
    // below the top.
    s += "<circle cx=\"" + std::to_string(x0 + 40) + "\" cy=\"" + std::to_string(y0 + 20) +
         "\" r=\"17\" fill=\"none\" stroke=\"#222\" stroke-width=\"2\"/></svg>";
    return s;
}

TEST(SvgBandsTest, EveryLargeArtPictureMadeInBandsMatchesItsWholeRaster) {
    int checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(JX_ASSET_DIR) / "art")) {
        if (e.path().extension() != ".svg") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto root = eng::svgbands_detail::ReadRoot(text);
        if (root.width < 1280) continue;  // drawn small: never large enough to band
        // This does not stop the test, so a large picture that cannot be banded is reported and
        // still compared.
        EXPECT_TRUE(root.bandable) << e.path();
        ExpectClose(text, 1440, 4, e.path().string());
        ++checked;
    }
    // Without this count the test would pass on an empty folder or when every picture was skipped
    // as small.
    EXPECT_GT(checked, 0) << "no large picture under " << JX_ASSET_DIR;
}

// In the first case a stripe is 1600 / 150 = 10.67 raster rows high, so most stripe edges fall
// inside a pixel row and a small error in a band's offset changes the blended colours there.
TEST(SvgBandsTest, BandsLandOnTheirOwnRowsWhateverTheViewBoxAndRowCount) {
    struct Case {
        const char* what;
        std::string text;
        int rasterW, threads;
    } cases[] = {
        {"a viewBox off the origin, scaled up",
         Stripes("width=\"300\" height=\"200\" viewBox=\"50 -20 150 100\"", 50, -20, 100), 1600, 4},
        {"no viewBox", Stripes("width=\"160\" height=\"90\"", 0, 0, 90), 1920, 4},
        {"rows that do not divide by the bands",
         Stripes("width=\"1000\" height=\"997\" viewBox=\"0 0 1000 997\"", 0, 0, 997), 1117, 3},
        {"sizes in px and a comma-separated viewBox",
         Stripes("width=\"200px\" height=\"100px\" viewBox=\"0,0,200,100\"", 0, 0, 100), 1800, 2},
        {"a declaration, a comment and a doctype first",
         "<?xml version=\"1.0\"?>\n<!-- <svg width=\"9\"> in a comment -->\n<!DOCTYPE svg>\n" +
             Stripes("width=\"192\" height=\"108\"", 0, 0, 108),
         1920, 4},
    };
    for (const Case& c : cases) {
        // Checked first because a picture that is not bandable is made whole, and the comparison
        // below would then pass without testing any band.
        ASSERT_TRUE(eng::svgbands_detail::ReadRoot(c.text).bandable) << c.what;
        ExpectClose(c.text, c.rasterW, c.threads, c.what);
    }
}

TEST(SvgBandsTest, BandsAreStackedInTheLayoutAskedForWithTheSamePixels) {
    const std::string text = Stripes("width=\"192\" height=\"108\"", 0, 0, 108);
    Surface own(RasteriseSvgText(text, 1920, 4));
    Surface argb(RasteriseSvgText(text, 1920, 4, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(own.s && argb.s);
    EXPECT_EQ(argb.s->format->format, Uint32(SDL_PIXELFORMAT_ARGB8888));
    // SDL's own conversion of the default raster is the expected result. No tolerance is needed:
    // both calls draw the same text with the same width and thread count, so only the order of the
    // channels may differ.
    Surface converted(SDL_ConvertSurfaceFormat(own.s, SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_TRUE(converted.s);
    EXPECT_EQ(Compare(converted.s, argb.s).largest, 0);
}

TEST(SvgBandsTest, WhatABandWouldChangeOrTooSmallAPictureIsMadeWhole) {
    // This closes the svg element, so the texts that use it supply only the opening part.
    const std::string shapes = "<rect width=\"100\" height=\"50\" fill=\"#2e86c1\"/></svg>";
    struct Case {
        const char* what;
        std::string text;
        bool bandable;
        // Wide enough for bands unless a case says otherwise. The last case sets 640 to show that
        // a bandable root alone is not enough.
        int rasterW = 1920;
    } cases[] = {
        {"a length in percent",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\"><rect width=\"100%\" "
         "height=\"50%\" fill=\"#c0392b\"/></svg>",
         false},
        {"a gradient in user space by percent",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\"><linearGradient id=\"g\" "
         "gradientUnits=\"userSpaceOnUse\" y2=\"100%\"><stop offset=\"0\"/></linearGradient>" +
             shapes,
         false},
        {"a size in centimetres",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10cm\" height=\"5cm\">" + shapes, false},
        {"a size no float holds",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e70\" height=\"1e70\">" + shapes, false},
        {"a size too small for a float",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"1e-60\">" + shapes, false},
        {"a viewBox too small for its scale",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e30\" height=\"1e30\" viewBox=\"0 0 1e-30 1e-30\">" +
             shapes,
         false},
        {"a size missing", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 192 108\">" + shapes,
         false},
        {"its own aspect ratio rule",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\" viewBox=\"0 0 192 108\" "
         "preserveAspectRatio=\"none\">" +
             shapes,
         false},
        {"a viewBox of another shape",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\" viewBox=\"0 0 100 100\">" +
             shapes,
         false},
        {"a root tag that is not all attributes",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" ' width=\"192\" height=\"108\">" + shapes, false},
        {"a size with a NUL in it",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108" + std::string(1, '\0') + "'\">" +
             shapes,
         false},
        {"a size given twice",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\" width=\"50\">" + shapes, false},
        {"an svg inside",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\"><svg width=\"50\"/>" +
             shapes,
         false},
        {"no svg root", "<html><svg width=\"192\" height=\"108\">" + shapes, false},
        {"gradient fractions in percent",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\"><linearGradient id=\"g\" "
         "x2=\"0%\" y2=\"100%\"><stop offset=\"50%\" stop-color=\"#fff\"/></linearGradient>" +
             shapes,
         true},
        {"too small to band",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\">" + shapes, true, 640},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::svgbands_detail::ReadRoot(c.text).bandable, c.bandable) << c.what;
        // Only a picture that is really made in bands gets the tolerance. Everything else,
        // including the bandable one at width 640, falls through to the exact comparison.
        if (c.bandable && c.rasterW >= 1920) {
            ExpectClose(c.text, c.rasterW, 4, c.what);
            continue;
        }
        // Made whole: the very raster SDL_image makes.
        Surface whole(WholeRaster(c.text, c.rasterW));
        Surface made(RasteriseSvgText(c.text, c.rasterW, 4));
        // Some of these roots may give no raster at all. That is accepted as long as both ways
        // fail together, and there is then nothing more to compare.
        ASSERT_EQ(bool(whole.s), bool(made.s)) << c.what;
        if (!whole.s) continue;
        ASSERT_EQ(made.s->w, whole.s->w) << c.what;
        ASSERT_EQ(made.s->h, whole.s->h) << c.what;
        EXPECT_EQ(Compare(whole.s, made.s).largest, 0) << c.what;
    }
}

TEST(SvgBandsTest, TextThatIsNoPictureGivesNothingAndNoCrash) {
    // In the last text the first > sits inside the quoted height, so a reader that ended the root
    // tag there would cut the value in half.
    for (const std::string& text : {std::string(), std::string("not a picture"), std::string("<svg"),
                                    std::string("<svg width=\"1920\" height=\"1080\""),
                                    std::string("<svg width='1920' height=\"1080>\"><rect/>")}) {
        SDL_Surface* s = RasteriseSvgText(text, 1920, 4);
        // Either outcome passes, null or a surface with some width; what matters is that the call
        // returns. Freeing null afterwards does nothing.
        if (s) {
            EXPECT_GT(s->w, 0) << text;
        }
        SDL_FreeSurface(s);
    }
}

// A raster put in the texture's layout has the pixels SDL's own conversion
// gives. Where only red and blue trade places it keeps its pixel memory (no
// second copy of a large raster); one whose pixels it does not own is copied,
// and those pixels are left as they were.
TEST(RasterLayoutTest, ARasterInTheTexturesLayoutHasSDLsConvertedPixels) {
    const std::string text = Stripes("width=\"192\" height=\"108\"", 0, 0, 108);
    struct Case {
        const char* what;
        Uint32 from, to;
        // Whether the result must still use the very pixel memory that was handed in.
        bool inPlace;
    } cases[] = {
        {"the rasteriser's RGBA to ARGB", SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888, true},
        {"ARGB back to RGBA", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32, true},
        {"RGBA bytes to RGBA8888 words (alpha moves too)", SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA8888,
         false},
        {"RGBA to 3 bytes a pixel", SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB24, false},
        {"already in that layout", SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA32, true},
    };
    Surface made(WholeRaster(text, 480));
    ASSERT_TRUE(made.s);
    for (const Case& c : cases) {
        Surface from(SDL_ConvertSurfaceFormat(made.s, c.from, 0));
        Surface expected(SDL_ConvertSurfaceFormat(from.s, c.to, 0));
        ASSERT_TRUE(from.s && expected.s) << c.what;
        // InLayout is given a duplicate because the test does not free `given` itself and keeps
        // only the surface that comes back. The duplicate owns its pixels, which is what allows
        // the swap in place.
        SDL_Surface* given = SDL_DuplicateSurface(from.s);
        // The address is noted before the call, since `given` must not be used after it.
        const void* pixels = given->pixels;
        Surface out(eng::InLayout(given, c.to));
        ASSERT_TRUE(out.s) << c.what;
        EXPECT_EQ(out.s->format->format, c.to) << c.what;
        EXPECT_EQ(out.s->pixels == pixels, c.inPlace) << c.what;
        // The byte comparison below covers whole rows, so the row lengths must agree first: 480
        // pixels take 1,920 bytes at four bytes each and 1,440 at three.
        ASSERT_EQ(out.s->pitch, expected.s->pitch) << c.what;
        EXPECT_EQ(std::memcmp(out.s->pixels, expected.s->pixels, size_t(out.s->pitch) * size_t(out.s->h)), 0)
            << c.what;
    }
    // Pixels it does not own (a surface over the caller's memory) are not
    // swapped under the caller: a converted copy comes back.
    Surface rgba(SDL_ConvertSurfaceFormat(made.s, SDL_PIXELFORMAT_RGBA32, 0));
    std::vector<Uint8> mine(
        static_cast<const Uint8*>(rgba.s->pixels),
        static_cast<const Uint8*>(rgba.s->pixels) + size_t(rgba.s->pitch) * size_t(rgba.s->h));
    const std::vector<Uint8> before = mine;
    // This surface only borrows the vector's memory, and freeing it leaves that memory alone. The
    // vector has to outlive every use of the surface.
    SDL_Surface* over = SDL_CreateRGBSurfaceWithFormatFrom(mine.data(), rgba.s->w, rgba.s->h, 32,
                                                           rgba.s->pitch, SDL_PIXELFORMAT_RGBA32);
    Surface copied(eng::InLayout(over, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(copied.s);
    EXPECT_NE(copied.s->pixels, static_cast<void*>(mine.data()));
    EXPECT_EQ(copied.s->format->format, Uint32(SDL_PIXELFORMAT_ARGB8888));
    // A fresh address alone would not prove the caller's bytes were untouched, as they could be
    // swapped first and copied afterwards; this compares them with the copy taken before the call.
    EXPECT_TRUE(mine == before);
}

}  // namespace
