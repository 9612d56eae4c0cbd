#include "engine/sdl/Painter.h"

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <SDL.h>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/sdl/Letterbox.h"
#include "engine/ui/Camera2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

Uint8 ToByte(float v) {
    return Uint8(std::lround(Clamp01(v) * 255.0f));
}

Rect Upright(Rect r) {
    if (r.w < 0) r = {r.x + r.w, r.y, -r.w, r.h};
    if (r.h < 0) r = {r.x, r.y + r.h, r.w, -r.h};
    return r;
}

bool Contains(const Rect& outer, const Rect& inner) {
    constexpr float kSlack = 0.5f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}

// The nearest object at or above `o` whose enabled groups fade it (alpha
// under 1), or null when nothing does.
const SceneObject* FadingGroupAt(const SceneObject* o) {
    for (; o; o = o->parent()) {
        float alpha = 1;
        for (const CanvasGroup* g : o->GetAll<CanvasGroup>())
            if (g->enabled()) alpha *= Clamp01(g->alpha);
        if (alpha < 0.999f) return o;
    }
    return nullptr;
}

bool IsWithin(const SceneObject* o, const SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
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
    Op op;
    op.kind = Op::Kind::Fill;
    op.dst[0] = tl.x;
    op.dst[1] = tl.y;
    op.dst[2] = rect.w * scale_;
    op.dst[3] = rect.h * scale_;
    op.rgba[0] = ToByte(color.r);
    op.rgba[1] = ToByte(color.g);
    op.rgba[2] = ToByte(color.b);
    op.rgba[3] = ToByte(color.a);
    op.blend = op.rgba[3] != 255;
    ops_.push_back(op);
}

std::optional<Vec2> Painter::DrawnSize(const std::string& path, const Picture& picture, Rect rect) {
    auto natural = textures_.NaturalSize(path);
    if (!natural) return std::nullopt;
    float w = rect.w * scale_, h = rect.h * scale_;
    if (picture.hasRect) {
        float sw = std::clamp(picture.pixelRect.w, 0.0f, natural->x),
              sh = std::clamp(picture.pixelRect.h, 0.0f, natural->y);
        if (sw <= 0 || sh <= 0) return std::nullopt;
        w *= natural->x / sw;
        h *= natural->y / sh;
    }
    return Vec2{w, h};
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
    Op op;
    op.texture = e->texture;
    op.src[0] = int(std::lround(src.x * kx));
    op.src[1] = int(std::lround(src.y * ky));
    op.src[2] = std::max(1, std::min(int(std::lround(src.w * kx)), e->width - op.src[0]));
    op.src[3] = std::max(1, std::min(int(std::lround(src.h * ky)), e->height - op.src[1]));
    // A copy within a hair of the raster's own size (float error in placing
    // it) is made exactly that size, so it is drawn pixel for pixel: the
    // software renderer then blits it unscaled, and clips it at the target's
    // edge itself instead of scaling the whole raster into a temporary first.
    auto snap = [](float& drawn, int raster) {
        if (std::abs(drawn - float(raster)) <= float(raster) * TextureCache::kOwnSizeTolerance)
            drawn = float(raster);
    };
    snap(dst.w, op.src[2]);
    snap(dst.h, op.src[3]);
    // Likewise a place a hair off a whole pixel (a picture at the camera's
    // origin, say), so such a copy is also sampled nearest.
    for (float* at : {&dst.x, &dst.y})
        if (const float whole = std::round(*at); std::abs(*at - whole) <= 1e-3f) *at = whole;
    op.dst[0] = dst.x;
    op.dst[1] = dst.y;
    op.dst[2] = dst.w;
    op.dst[3] = dst.h;
    op.rgba[0] = ToByte(tint.r);
    op.rgba[1] = ToByte(tint.g);
    op.rgba[2] = ToByte(tint.b);
    op.rgba[3] = ToByte(tint.a);
    op.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (rotation == 0 && op.flip == 0) {
        op.kind = Op::Kind::Copy;
        // An opaque picture at full alpha replaces what it covers: copied
        // unblended it gives the same pixels for much less work in a software
        // rasteriser. Turned or flipped, it stays blended (the software
        // renderer fills a turned copy's corners with transparent pixels).
        op.blend = !(e->opaque && op.rgba[3] == 255);
    } else {
        op.kind = Op::Kind::CopyTurned;
        Vec2 p = ToPixel(pivot);
        op.centre[0] = p.x - dst.x;
        op.centre[1] = p.y - dst.y;
        // SDL turns clockwise on a y-down target; our angles turn counter-clockwise.
        op.angle = -rotation;
    }
    ops_.push_back(op);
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
    Op op;
    op.kind = Op::Kind::Copy;
    op.texture = e.texture;
    Handle id = label.handle();
    op.label = (uint64_t(id.index) << 32) | id.generation;
    op.labelVersion = label.version() ^ (uint64_t(pixelSize) << 40) ^ (uint64_t(wrapWidth) << 20);
    op.src[2] = e.width;
    op.src[3] = e.height;
    op.dst[0] = x;
    op.dst[1] = y;
    op.dst[2] = w;
    op.dst[3] = h;
    op.rgba[0] = ToByte(c.r);
    op.rgba[1] = ToByte(c.g);
    op.rgba[2] = ToByte(c.b);
    op.rgba[3] = ToByte(c.a);
    ops_.push_back(op);
}

