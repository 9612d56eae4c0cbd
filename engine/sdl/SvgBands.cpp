#include "engine/sdl/SvgBands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

namespace svgbands_detail {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of the tag that starts at `at` (the index of its '>'), skipping
// quoted attribute values; npos when it never ends.
size_t TagEnd(const std::string& t, size_t at) {
    char quote = 0;
    for (size_t i = at; i < t.size(); ++i) {
        const char c = t[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string::npos;
}

struct Attr {
    std::string name, value;
    size_t begin = 0, end = 0;  // the whole `name="value"`, leading space included
};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.';
}

// A start tag read strictly, from its '<': the element's name, then
// `name="value"` pairs (either quote) each after white space, then '>' or
// "/>". Anything else (an unquoted value, a value holding '<' or a NUL, two
// pairs run together) is not read, so no root is cut that the rasteriser
// might read another way.
struct StartTag {
    std::vector<Attr> attrs;
    size_t end = 0;      // the index of its '>'
    bool empty = false;  // "/>"
};
std::optional<StartTag> ReadStartTag(const std::string& t, size_t begin) {
    StartTag tag;
    size_t i = begin + 1;
    while (i < t.size() && IsNameChar(t[i])) ++i;
    for (;;) {
        const size_t start = i;
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i >= t.size()) return std::nullopt;
        if (t[i] == '>') {
            tag.end = i;
            return tag;
        }
        if (t[i] == '/') {
            if (i + 1 >= t.size() || t[i + 1] != '>') return std::nullopt;
            tag.end = i + 1;
            tag.empty = true;
            return tag;
        }
        if (i == start || !IsNameChar(t[i])) return std::nullopt;
        Attr a;
        const size_t nameAt = i;
        while (i < t.size() && IsNameChar(t[i])) ++i;
        a.name = t.substr(nameAt, i - nameAt);
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i >= t.size() || t[i] != '=') return std::nullopt;
        ++i;
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) return std::nullopt;
        const char q = t[i++];
        const size_t valueAt = i;
        while (i < t.size() && t[i] != q) {
            if (t[i] == '<' || t[i] == '\0') return std::nullopt;
            ++i;
        }
        if (i >= t.size()) return std::nullopt;
        a.value = t.substr(valueAt, i - valueAt);
        ++i;
        a.begin = start;
        a.end = i;
        tag.attrs.push_back(std::move(a));
    }
}

// A plain length in pixels ("1920", "1920px", " 1080.5 "); false for anything
// else (percent, other units), which the rasteriser reads against the viewport.
bool PlainLength(const std::string& v, float& out) {
    const char* s = v.c_str();
    char* end = nullptr;
    const double d = std::strtod(s, &end);
    if (end == s || !std::isfinite(d) || d <= 0) return false;
    std::string rest(static_cast<const char*>(end), v.c_str() + v.size());
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return IsSpace(c); }), rest.end());
    if (!rest.empty() && rest != "px") return false;
    out = float(d);
    return std::isfinite(out) && out > 0;  // 1e70 and 1e-60 are doubles but no floats
}

bool ReadViewBox(const std::string& v, float& x, float& y, float& w, float& h) {
    std::string s = v;
    std::replace(s.begin(), s.end(), ',', ' ');
    char tail = 0;
    if (std::sscanf(s.c_str(), " %f %f %f %f %c", &x, &y, &w, &h, &tail) != 4) return false;
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

bool IsGradientTag(const std::string& name) {
    return name == "linearGradient" || name == "radialGradient" || name == "stop";
}

}  // namespace

