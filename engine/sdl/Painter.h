// Draws one World's scene into the renderer's current target: the field
// world through the main Camera2D (sprites in sorting order), then the
// interface canvas on top (images and labels in scene order, with their
// group alpha). The target shows the whole 1920 × 1080 canvas at any pixel
// size, and pictures and text are rasterised at that size so they stay sharp.
// Owned by the Presenter (and by the draw benchmark); reads the scene, never
// changes it.
//
// Sections: Whole frame · Single items · Caches
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Values.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/sdl/TextureCache.h"

struct SDL_Renderer;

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
    // Clears and draws the world and the canvas into the current target of
    // `targetW` × `targetH` pixels (16:9; the whole canvas).
    void DrawWorld(int targetW, int targetH);
    // Ends a frame for the caches (drops what was not drawn for a while).
    void EndFrame();

    // --- Single items (canvas units: origin at the centre, y up) ---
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

  private:
    void DrawSprites(const Camera2D* camera);
    // An opaque picture (or plain colour) over the whole canvas, upright and at full alpha.
    bool CoversCanvas(const CanvasElement& el);
    SDL_Renderer* renderer_;
    World& world_;
    TextureCache textures_;
    TextRenderer text_;
    std::map<std::string, std::optional<std::string>> paths_;
    int targetW_ = 1920, targetH_ = 1080;
    float scale_ = 1;
};

}  // namespace eng