void Painter::DrawSprites(const Camera2D* camera) {
    // Without a camera a field scene is seen from the origin at the default size.
    Vec2 centre = camera ? camera->Center() : Vec2{0, 0};
    float k = camera ? camera->CanvasUnitsPerWorldUnit() : kCanvasHeight / 2 / 5.4f;
    if (k <= 0) return;
    const auto sprites = SpriteRenderer::CollectInDrawOrder(world_);
    struct Placed {
        const std::string* path;
        Rect rect;
    };
    std::vector<Placed> placed;
    placed.reserve(sprites.size());
    for (SpriteRenderer* s : sprites) {
        const std::string* path = Resolve(s->picture.file);
        auto natural = path ? textures_.NaturalSize(*path) : std::nullopt;
        if (!natural) {
            placed.push_back({nullptr, {}});
            continue;
        }
        Rect wr = s->WorldRect(*natural);
        Rect cr{(wr.x - centre.x) * k, (wr.y - centre.y) * k, wr.w * k, wr.h * k};
        placed.push_back({path, cr});
        // Every sprite not yet rasterised at its size starts at once, off the main thread.
        if (auto drawn = DrawnSize(*path, s->picture, cr)) textures_.Prefetch(*path, drawn->x, drawn->y);
    }
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (!placed[i].path) continue;
        SpriteRenderer* s = sprites[i];
        Vec2 pivot = (s->object().WorldPosition().xy() - centre) * k;
        Vec2 ws = s->object().WorldScale();
        // A negative scale mirrors like a flip.
        bool fx = s->flipX != (ws.x < 0), fy = s->flipY != (ws.y < 0);
        DrawPicture(s->picture, placed[i].rect, s->color, s->object().WorldRotation(), pivot, fx, fy);
    }
}

void Painter::PrefetchElement(const CanvasElement& el) {
    const Image* img = el.image;
    if (!img || el.alpha <= 0 || img->picture.empty() || img->picture.hasRect || img->preserveAspect) return;
    if (const std::string* path = Resolve(img->picture.file))
        textures_.Prefetch(*path, el.rect.w * scale_, el.rect.h * scale_, el.inGroup);
}

bool Painter::CoversCanvas(const CanvasElement& el) {
    return CoversCanvas(el, true).value_or(false);
}

std::optional<bool> Painter::CoversCanvas(const CanvasElement& el, bool wait) {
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
    if (!wait) return textures_.KnownOpaque(*path, r.w * scale_, r.h * scale_);
    const TextureCache::Entry* e = textures_.Get(*path, r.w * scale_, r.h * scale_);
    return e && e->opaque;
}

