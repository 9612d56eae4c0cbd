// Draws one World's scene into the renderer's current target: the field
// world through the main Camera2D (sprites in sorting order), then the
// interface canvas on top (images and labels in scene order, with their
// group alpha). The target shows the whole 1920 × 1080 canvas at any pixel
// size, and pictures and text are rasterised at that size so they stay sharp.
// A frame is made in two steps: Prepare walks the scene into a list of copies
// and fills, and tells whether it differs from the list last rendered (a still
// scene need not be drawn again); Render puts the list on the target.
// Owned by the Presenter (and by the draw benchmark); reads the scene, never
// changes it.
//
// Sections: Whole frame · Single items · Caches · Inspection
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Values.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/sdl/TextureCache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class World;
class SceneObject;
class Text;
class Camera2D;
struct CanvasElement;

class Painter {
  public:
    Painter(SDL_Renderer* renderer, World& world, FontFace font);

    // --- Whole frame ---
    // Lists what the frame shows on a target of `targetW` × `targetH` pixels
    // (16:9; the whole canvas), rasterising the pictures and labels it needs.
    // True when the target must be drawn again: the list differs from the one
    // last rendered, or the target's pixels were lost (Invalidate).
    bool Prepare(int targetW, int targetH);
    // Clears the current target and draws the list the last Prepare made.
    void Render();
    // Prepare and Render at once.
    void DrawWorld(int targetW, int targetH);
    // The target no longer holds the last rendered list: the next Prepare says so.
    void Invalidate() { invalid_ = true; }
    // Ends a drawn frame for the caches (drops what was not drawn for a while).
    // About once a second, when textures were dropped, the allocator is asked
    // to give the pages they freed back to the system: pictures and labels of
    // many sizes come and go (the fair's customers and their lines) between
    // allocations that stay, and the freed pages between them would otherwise
    // stay resident, the process growing slowly over a long session.
    void EndFrame();
    // How many times EndFrame gave freed memory back.
    int memoryReturns() const { return memoryReturns_; }

    // --- Single items (canvas units: origin at the centre, y up) ---
    // These add to the frame's list; Render draws them.
    // Draws `picture` (the whole image, or its cut-out) stretched over `rect`,
    // tinted, turned `rotation` degrees counter-clockwise about `pivot`
    // (a point in canvas units). False when the picture cannot be drawn.
    bool DrawPicture(const Picture& picture, Rect rect, Color tint, float rotation = 0, Vec2 pivot = {},
                     bool flipX = false, bool flipY = false);
    // A plain rectangle.
    void FillRect(Rect rect, Color color);
    // A label inside `box`, aligned and wrapped as it says, scaled by `scale`
    // (its object's world scale), its alpha times `alpha`.
    void DrawLabel(const Text& label, Rect box, Vec2 unscaledSize, Vec2 scale, float alpha);

    // Canvas point → target pixel (y down) for the target being drawn.
    Vec2 ToPixel(Vec2 canvas) const;
    float pixelsPerUnit() const { return scale_; }
    void SetTarget(int targetW, int targetH);

    // --- Caches ---
    TextureCache& textures() { return textures_; }
    TextRenderer& text() { return text_; }
    // The absolute path of a picture's file, or nothing (reported once).
    const std::string* Resolve(const std::string& file);

    // --- Inspection ---
    // One step of the last rendered frame, named by what it shows rather than
    // by its texture, so the draw benchmark can replay the frame with bare SDL
    // calls on textures of its own.
    struct DrawnItem {
        enum class Kind : uint8_t { Clear, Fill, Picture, Label } kind = Kind::Clear;
        std::string file;        // Picture: the picture file's absolute path
        int texW = 0, texH = 0;  // Picture: the raster's size; Label: the texture's
        std::string text;        // Label: what it shows, at pixelSize, wrapped at wrapWidth
        int pixelSize = 0, wrapWidth = 0;
        Alignment alignment = Alignment::TopLeft;
        float lineSpacing = 1;
        int src[4] = {};
        float dst[4] = {};
        uint8_t rgba[4] = {};
        bool blend = true;
        float angle = 0;
        float centre[2] = {};
        int flip = 0;
    };
    std::vector<DrawnItem> DescribeLastFrame() const;
    // How many steps the last rendered frame took (the clear included).
    size_t lastFrameSize() const { return rendered_.size(); }

  private:
    // One step of a frame's list: the clear, a fill or a texture copy. Equal
    // lists put equal pixels on the target.
    struct Op {
        enum class Kind : uint8_t { Clear, Fill, Copy, CopyTurned } kind = Kind::Clear;
        SDL_Texture* texture = nullptr;
        // A label's handle and version: its texture is remade in place when it
        // changes, so the address alone does not say what it shows.
        uint64_t label = 0, labelVersion = 0;
        int src[4] = {};    // texture pixels: x, y, w, h
        float dst[4] = {};  // target pixels: x, y, w, h
        uint8_t rgba[4] = {};
        bool blend = true;
        float angle = 0;  // degrees clockwise
        float centre[2] = {};
        int flip = 0;
        bool operator==(const Op&) const = default;
    };
    void DrawSprites(const Camera2D* camera);
    // The size the whole picture has when `rect` shows it (or its cut-out), in
    // target pixels: the size its SVG is rasterised at.
    std::optional<Vec2> DrawnSize(const std::string& path, const Picture& picture, Rect rect);
    // Starts rasterising what an interface element shows, on a worker thread.
    void PrefetchElement(const CanvasElement& el);
    // An opaque picture (or plain colour) over the whole canvas, upright and at full alpha.
    bool CoversCanvas(const CanvasElement& el);
    // The same without waiting for a raster: nothing while its opacity is not known yet.
    std::optional<bool> CoversCanvas(const CanvasElement& el, bool wait);
    // A large, upright, opaque picture that hides what lies wholly inside it:
    // everything, or (in a group that fades as a whole) only what is in `group`.
    struct Occluder {
        Rect rect;
        const SceneObject* group = nullptr;
        // A large picture under it has been met (and made ahead).
        bool nextFound = false;
    };
    // Whether the element is large, upright, at full alpha and drawn whole:
    // one that hides what lies inside it if its picture is opaque.
    static bool MayOcclude(const CanvasElement& el);
    // The element as an occluder. With `wait`, its raster is waited for to
    // know it is opaque; without, one not known to be transparent counts.
    std::optional<Occluder> AsOccluder(const CanvasElement& el, bool wait);
    // The first occluder that hides the element, or null; `more` says whether
    // another hides it too.
    static Occluder* HiddenBy(const CanvasElement& el, std::vector<Occluder>& occluders, bool& more);
    // Starts rasterising every world sprite at the size it is drawn, on worker threads.
    void PrefetchSprites(const Camera2D* camera);
    std::vector<Op> ops_, rendered_;
    std::vector<SDL_Texture*> scaledTextures_;  // drawn scaled somewhere this frame (Render)
    bool invalid_ = true;
    SDL_Renderer* renderer_;
    World& world_;
    TextureCache textures_;
    TextRenderer text_;
    std::map<std::string, std::optional<std::string>> paths_;
    int targetW_ = 1920, targetH_ = 1080;
    float scale_ = 1;
    uint64_t ended_ = 0;          // frames ended
    int droppedSinceReturn_ = 0;  // textures dropped since memory was last given back
    int memoryReturns_ = 0;
};

}  // namespace eng
