/*
 * Turns label text into SDL textures and keeps them between frames. Get looks a label up by its
 * handle and calls Render only when what the texture shows has changed; Render picks one face for
 * the whole text, splits it at hard breaks, wraps each piece with WrapLine and copies the rendered
 * lines into one white sheet with coverage in alpha. Fonts are opened on demand and shared by
 * labels of the same pixel size. EndFrame advances the frame counter that Get stamps on each label
 * it serves, so it has to run once per frame for old textures to be dropped.
 */
#include "engine/sdl/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

// A label texture not drawn for this many frames is dropped.
constexpr uint64_t kKeepFrames = 120;

// Also covers Hangul syllables and the full-width forms, so a line may break between two of those
// without a space.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF) ||
           (c >= 0x2014 && c <= 0x2026);  // dashes, curly quotes and the ellipsis as Chinese text uses them
}

// Closing punctuation: never the first character of a line.
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kSet = U"，。、；：？！）】》」』〉〕”’…—·％～,.;:?!)]}%";
    return kSet.find(c) != std::u32string_view::npos;
}

// Opening punctuation: never the last character of a line.
bool NoLineEnd(char32_t c) {
    static constexpr std::u32string_view kSet = U"（【《「『〈〔“‘([{";
    return kSet.find(c) != std::u32string_view::npos;
}

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Says whether a line may end with `a` and the next begin with `b`. Between "中" and "文" it may,
// between "a" and "b" it may not, and between "a" and "中" it may, since one CJK side is enough.
bool CanBreakBefore(char32_t a, char32_t b) {
    if (IsSpace(b)) return false;  // breaks come after a run of spaces
    // Tested before the space rule below, so a closing mark that follows a space still cannot
    // start a line.
    if (NoLineStart(b) || NoLineEnd(a)) return false;
    if (IsSpace(a)) return true;
    return IsCjk(a) || IsCjk(b);
}

// `offsets` has one entry more than `cps`: "a中" gives two code points and the offsets 0, 1, 4. The
// extra entry lets a range end at the last character without a special case.
struct Decoded {
    std::u32string cps;
    std::vector<size_t> offsets;  // byte offset of each code point, plus the end
};

// The byte count is an upper bound for the code points, so the reserved space suffices. The loop
// ends only because each decoding step moves forward by at least one byte.
Decoded DecodeWithOffsets(std::string_view s) {
    Decoded d;
    d.cps.reserve(s.size());
    d.offsets.reserve(s.size() + 1);
    for (size_t i = 0; i < s.size();) {
        const utf8::Step st = utf8::DecodeAt(s, i);
        d.offsets.push_back(i);
        d.cps.push_back(st.cp);
        i += st.length;
    }
    d.offsets.push_back(s.size());
    return d;
}

}  // namespace

// Greedy: each pass of the outer loop fills one line from `start` and breaks at the last
// opportunity before the overflow. With `maxWidth` 30 and 10 per character, "ab cde" overflows at
// "c"; the last opportunity is also before "c", so "ab" is emitted with its space trimmed and
// "cde" fits the next line.
std::vector<std::string> WrapLine(std::string_view line, int maxWidth,
                                  const std::function<int(char32_t)>& advance) {
    Decoded d = DecodeWithOffsets(line);
    const std::u32string& cp = d.cps;
    size_t n = cp.size();
    std::vector<std::string> out;
    auto emit = [&](size_t from, size_t to) {
        while (to > from && IsSpace(cp[to - 1])) --to;
        // Cuts the original bytes by offset instead of encoding the code points again.
        out.emplace_back(line.substr(d.offsets[from], d.offsets[to] - d.offsets[from]));
    };
    if (maxWidth <= 0) {
        out.emplace_back(line);
        return out;
    }
    size_t start = 0;
    while (start < n) {
        int width = 0;
        size_t lastBreak = start;  // a break opportunity after `start`, if larger
        size_t i = start;
        bool broke = false;
        for (; i < n; ++i) {
            // Updated before the width test, so a break directly in front of the overflowing
            // character counts.
            if (i > start && CanBreakBefore(cp[i - 1], cp[i])) lastBreak = i;
            int w = advance(cp[i]);
            // `i > start` gives every line at least one character; without it a character wider
            // than `maxWidth` would loop forever.
            if (width + w > maxWidth && i > start && !IsSpace(cp[i])) {
                // With no opportunity on the line, such as a long word, the break falls right
                // before the character that overflowed, whatever the punctuation rules say.
                size_t b = lastBreak > start ? lastBreak : i;
                emit(start, b);
                start = b;
                while (start < n && IsSpace(cp[start])) ++start;
                broke = true;
                break;
            }
            width += w;  // spaces may hang past the edge; they are trimmed
        }
        if (!broke) {
            emit(start, n);
            start = n;
        }
    }
    // Reached with nothing emitted only for an empty line, which must still yield one entry so
    // that blank lines keep their height.
    if (out.empty()) out.emplace_back();
    return out;
}