bool Painter::MayOcclude(const CanvasElement& el) {
    const Image* img = el.image;
    if (!img || el.alpha <= 0 || el.object->WorldRotation() != 0) return false;
    if (img->color.a * img->stateTint.a < 0.999f) return false;
    if (img->picture.hasRect || img->preserveAspect) return false;
    // Small pictures hide little, and each one tried is a wait for its raster.
    const Rect r = Upright(el.rect);
    return r.w * r.h >= kCanvasWidth * kCanvasHeight / 4;
}

std::optional<Painter::Occluder> Painter::AsOccluder(const CanvasElement& el, bool wait) {
    if (!MayOcclude(el)) return std::nullopt;
    const Rect r = Upright(el.rect);
    // Off the canvas (a panel about to slide in) it hides nothing that is
    // drawn, and its raster is not waited for.
    if (r.x >= kCanvasWidth / 2 || r.y >= kCanvasHeight / 2 || r.x + r.w <= -kCanvasWidth / 2 ||
        r.y + r.h <= -kCanvasHeight / 2)
        return std::nullopt;
    if (!el.image->picture.empty()) {
        const std::string* path = Resolve(el.image->picture.file);
        if (!path) return std::nullopt;
        if (wait) {
            const TextureCache::Entry* e = textures_.Get(*path, r.w * scale_, r.h * scale_);
            if (!e || !e->opaque) return std::nullopt;
        } else if (textures_.KnownOpaque(*path, r.w * scale_, r.h * scale_) == false) {
            return std::nullopt;
        }
    }
    return Occluder{r, FadingGroupAt(el.object)};
}

Painter::Occluder* Painter::HiddenBy(const CanvasElement& el, std::vector<Occluder>& occluders, bool& more) {
    more = false;
    if (occluders.empty() || el.object->WorldRotation() != 0) return nullptr;
    const Rect r = Upright(el.rect);
    Occluder* found = nullptr;
    for (Occluder& o : occluders) {
        if (!Contains(o.rect, r) || (o.group && !IsWithin(el.object, o.group))) continue;
        if (found) {
            more = true;
            break;
        }
        found = &o;
    }
    return found;
}

void Painter::PrefetchSprites(const Camera2D* camera) {
    Vec2 centre = camera ? camera->Center() : Vec2{0, 0};
    float k = camera ? camera->CanvasUnitsPerWorldUnit() : kCanvasHeight / 2 / 5.4f;
    if (k <= 0) return;
    for (SpriteRenderer* s : SpriteRenderer::CollectInDrawOrder(world_)) {
        const std::string* path = Resolve(s->picture.file);
        auto natural = path ? textures_.NaturalSize(*path) : std::nullopt;
        if (!natural) continue;
        Rect wr = s->WorldRect(*natural);
        Rect cr{(wr.x - centre.x) * k, (wr.y - centre.y) * k, wr.w * k, wr.h * k};
        if (auto drawn = DrawnSize(*path, s->picture, cr)) textures_.Prefetch(*path, drawn->x, drawn->y);
    }
}

