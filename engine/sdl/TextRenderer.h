// Text labels as textures: the game's Simplified Chinese font (cut at build
// time to the characters the game shows) opened once per pixel size, lines
// broken at the label's width (between any two CJK characters, at spaces
// elsewhere, keeping closing punctuation off the start of a line and opening
// punctuation off its end), and one texture per label kept until the label's
// text, size, wrap width or pixel scale changes. Glyphs are drawn white and
// tinted when drawn, so a colour or fade change costs nothing.
// Owned by the Painter; one per renderer.
//
// Sections: Font lookup · Line breaking · Label textures
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Alignment.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class Log;
class Text;

// --- Font lookup ---
struct FontFace {
    std::string path;
    int index = 0;  // face in a collection
};
// The system's full Simplified Chinese face (face 2 of the Noto CJK collection),
// used when the game's font is not built yet and for characters it lacks.
FontFace SystemChineseFace();

// --- Line breaking ---
// Splits one line (no hard breaks in it) into lines at most `maxWidth` wide,
// measuring each character with `advance`. maxWidth <= 0: no wrapping.
// Spaces where a line breaks are dropped. A single character wider than the
// width gets a line of its own.
std::vector<std::string> WrapLine(std::string_view line, int maxWidth,
                                  const std::function<int(char32_t)>& advance);

// --- Label textures ---
class TextRenderer {
  public:
    TextRenderer(SDL_Renderer* renderer, Log& log, FontFace primary);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;  // null: nothing to draw (empty text)
        int width = 0, height = 0;       // pixels
    };
    // The label's lines rendered at `pixelSize` pixels per em, wrapped at
    // `wrapWidth` pixels (0: no wrapping). Each line is aligned inside the
    // texture; the caller places the texture in the label's box.
    const Entry& Get(const Text& label, int pixelSize, int wrapWidth);
    // Renders text without a label (for tools and tests).
    Entry Render(const std::string& text, int pixelSize, int wrapWidth, Alignment alignment,
                 float lineSpacing);

    // Drops the textures of labels that were not drawn in the last frames, or
    // are gone; says how many it dropped.
    int EndFrame();
    void Clear();
    size_t size() const { return labels_.size(); }
    int renderCount() const { return renderCount_; }
    const FontFace& primary() const { return primary_; }
    // What a label texture of this renderer shows, or null (benchmarks name
    // what a frame drew with this).
    struct Look {
        const std::string* text = nullptr;
        int pixelSize = 0, wrapWidth = 0;
        Alignment alignment = Alignment::TopLeft;
        float lineSpacing = 1;
    };
    std::optional<Look> Describe(const SDL_Texture* texture) const;
    bool fontOk() const;

  private:
    TTF_Font* Font(bool fallback, int pixelSize);
    struct Cached {
        Entry entry;
        uint64_t version = 0;
        int pixelSize = 0, wrapWidth = 0;
        // What the texture shows, so a change of colour alone (which bumps the
        // version but is applied as a tint) does not render again.
        std::string text;
        Alignment alignment = Alignment::TopLeft;
        float lineSpacing = 1;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    Log& log_;
    FontFace primary_, fallback_;
    bool primaryFailed_ = false, fallbackFailed_ = false;
    std::map<int, TTF_Font*> primaryFonts_, fallbackFonts_;
    std::map<std::pair<uint32_t, uint32_t>, Cached> labels_;  // by the label's handle
    int maxTexture_ = 4096;
    uint64_t frame_ = 0;
    int renderCount_ = 0;
};

}  // namespace eng