FontFace SystemChineseFace() {
    return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2};
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, Log& log, FontFace primary)
    : renderer_(renderer), log_(log), primary_(std::move(primary)), fallback_(SystemChineseFace()) {
    if (!TTF_WasInit()) TTF_Init();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
        maxTexture_ =
            std::min(info.max_texture_width, info.max_texture_height > 0 ? info.max_texture_height : 4096);
    // One limit serves both width and height. A renderer reporting 16384 is held to 8192, and one
    // reporting no maximum leaves the member's default of 4096.
    maxTexture_ = std::min(maxTexture_, 8192);
    // Marking the fallback as failed when both faces are the same avoids opening the same file
    // twice and searching it again for missing characters.
    if (primary_.path == fallback_.path && primary_.index == fallback_.index) fallbackFailed_ = true;
    std::error_code ec;
    // A missing file is recorded here, so Font never tries to open it and logs no error for it.
    if (!std::filesystem::is_regular_file(fallback_.path, ec)) fallbackFailed_ = true;
}

TextRenderer::~TextRenderer() {
    Clear();
    for (auto& [size, f] : primaryFonts_) TTF_CloseFont(f);
    for (auto& [size, f] : fallbackFonts_) TTF_CloseFont(f);
}

// Ends the life of every Entry reference handed out by Get. Open fonts and the counters stay.
void TextRenderer::Clear() {
    for (auto& [key, c] : labels_)
        if (c.entry.texture) SDL_DestroyTexture(c.entry.texture);
    labels_.clear();
}

// The primary counts as good until an attempt to open it fails, so before the first render this
// can be true for a font that will not open.
bool TextRenderer::fontOk() const {
    return !primaryFailed_ || !fallbackFailed_;
}

// The returned font belongs to the map. A later call for the same face with a new size may close
// it, so callers must not keep the pointer.
TTF_Font* TextRenderer::Font(bool fallback, int pixelSize) {
    auto& fonts = fallback ? fallbackFonts_ : primaryFonts_;
    bool& failed = fallback ? fallbackFailed_ : primaryFailed_;
    const FontFace& face = fallback ? fallback_ : primary_;
    if (failed) return nullptr;
    auto it = fonts.find(pixelSize);
    if (it != fonts.end()) return it->second;
    // Sizes pile up as the window is resized; rendered labels do not need their font.
    if (fonts.size() >= 24) {
        // Opening a 25th size closes the 24 held, and the map starts again with just the new one.
        for (auto& [size, f] : fonts) TTF_CloseFont(f);
        fonts.clear();
    }
    // SDL_ttf sizes in points at 72 dpi, which is one point per pixel.
    TTF_Font* f = TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index);
    if (!f) {
        log_.Error("font " + face.path + " cannot be opened: " + TTF_GetError());
        // One failure rules out the face at every size, which keeps the error from being logged
        // again for each label.
        failed = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts[pixelSize] = f;
    return f;
}