bool Painter::Prepare(int targetW, int targetH) {
    SetTarget(targetW, targetH);
    ops_.clear();
    const Camera2D* camera = Camera2D::Main(world_);
    Color bg = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
    Op clear;
    clear.rgba[0] = ToByte(bg.r);
    clear.rgba[1] = ToByte(bg.g);
    clear.rgba[2] = ToByte(bg.b);
    clear.rgba[3] = 255;
    ops_.push_back(clear);

    // Whatever lies under an opaque picture that fills the whole canvas (a
    // full-screen story picture, a panel's backdrop) cannot be seen: it is
    // neither drawn nor rasterised, and neither is the world below the canvas.
    // Walking down from the top, each picture starts rasterising on a worker
    // thread before the walk waits to learn whether a full-canvas one is
    // opaque, so a scene's first frame waits for the slowest raster, not the sum.
    //
    // Below a large opaque picture that does not fill the canvas (a stack of
    // story pages, a panel), what lies wholly inside it is not drawn either.
    // A picture in a group that fades as a whole hides only what is in that
    // group: the group is seen as one layer, so its pages under its top page
    // never show through it (and what lies outside the group still does).
    // What exactly one such picture hides is rasterised ahead, so the next page
    // is ready the moment the one above it starts to fade.
    std::vector<CanvasElement> toPrepare;
    const auto elements = UiSystem::CanvasElements(world_, &toPrepare);
    // Hidden pictures that will show at once are made ahead like the visible ones.
    for (const CanvasElement& el : toPrepare) PrefetchElement(el);
    std::vector<Occluder> occluders;
    std::vector<char> hidden(elements.size(), 0);
    size_t first = 0;
    bool covered = false;
    for (size_t i = elements.size(); i-- > 0 && !covered;) {
        bool more = false;
        if (Occluder* by = HiddenBy(elements[i], occluders, more)) {
            hidden[i] = 1;
            // Ahead: what one picture hides, down to the first large picture
            // under it (the next page; what that one hides waits its turn).
            if (!more && !by->nextFound) {
                PrefetchElement(elements[i]);
                by->nextFound = MayOcclude(elements[i]);
            }
            continue;
        }
        PrefetchElement(elements[i]);
        covered = CoversCanvas(elements[i]);
        if (covered)
            first = i;
        else if (auto o = AsOccluder(elements[i], true))
            occluders.push_back(*o);
    }
    if (!covered) DrawSprites(camera);
    // What the cover hides is what shows once it goes (the loading cover
    // lifting off a new scene, a story page fading away): while it stays, its
    // pictures are rasterised ahead on worker threads, down to the next opaque
    // full-canvas picture (what that one hides waits for its own turn), and
    // the world's sprites when nothing hides them. Whether a picture below is
    // opaque is not waited for: until its raster is done, the walk stops there.
    // Under the cover, too, what a large opaque picture hides waits its turn
    // (a large one whose raster is not done yet is taken to hide, as most do).
    if (covered) {
        std::vector<Occluder> under;
        bool hiddenAll = false;
        for (size_t i = first; i-- > 0 && !hiddenAll;) {
            bool more = false;
            if (Occluder* by = HiddenBy(elements[i], under, more)) {
                if (!more && !by->nextFound) {
                    PrefetchElement(elements[i]);
                    by->nextFound = MayOcclude(elements[i]);
                }
                continue;
            }
            PrefetchElement(elements[i]);
            hiddenAll = CoversCanvas(elements[i], false).value_or(true);
            if (!hiddenAll)
                if (auto o = AsOccluder(elements[i], false)) under.push_back(*o);
        }
        if (!hiddenAll) PrefetchSprites(camera);
    }

    for (size_t i = first; i < elements.size(); ++i) {
        const CanvasElement& el = elements[i];
        if (el.alpha <= 0 || hidden[i]) continue;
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
    return invalid_ || ops_ != rendered_;
}

void Painter::Render() {
    // A copy drawn pixel for pixel: a raster made at its drawn size, on whole pixels.
    auto pixelForPixel = [](const Op& op) {
        return op.kind == Op::Kind::Copy && op.dst[2] == float(op.src[2]) && op.dst[3] == float(op.src[3]) &&
               op.dst[0] == std::floor(op.dst[0]) && op.dst[1] == std::floor(op.dst[1]);
    };
    // Drawn pixel for pixel, nearest sampling gives the very pixels linear
    // filtering would, at less cost per pixel. Sampling is set on the texture,
    // not on each copy, and a renderer that batches draws every copy of the
    // frame with the last one set: a texture is sampled nearest only when
    // every copy of it this frame is pixel for pixel.
    scaledTextures_.clear();
    for (const Op& op : ops_)
        if (op.texture && !pixelForPixel(op)) scaledTextures_.push_back(op.texture);
    std::sort(scaledTextures_.begin(), scaledTextures_.end());
    for (const Op& op : ops_) {
        SDL_FRect dst{op.dst[0], op.dst[1], op.dst[2], op.dst[3]};
        switch (op.kind) {
            case Op::Kind::Clear:
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, op.rgba[0], op.rgba[1], op.rgba[2], 255);
                SDL_RenderClear(renderer_);
                break;
            case Op::Kind::Fill:
                SDL_SetRenderDrawBlendMode(renderer_, op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, op.rgba[0], op.rgba[1], op.rgba[2], op.rgba[3]);
                SDL_RenderFillRectF(renderer_, &dst);
                break;
            case Op::Kind::Copy:
            case Op::Kind::CopyTurned: {
                SDL_Rect src{op.src[0], op.src[1], op.src[2], op.src[3]};
                SDL_SetTextureColorMod(op.texture, op.rgba[0], op.rgba[1], op.rgba[2]);
                SDL_SetTextureAlphaMod(op.texture, op.rgba[3]);
                SDL_SetTextureBlendMode(op.texture, op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                const SDL_ScaleMode mode =
                    std::binary_search(scaledTextures_.begin(), scaledTextures_.end(), op.texture)
                        ? SDL_ScaleModeLinear
                        : SDL_ScaleModeNearest;
                SDL_ScaleMode now = SDL_ScaleModeLinear;
                if (SDL_GetTextureScaleMode(op.texture, &now) != 0 || now != mode)
                    SDL_SetTextureScaleMode(op.texture, mode);
                if (op.kind == Op::Kind::Copy) {
                    SDL_RenderCopyF(renderer_, op.texture, &src, &dst);
                } else {
                    SDL_FPoint centre{op.centre[0], op.centre[1]};
                    SDL_RenderCopyExF(renderer_, op.texture, &src, &dst, double(op.angle), &centre,
                                      SDL_RendererFlip(op.flip));
                }
                break;
            }
        }
    }
    rendered_ = ops_;
    invalid_ = false;
}

std::vector<Painter::DrawnItem> Painter::DescribeLastFrame() const {
    std::vector<DrawnItem> items;
    items.reserve(rendered_.size());
    for (const Op& op : rendered_) {
        DrawnItem d;
        std::copy(std::begin(op.src), std::end(op.src), d.src);
        std::copy(std::begin(op.dst), std::end(op.dst), d.dst);
        std::copy(std::begin(op.rgba), std::end(op.rgba), d.rgba);
        std::copy(std::begin(op.centre), std::end(op.centre), d.centre);
        d.blend = op.blend;
        d.angle = op.angle;
        d.flip = op.flip;
        switch (op.kind) {
            case Op::Kind::Clear:
                d.kind = DrawnItem::Kind::Clear;
                break;
            case Op::Kind::Fill:
                d.kind = DrawnItem::Kind::Fill;
                break;
            case Op::Kind::Copy:
            case Op::Kind::CopyTurned:
                if (op.label) {
                    auto look = text_.Describe(op.texture);
                    if (!look) continue;
                    d.kind = DrawnItem::Kind::Label;
                    d.text = *look->text;
                    d.pixelSize = look->pixelSize;
                    d.wrapWidth = look->wrapWidth;
                    d.alignment = look->alignment;
                    d.lineSpacing = look->lineSpacing;
                    d.texW = op.src[2];
                    d.texH = op.src[3];
                } else {
                    const std::string* file = textures_.Describe(op.texture, &d.texW, &d.texH);
                    if (!file) continue;
                    d.kind = DrawnItem::Kind::Picture;
                    d.file = *file;
                }
                break;
        }
        items.push_back(std::move(d));
    }
    return items;
}

void Painter::DrawWorld(int targetW, int targetH) {
    Prepare(targetW, targetH);
    Render();
}

void Painter::EndFrame() {
    droppedSinceReturn_ += textures_.EndFrame();
    droppedSinceReturn_ += text_.EndFrame();
    if (++ended_ % 60 != 0 || droppedSinceReturn_ == 0) return;
    droppedSinceReturn_ = 0;
    ++memoryReturns_;
#if defined(__GLIBC__)
    // Releases whole free pages inside every arena, not only at the heap's top.
    malloc_trim(0);
#endif
}

}  // namespace eng
