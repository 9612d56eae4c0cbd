#include "engine/sdl/Painter.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/sdl/Letterbox.h"
#include "engine/ui/Camera2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

Uint8 ToByte(float v) {
    return Uint8(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, World& world, FontFace font)
    : renderer_(renderer),
      world_(world),
      textures_(renderer, world.log),
      text_(renderer, world.log, std::move(font)) {}

void Painter::SetTarget(int targetW, int targetH) {
    targetW_ = std::max(targetW, 1);
    targetH_ = std::max(targetH, 1);
    scale_ = float(targetW_) / kCanvasWidth;
}

Vec2 Painter::ToPixel(Vec2 canvas) const {
    return {(canvas.x + kCanvasWidth / 2) * scale_, (kCanvasHeight / 2 - canvas.y) * scale_};
}

const std::string* Painter::Resolve(const std::string& file) {
    auto it = paths_.find(file);
    if (it == paths_.end()) {
        auto found = world_.FindAsset(file);
        if (!found) world_.log.Error("picture " + file + " is not among the assets");
        it = paths_.emplace(file, found ? std::optional<std::string>(found->string()) : std::nullopt).first;
    }
    return it->second ? &*it->second : nullptr;
}

void Painter::FillRect(Rect rect, Color color) {
    if (color.a <= 0) return;
    Vec2 tl = ToPixel({rect.x, rect.y + rect.h});
    SDL_FRect dst{tl.x, tl.y, rect.w * scale_, rect.h * scale_};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
    SDL_RenderFillRectF(renderer_, &dst);
}

bool Painter::DrawPicture(const Picture& picture, Rect rect, Color tint, float rotation, Vec2 pivot,
                          bool flipX, bool flipY) {
    if (tint.a <= 0 || rect.w <= 0 || rect.h <= 0) return true;
    const std::string* path = Resolve(picture.file);
    if (!path) return false;
    auto natural = textures_.NaturalSize(*path);
    if (!natural) return false;
    // The part of the image shown, in picture pixels (y down), kept inside it.
    Rect src{0, 0, natural->x, natural->y};
    if (picture.hasRect) {
        src.x = std::clamp(picture.pixelRect.x, 0.0f, natural->x);
        src.y = std::clamp(picture.pixelRect.y, 0.0f, natural->y);
        src.w = std::clamp(picture.pixelRect.w, 0.0f, natural->x - src.x);
        src.h = std::clamp(picture.pixelRect.h, 0.0f, natural->y - src.y);
        if (src.w <= 0 || src.h <= 0) return true;
    }
    Vec2 tl = ToPixel({rect.x, rect.y + rect.h});
    SDL_FRect dst{tl.x, tl.y, rect.w * scale_, rect.h * scale_};
    if (rotation == 0 &&
        (dst.x > float(targetW_) || dst.y > float(targetH_) || dst.x + dst.w < 0 || dst.y + dst.h < 0))
        return true;  // off the target: nothing to rasterise
    // Size the whole picture would have at this drawing, for the SVG raster.
    float drawnW = dst.w * natural->x / src.w, drawnH = dst.h * natural->y / src.h;
    const TextureCache::Entry* e = textures_.Get(*path, drawnW, drawnH);
    if (!e) return false;
    float kx = float(e->width) / natural->x, ky = float(e->height) / natural->y;
    SDL_Rect s{int(std::lround(src.x * kx)), int(std::lround(src.y * ky)), int(std::lround(src.w * kx)),
               int(std::lround(src.h * ky))};
    s.w = std::max(1, std::min(s.w, e->width - s.x));
    s.h = std::max(1, std::min(s.h, e->height - s.y));
    SDL_SetTextureColorMod(e->texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(e->texture, ToByte(tint.a));
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (rotation == 0 && flip == 0) {
        SDL_RenderCopyF(renderer_, e->texture, &s, &dst);
    } else {
        Vec2 p = ToPixel(pivot);
        SDL_FPoint centre{p.x - dst.x, p.y - dst.y};
        // SDL turns clockwise on a y-down target; our angles turn counter-clockwise.
        SDL_RenderCopyExF(renderer_, e->texture, &s, &dst, -double(rotation), &centre,
                          SDL_RendererFlip(flip));
    }
    return true;
}

void Painter::DrawLabel(const Text& label, Rect box, Vec2 unscaledSize, Vec2 scale, float alpha) {
    Color c = label.color();
    c.a *= alpha;
    if (c.a <= 0 || label.text().empty()) return;
    int pixelSize = int(std::lround(float(label.fontSize()) * scale_));
    if (pixelSize < 1) return;
    Vec2 tl = ToPixel({box.x, box.y + box.h});
    float bw = box.w * scale_, bh = box.h * scale_;
    if (tl.x > float(targetW_) || tl.y > float(targetH_) || tl.x + bw < 0 || tl.y + bh < 0)
        return;  // off the target
    // Wrap a hair inside the box so rounding never pushes a line past its edge.
    int wrapWidth = label.wrap() ? std::max(1, int(std::floor(unscaledSize.x * scale_ + 0.01f))) : 0;
    const TextRenderer::Entry& e = text_.Get(label, pixelSize, wrapWidth);
    if (!e.texture) return;
    float sx = std::abs(scale.x), sy = std::abs(scale.y);
    float w = float(e.width) * sx, h = float(e.height) * sy;
    float x = tl.x + (bw - w) * AlignX(label.alignment());
    float y = tl.y + (bh - h) * (1 - AlignY(label.alignment()));
    if (sx == 1 && sy == 1) {
        // Whole pixels: the glyphs were rendered for this grid.
        x = std::round(x);
        y = std::round(y);
    }
    SDL_FRect dst{x, y, w, h};
    SDL_SetTextureColorMod(e.texture, ToByte(c.r), ToByte(c.g), ToByte(c.b));
    SDL_SetTextureAlphaMod(e.texture, ToByte(c.a));
    SDL_RenderCopyF(renderer_, e.texture, nullptr, &dst);
}

void Painter::DrawSprites(const Camera2D* camera) {
    // Without a camera a field scene is seen from the origin at the default size.
    Vec2 centre = camera ? camera->Center() : Vec2{0, 0};
    float k = camera ? camera->CanvasUnitsPerWorldUnit() : kCanvasHeight / 2 / 5.4f;
    if (k <= 0) return;
    for (SpriteRenderer* s : SpriteRenderer::CollectInDrawOrder(world_)) {
        const std::string* path = Resolve(s->picture.file);
        if (!path) continue;
        auto natural = textures_.NaturalSize(*path);
        if (!natural) continue;
        Rect wr = s->WorldRect(*natural);
        Rect cr{(wr.x - centre.x) * k, (wr.y - centre.y) * k, wr.w * k, wr.h * k};
        Vec2 pivot = (s->object().WorldPosition().xy() - centre) * k;
        Vec2 ws = s->object().WorldScale();
        // A negative scale mirrors like a flip.
        bool fx = s->flipX != (ws.x < 0), fy = s->flipY != (ws.y < 0);
        DrawPicture(s->picture, cr, s->color, s->object().WorldRotation(), pivot, fx, fy);
    }
}

bool Painter::CoversCanvas(const CanvasElement& el) {
    const Image* img = el.image;
    if (!img || el.object->WorldRotation() != 0) return false;
    if (img->color.a * img->stateTint.a * el.alpha < 0.999f) return false;
    const Rect& r = el.rect;
    constexpr float kSlack = 0.5f;
    if (r.x > -960 + kSlack || r.y > -540 + kSlack || r.x + r.w < 960 - kSlack || r.y + r.h < 540 - kSlack)
        return false;
    if (img->picture.empty()) return true;
    if (img->picture.hasRect || img->preserveAspect) return false;
    const std::string* path = Resolve(img->picture.file);
    if (!path) return false;
    const TextureCache::Entry* e = textures_.Get(*path, r.w * scale_, r.h * scale_);
    return e && e->opaque;
}

void Painter::DrawWorld(int targetW, int targetH) {
    SetTarget(targetW, targetH);
    const Camera2D* camera = Camera2D::Main(world_);
    Color bg = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
    SDL_RenderClear(renderer_);

    // Whatever lies under an opaque picture that fills the whole canvas (a
    // full-screen story picture, a panel's backdrop) cannot be seen: it is
    // neither drawn nor rasterised, and neither is the world below the canvas.
    const auto elements = UiSystem::CanvasElements(world_);
    size_t first = 0;
    bool covered = false;
    for (size_t i = elements.size(); i-- > 0 && !covered;) {
        covered = CoversCanvas(elements[i]);
        if (covered) first = i;
    }
    if (!covered) DrawSprites(camera);
    // The picture right under the cover is the next to be seen (a story page
    // fading away uncovers it): have it rasterised ahead, off the main thread.
    if (covered && first > 0) {
        const CanvasElement& below = elements[first - 1];
        if (below.image && !below.image->picture.empty() && !below.image->picture.hasRect)
            if (const std::string* path = Resolve(below.image->picture.file))
                textures_.Prefetch(*path, below.rect.w * scale_, below.rect.h * scale_);
    }

    // Pictures not yet rasterised at their drawn size are started together on
    // worker threads, so a scene's first frame waits for the slowest, not the sum.
    for (size_t i = first; i < elements.size(); ++i) {
        const CanvasElement& el = elements[i];
        const Image* img = el.image;
        if (!img || el.alpha <= 0 || img->picture.empty() || img->picture.hasRect || img->preserveAspect)
            continue;
        if (const std::string* path = Resolve(img->picture.file))
            textures_.Prefetch(*path, el.rect.w * scale_, el.rect.h * scale_);
    }

    for (size_t i = first; i < elements.size(); ++i) {
        const CanvasElement& el = elements[i];
        if (el.alpha <= 0) continue;
        float rotation = el.object->WorldRotation();
        if (Image* img = el.image) {
            Color c{img->color.r * img->stateTint.r, img->color.g * img->stateTint.g,
                    img->color.b * img->stateTint.b, img->color.a * img->stateTint.a * el.alpha};
            if (img->picture.empty()) {
                FillRect(el.rect, c);
            } else {
                Rect r = el.rect;
                if (img->preserveAspect) {
                    const std::string* path = Resolve(img->picture.file);
                    auto nat = path ? textures_.NaturalSize(*path) : std::nullopt;
                    if (nat) {
                        Vec2 px = img->picture.hasRect
                                      ? Vec2{img->picture.pixelRect.w, img->picture.pixelRect.h}
                                      : *nat;
                        if (px.x > 0 && px.y > 0) {
                            float f = std::min(r.w / px.x, r.h / px.y);
                            Vec2 ctr = r.Center();
                            r = {ctr.x - px.x * f / 2, ctr.y - px.y * f / 2, px.x * f, px.y * f};
                        }
                    }
                }
                DrawPicture(img->picture, r, c, rotation, el.object->CanvasPosition());
            }
        }
        if (Text* t = el.text)
            DrawLabel(*t, el.rect, el.object->RectSize(), el.object->WorldScale(), el.alpha);
    }
}

void Painter::EndFrame() {
    textures_.EndFrame();
    text_.EndFrame();
}

}  // namespace eng