TextRenderer::Entry TextRenderer::Render(const std::string& text, int pixelSize, int wrapWidth,
                                         Alignment alignment, float lineSpacing) {
    Entry e;
    pixelSize = std::clamp(pixelSize, 1, 1000);
    // Use the game's font unless it lacks a character the full face has (text
    // typed at run time, or the font not rebuilt yet).
    bool useFallback = false;
    TTF_Font* font = Font(false, pixelSize);
    if (font && !fallbackFailed_) {
        for (char32_t c : utf8::Decode(text)) {
            if (c < 0x20 || IsSpace(c) || TTF_GlyphIsProvided32(font, Uint32(c))) continue;
            // The face changes for the whole label, not for single characters. The first character
            // the primary lacks decides, and only if the fallback really has it.
            TTF_Font* fb = Font(true, pixelSize);
            if (fb && TTF_GlyphIsProvided32(fb, Uint32(c))) useFallback = true;
            break;
        }
    }
    if (!font || useFallback) font = Font(true, pixelSize);
    if (!font) font = Font(false, pixelSize);
    if (!font) return e;

    // Hard breaks: LF, CR LF, a lone CR.
    std::vector<std::string> hard(1);
    // Works on bytes, which is sound because CR and LF never occur inside a multi-byte UTF-8
    // sequence. "a\r\nb\n" becomes "a", "b" and a final empty line.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            hard.emplace_back();
        } else if (text[i] == '\n') {
            hard.emplace_back();
        } else {
            hard.back() += text[i];
        }
    }
    std::map<char32_t, int> advances;
    auto advance = [&](char32_t c) {
        auto it = advances.find(c);
        if (it != advances.end()) return it->second;
        int adv = 0;
        // A character without metrics is counted as one em wide, so wrapping can still go on.
        if (TTF_GlyphMetrics32(font, Uint32(c), nullptr, nullptr, nullptr, nullptr, &adv) != 0)
            adv = pixelSize;
        advances[c] = adv;
        return adv;
    };
    std::vector<std::string> lines;
    for (const auto& h : hard)
        for (auto& l : WrapLine(h, wrapWidth, advance)) lines.push_back(std::move(l));

    // Negative spacing counts as 0 and the step is at least one pixel. A font skip of 30 at
    // spacing 1.5 gives 45.
    int lineSkip = std::max(1, int(std::lround(float(TTF_FontLineSkip(font)) * std::max(lineSpacing, 0.0f))));
    int fontHeight = TTF_FontHeight(font);
    SDL_Color white{255, 255, 255, 255};
    // Holds one slot per line, null for an empty or failed one, so a slot's index is also its row
    // in the sheet.
    std::vector<SDL_Surface*> surfaces;
    int width = 0;
    for (const auto& l : lines) {
        SDL_Surface* s = nullptr;
        if (!l.empty()) {
            s = TTF_RenderUTF8_Blended(font, l.c_str(), white);
            // The copy loop below reads alpha as the top byte of a 32-bit pixel, which holds only
            // for this layout.
            if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
                s = c;
            }
        }
        if (s) width = std::max(width, s->w);
        surfaces.push_back(s);
    }
    int count = int(lines.size());
    // Lines past the largest texture the renderer takes are left off.
    while (count > 1 && (count - 1) * lineSkip + fontHeight > maxTexture_) --count;
    // The last line takes the full font height, the others one skip each. With a limit of 100, a
    // skip of 30 and a font height of 36, four lines would need 126, so three are kept at 96.
    int height = (count - 1) * lineSkip + fontHeight;
    width = std::min(width, maxTexture_);
    if (width > 0 && height > 0) {
        SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (sheet) {
            // White everywhere, coverage in alpha; overlapping lines (spacing
            // under 1) keep the larger coverage rather than blending twice.
            SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 255, 255, 255, 0));
            float ax = AlignX(alignment);
            for (int li = 0; li < count; ++li) {
                SDL_Surface* s = surfaces[size_t(li)];
                if (!s) continue;
                // Shares out the spare width: a 120-pixel line in a 200-pixel sheet starts at 40
                // when the factor is 0.5. It turns negative when a line is wider than the capped
                // sheet, hence the bounds check on `dx`.
                int x0 = int(std::lround(float(width - s->w) * ax));
                int y0 = li * lineSkip;
                SDL_LockSurface(s);
                for (int y = 0; y < s->h && y0 + y < height; ++y) {
                    auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                                std::ptrdiff_t(y) * s->pitch);
                    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(sheet->pixels) +
                                                          std::ptrdiff_t(y0 + y) * sheet->pitch);
                    for (int x = 0; x < s->w; ++x) {
                        int dx = x0 + x;
                        if (dx < 0 || dx >= width) continue;
                        Uint32 a = src[x] >> 24, b = dst[dx] >> 24;
                        if (a > b) dst[dx] = (a << 24) | 0x00FFFFFFu;
                    }
                }
                SDL_UnlockSurface(s);
            }
            e.texture = SDL_CreateTextureFromSurface(renderer_, sheet);
            if (e.texture) {
                SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
                // Drawn at its own size it is copied pixel for pixel; a label
                // being scaled (a panel zooming in) is filtered smoothly.
                SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
                e.width = width;
                e.height = height;
            } else {
                log_.Error(std::string("label texture: ") + SDL_GetError());
            }
            SDL_FreeSurface(sheet);
        }
    }
    for (SDL_Surface* s : surfaces)
        if (s) SDL_FreeSurface(s);
    ++renderCount_;
    return e;
}