Root ReadRoot(const std::string& t) {
    Root root;
    // The root: the first element, after any declaration, comments and doctype.
    size_t i = 0;
    if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    for (;;) {
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (t.compare(i, 4, "<!--") == 0) {
            i = t.find("-->", i + 4);
            if (i == std::string::npos) return root;
            i += 3;
        } else if (t.compare(i, 2, "<?") == 0) {
            i = t.find("?>", i + 2);
            if (i == std::string::npos) return root;
            i += 2;
        } else if (t.compare(i, 2, "<!") == 0) {
            i = TagEnd(t, i);
            if (i == std::string::npos) return root;
            ++i;
        } else {
            break;
        }
    }
    if (t.compare(i, 4, "<svg") != 0 || i + 4 >= t.size() || !(IsSpace(t[i + 4]) || t[i + 4] == '>'))
        return root;
    root.tagBegin = i;
    const std::optional<StartTag> tag = ReadStartTag(t, i);
    if (!tag || tag->empty) return root;  // not read, or an empty document
    root.tagEnd = tag->end;

    bool haveW = false, haveH = false, haveBox = false;
    for (const Attr& a : tag->attrs) {
        if (a.name == "width" || a.name == "height" || a.name == "viewBox")
            root.sizeAttrs.push_back({a.begin, a.end});
        if (a.name == "width") {
            if (haveW || !PlainLength(a.value, root.width)) return root;
            haveW = true;
        } else if (a.name == "height") {
            if (haveH || !PlainLength(a.value, root.height)) return root;
            haveH = true;
        } else if (a.name == "viewBox") {
            if (haveBox || !ReadViewBox(a.value, root.vx, root.vy, root.vw, root.vh)) return root;
            haveBox = true;
        } else if (a.name == "preserveAspectRatio" || a.name == "style") {
            return root;  // placing or sizing the picture another way
        }
    }
    if (!haveW || !haveH) return root;
    if (!haveBox) root.vx = 0, root.vy = 0, root.vw = root.width, root.vh = root.height;
    // One scale for both axes, so a strip of rows is a strip of the viewBox.
    const float sx = root.width / root.vw, sy = root.height / root.vh;
    if (!(std::isfinite(sx) && sx > 0 && std::fabs(sx - sy) <= 1e-4f * sx)) return root;

    // Lengths in percent are read against the viewport, which a band changes;
    // gradients' own fractions (stops, bounding-box coordinates) are not.
    for (size_t at = t.find('<', root.tagEnd); at != std::string::npos; at = t.find('<', at + 1)) {
        if (t.compare(at, 4, "<!--") == 0) {
            at = t.find("-->", at);
            if (at == std::string::npos) break;
            continue;
        }
        const size_t end = TagEnd(t, at);
        if (end == std::string::npos) return root;
        size_t n = at + 1;
        while (n < end && !IsSpace(t[n]) && t[n] != '/' && t[n] != '>') ++n;
        const std::string name = t.substr(at + 1, n - at - 1);
        if (name == "svg" || name == "style") return root;  // nested viewports, style sheets
        const bool percent = std::find(t.begin() + std::ptrdiff_t(at), t.begin() + std::ptrdiff_t(end),
                                       '%') != t.begin() + std::ptrdiff_t(end);
        if (percent) {
            if (!IsGradientTag(name)) return root;
            if (t.substr(at, end - at).find("userSpaceOnUse") != std::string::npos) return root;
        }
        at = end;
    }
    root.bandable = true;
    return root;
}

std::string BandDocument(const std::string& text, const Root& root, float scale, int r0, int r1) {
    // The root tag without its size and viewBox, which the band sets anew.
    std::string doc;
    doc.reserve(text.size() + 96);
    size_t from = 0;
    for (const auto& [begin, end] : root.sizeAttrs) {
        doc.append(text, from, begin - from);
        from = end;
    }
    doc.append(text, from, root.tagEnd - from);
    const float perUnit = scale * root.width / root.vw;  // raster pixels per viewBox unit
    char size[192];
    std::snprintf(size, sizeof size, " width=\"%.9g\" height=\"%.9g\" viewBox=\"%.9g %.9g %.9g %.9g\"",
                  double(root.width), double(float(r1 - r0) / scale), double(root.vx),
                  double(root.vy + float(r0) / perUnit), double(root.vw), double(float(r1 - r0) / perUnit));
    doc += size;
    doc.append(text, root.tagEnd, std::string::npos);
    return doc;
}

}  // namespace svgbands_detail

namespace {

SDL_Surface* Whole(const std::string& text, int rasterW) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, rasterW, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    return s;
}

}  // namespace