// The reference stays valid while other labels are added, since map nodes do not move, but its
// contents change when this label is rendered again and it dies when EndFrame or Clear removes the
// label.
const TextRenderer::Entry& TextRenderer::Get(const Text& label, int pixelSize, int wrapWidth) {
    Handle h = label.handle();
    Cached& c = labels_[{h.index, h.generation}];
    c.lastUsed = frame_;
    if (c.version == label.version() && c.pixelSize == pixelSize && c.wrapWidth == wrapWidth) return c.entry;
    // Reached when the version or the size differs. After a change of colour alone all these
    // fields still match, so the texture is kept and only the stored version moves on. Version 0
    // marks a slot not yet filled.
    bool sameLook = c.version != 0 && c.pixelSize == pixelSize && c.wrapWidth == wrapWidth &&
                    c.text == label.text() && c.alignment == label.alignment() &&
                    c.lineSpacing == label.lineSpacing();
    if (!sameLook) {
        if (c.entry.texture) SDL_DestroyTexture(c.entry.texture);
        // A failed render is stored too, as an entry without a texture, and is not tried again
        // until the label or the requested size changes.
        c.entry = Render(label.text(), pixelSize, wrapWidth, label.alignment(), label.lineSpacing());
        c.text = label.text();
        c.alignment = label.alignment();
        c.lineSpacing = label.lineSpacing();
        // Keeps the size as requested, not as clamped in Render, so the comparison on the next
        // call matches.
        c.pixelSize = pixelSize;
        c.wrapWidth = wrapWidth;
    }
    c.version = label.version();
    return c.entry;
}

// Searches all labels one by one. The text pointer in the result points into the cache and lasts
// only as long as that label's slot.
std::optional<TextRenderer::Look> TextRenderer::Describe(const SDL_Texture* texture) const {
    for (const auto& [key, c] : labels_)
        if (c.entry.texture == texture)
            return Look{&c.text, c.pixelSize, c.wrapWidth, c.alignment, c.lineSpacing};
    return std::nullopt;
}

int TextRenderer::EndFrame() {
    ++frame_;
    // Sweeps only on every 30th frame, so a label can outlive the limit a little: last used at
    // frame 10, it survives the sweep at 120 (age 110) and goes at 150 (age 140).
    if (frame_ % 30 != 0) return 0;
    int dropped = 0;
    for (auto it = labels_.begin(); it != labels_.end();) {
        bool gone = !HandleTable::Resolve(Handle{it->first.first, it->first.second});
        if (gone || frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.entry.texture) SDL_DestroyTexture(it->second.entry.texture);
            it = labels_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace eng