SDL_Surface* RasteriseSvgText(const std::string& text, int rasterW, int threads, uint32_t format) {
    using svgbands_detail::Root;
    if (threads <= 1 || rasterW <= 0) return Whole(text, rasterW);
    const Root root = svgbands_detail::ReadRoot(text);
    if (!root.bandable) return Whole(text, rasterW);
    // The size SDL_image gives the whole picture, worked out the same way.
    const float scale = float(rasterW) / root.width;
    const float fw = std::ceil(root.width * scale), fh = std::ceil(root.height * scale);
    // No larger than a texture can be (a document 1 wide and 10^30 high is
    // left to SDL_image to refuse).
    if (!(fw >= 1 && fw <= float(kSvgMaxSide) && fh >= 1 && fh <= float(kSvgMaxSide)))
        return Whole(text, rasterW);
    const int w = int(fw), h = int(fh);
    if (int64_t(w) * h < kSvgBandFromPixels) return Whole(text, rasterW);
    const int bands = std::min(threads, h);

    const float perUnit = scale * root.width / root.vw;  // raster pixels per viewBox unit
    if (!(std::isfinite(perUnit) && perUnit > 0 && std::isfinite(root.vy + float(h) / perUnit)))
        return Whole(text, rasterW);

    // Where each band starts. An edge that falls exactly on one of the
    // rasteriser's sample lines (a rect at y=866 drawn at 3/4 scale) is read
    // one way or the other by a rounding error; bands that start on a row
    // a whole number of viewBox units down keep every coordinate exact, so
    // such edges come out as in the whole raster.
    int step = 1;
    for (int m = 1; m <= 64; ++m) {
        const double units = double(m) / double(perUnit);
        if (std::fabs(units - std::round(units)) < 1e-4) {
            step = m;
            break;
        }
    }
    std::vector<int> starts(size_t(bands) + 1, h);
    for (int i = 0; i < bands; ++i) starts[size_t(i)] = std::min(h, (h * i / bands) / step * step);
    const auto rowsOf = [&](int i) { return std::make_pair(starts[size_t(i)], starts[size_t(i) + 1]); };

    std::vector<SDL_Surface*> made(size_t(bands), nullptr);
    auto band = [&](int i) {
        const auto [r0, r1] = rowsOf(i);
        if (r1 <= r0) return;  // empty: the step is longer than a band
        made[size_t(i)] = Whole(svgbands_detail::BandDocument(text, root, scale, r0, r1), rasterW);
    };
    std::vector<std::thread> helpers;
    int onCaller = 0;  // bands no thread could be started for
    for (int i = 1; i < bands; ++i) {
        try {
            helpers.emplace_back(band, i);
        } catch (const std::system_error&) {
            onCaller = bands - i;
            break;
        }
    }
    band(0);
    for (int i = bands - onCaller; i < bands; ++i) band(i);
    for (auto& t : helpers) t.join();

    // Every band there, of the width and layout planned and at least its rows.
    const SDL_Surface* first = nullptr;
    bool ok = true;
    for (int i = 0; i < bands; ++i) {
        const auto [r0, r1] = rowsOf(i);
        const SDL_Surface* s = made[size_t(i)];
        if (r1 <= r0) continue;
        if (!first) first = s;
        ok = ok && s && first && s->w >= w && s->h >= r1 - r0 && s->format->BytesPerPixel == 4 &&
             s->format->format == first->format->format;
    }
    // Stacked straight into the layout asked for: no whole-picture copy to convert afterwards.
    const Uint32 layout = format != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(format) == 4 &&
                                  !SDL_ISPIXELFORMAT_FOURCC(format)
                              ? format
                              : (first ? first->format->format : Uint32(SDL_PIXELFORMAT_UNKNOWN));
    SDL_Surface* out = ok && first ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, layout) : nullptr;
    for (int i = 0; i < bands && out; ++i) {
        const auto [r0, r1] = rowsOf(i);
        SDL_Surface*& s = made[size_t(i)];
        if (r1 <= r0) continue;
        Uint8* to = static_cast<Uint8*>(out->pixels) + std::ptrdiff_t(r0) * out->pitch;
        SDL_LockSurface(s);
        // A plain copy of the rows when the layouts are the same.
        if (SDL_ConvertPixels(w, r1 - r0, s->format->format, s->pixels, s->pitch, layout, to, out->pitch) !=
            0) {
            SDL_UnlockSurface(s);
            SDL_FreeSurface(out);
            out = nullptr;
            break;
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);  // each band goes as soon as it is stacked
        s = nullptr;
    }
    for (SDL_Surface* s : made) SDL_FreeSurface(s);
    // A band that did not come out as planned: the picture is made whole instead.
    return out ? out : Whole(text, rasterW);
}

}  // namespace eng
