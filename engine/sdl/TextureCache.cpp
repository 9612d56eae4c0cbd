#include "engine/sdl/TextureCache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <SDL.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/scene/PictureSize.h"
#include "engine/sdl/SvgBands.h"

namespace eng {

namespace {

// A texture not drawn for this many frames (about four seconds at 60 fps) is
// dropped; a panel shown again later rasterises once more.
constexpr uint64_t kKeepFrames = 240;

// True when every pixel of the surface has full alpha.
bool IsOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    // 32-bit pixels (what the SVG rasteriser makes) are read in place; any
    // other layout is converted first.
    SDL_Surface* px =
        s->format->BytesPerPixel == 4 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!px) return false;
    const Uint32 mask = px->format->Amask;
    bool opaque = true;
    if (SDL_LockSurface(px) == 0) {
        for (int y = 0; y < px->h && opaque; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(px->pixels) +
                                                              std::ptrdiff_t(y) * px->pitch);
            Uint32 all = mask;
            for (int x = 0; x < px->w; ++x) all &= row[x];
            opaque = (all & mask) == mask;
        }
        SDL_UnlockSurface(px);
    } else {
        opaque = false;
    }
    if (px != s) SDL_FreeSurface(px);
    return opaque;
}

// The position of a one-byte channel mask, or -1.
int ChannelShift(Uint32 mask) {
    for (int shift = 0; shift < 32; shift += 8)
        if (mask == Uint32(0xFF) << shift) return shift;
    return -1;
}

}  // namespace

SDL_Surface* InLayout(SDL_Surface* s, uint32_t format) {
    if (!s || format == SDL_PIXELFORMAT_UNKNOWN || s->format->format == format) return s;
    const SDL_PixelFormat* f = s->format;
    const int rs = ChannelShift(f->Rmask), bs = ChannelShift(f->Bmask);
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    const bool swapOnly = f->BytesPerPixel == 4 && !(s->flags & (SDL_PREALLOC | SDL_RLEACCEL)) && rs >= 0 &&
                          bs >= 0 && SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) && bpp == 32 &&
                          r == f->Bmask && b == f->Rmask && g == f->Gmask && a == f->Amask;
    SDL_Surface* out = nullptr;
    if (swapOnly) out = SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, s->w, s->h, 32, s->pitch, format);
    if (!out) {
        // Any other change of layout: a converted copy (none: it stays as it
        // is, and its texture converts it).
        out = SDL_ConvertSurfaceFormat(s, format, 0);
        if (!out) return s;
        SDL_FreeSurface(s);
        return out;
    }
    // Red and blue trade places in each pixel, on the same bytes.
    const Uint32 keep = ~(f->Rmask | f->Bmask);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = row[x];
            row[x] = (p & keep) | (((p >> rs) & 0xFF) << bs) | (((p >> bs) & 0xFF) << rs);
        }
    }
    // The pixels now belong to the new surface, freed as they were allocated.
    out->flags = (out->flags & ~Uint32(SDL_PREALLOC)) | (s->flags & SDL_SIMD_ALIGNED);
    s->flags |= SDL_PREALLOC;
    SDL_FreeSurface(s);
    return out;
}

namespace {

bool EndsWithSvg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".svg";
}

// The layout that keeps `format`'s bytes where they are and ignores its alpha
// byte, or none.
Uint32 OpaqueTwin(Uint32 format) {
    switch (format) {
        case SDL_PIXELFORMAT_ARGB8888:
            return SDL_PIXELFORMAT_RGB888;
        case SDL_PIXELFORMAT_ABGR8888:
            return SDL_PIXELFORMAT_BGR888;
        case SDL_PIXELFORMAT_RGBA8888:
            return SDL_PIXELFORMAT_RGBX8888;
        case SDL_PIXELFORMAT_BGRA8888:
            return SDL_PIXELFORMAT_BGRX8888;
        default:
            return SDL_PIXELFORMAT_UNKNOWN;
    }
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, Log& log) : renderer_(renderer), log_(log) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0) info.num_texture_formats = 0;
    if (info.max_texture_width > 0)
        maxTexture_ =
            std::min(info.max_texture_width, info.max_texture_height > 0 ? info.max_texture_height : 4096);
    maxTexture_ = std::min(maxTexture_, 8192);
    // The first layout with alpha the renderer's textures take: a raster made
    // in it on the worker thread becomes a texture by a copy, not a conversion.
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        const Uint32 f = info.texture_formats[i];
        if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_ISPIXELFORMAT_ALPHA(f) && SDL_BYTESPERPIXEL(f) == 4) {
            textureFormat_ = f;
            break;
        }
    }
    // A GPU renderer uploads the rasteriser's own byte order as it is (the
    // shader reads either), so a raster needs no converted copy: a full-canvas
    // picture saves a few ms and 8 MB held meanwhile. The software renderer
    // keeps its first layout, the one its blitters are fastest with.
    if (!(info.flags & SDL_RENDERER_SOFTWARE))
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32) textureFormat_ = SDL_PIXELFORMAT_RGBA32;
    // The same layout with its alpha byte unused, for opaque rasters that may fade: the
    // software renderer blends a fading opaque picture by its one alpha,
    // about twice as fast as by every pixel's own.
    const Uint32 twin = OpaqueTwin(textureFormat_);
    for (Uint32 i = 0; i < info.num_texture_formats && twin != SDL_PIXELFORMAT_UNKNOWN; ++i)
        if (info.texture_formats[i] == twin) opaqueFormat_ = twin;
}

TextureCache::~TextureCache() {
    StopWorkers();
    for (std::thread& w : workers_) w.join();
    Clear();
}

int TextureCache::workerStarts() {
    std::lock_guard lock(queueMutex_);
    return workerStarts_;
}

void TextureCache::StopWorkers() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
        // Rasters still queued stay for a Get to make; copies to keep go unwritten.
        std::erase_if(queue_, [](const std::shared_ptr<Task>& task) {
            if (!task->toKeep) return false;
            SDL_FreeSurface(task->toKeep);
            return true;
        });
    }
    queued_.notify_all();
}

void TextureCache::Clear() {
    // Rasters asked for ahead and not started are dropped unmade; those under
    // way are waited for, so that no surface outlives the cache.
    {
        std::unique_lock lock(queueMutex_);
        for (auto& entry : pending_) {
            const std::shared_ptr<Task>& task = entry.second;
            if (task->state == Task::State::Queued) {
                if (auto q = std::find(queue_.begin(), queue_.end(), task); q != queue_.end())
                    queue_.erase(q);
                continue;
            }
            done_.wait(lock, [&] { return task->state == Task::State::Done; });
            if (task->raster.surface) SDL_FreeSurface(task->raster.surface);
        }
    }
    pending_.clear();
    standInFor_.clear();
    for (auto& [key, c] : textures_) SDL_DestroyTexture(c.entry.texture);
    textures_.clear();
    bytes_ = 0;
}

namespace {
size_t PixelBytes(const TextureCache::Entry& e) {
    return size_t(e.width) * size_t(e.height) * 4;
}
}  // namespace

// Rasterises an SVG file at `rasterW` pixels wide (or reads the raster back
// from the store), puts it in `format` and looks at its alpha; safe on any
// thread (it touches no renderer).
TextureCache::Raster TextureCache::RasteriseSvg(RasterStore* store, const std::string& path, int rasterW,
                                                uint32_t format, int threads) {
    SDL_Surface* s = store ? store->Load(path, rasterW) : nullptr;
    const bool fromStore = s != nullptr;
    if (!s) {
        size_t size = 0;
        if (void* data = SDL_LoadFile(path.c_str(), &size)) {
            const std::string text(static_cast<const char*>(data), size);
            SDL_free(data);
            s = RasteriseSvgText(text, rasterW, threads, format);
        }
    }
    s = InLayout(s, format);
    return {s, s && IsOpaque(s), fromStore};
}

void TextureCache::KeepRastersIn(const std::filesystem::path& dir) {
    store_ = dir.empty() ? nullptr : std::make_unique<RasterStore>(dir);
}

int TextureCache::RasterWidth(const Info& info, float drawnW, float drawnH) const {
    if (!info.svg) return 0;
    // One uniform raster scale that is sharp along both axes of the drawn box.
    float k = std::max({drawnW / info.natural.x, drawnH / info.natural.y, 1e-3f});
    // Drawn at its own size (a still picture on the 1920 × 1080 target, give
    // or take float error): rasterised at exactly that, so it is copied pixel
    // for pixel rather than shrunk from the next step up.
    if (std::abs(k - 1) <= kOwnSizeTolerance &&
        std::max(info.natural.x, info.natural.y) <= float(maxTexture_))
        return std::max(1, int(std::lround(info.natural.x)));
    float longest = std::max(info.natural.x, info.natural.y) * k;
    if (longest > float(maxTexture_)) k *= float(maxTexture_) / longest;
    return std::clamp(QuantiseRasterSize(info.natural.x * k), 1, maxTexture_);
}

int TextureCache::WorkerCount() {
    // The cores this process may run on (a phone's, or a share of a machine).
    int cores = int(std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    return std::clamp(cores - 1, 1, 4);
}

void TextureCache::WorkerLoop() {
    std::unique_lock lock(queueMutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::shared_ptr<Task> task = std::move(queue_.front());
        queue_.pop_front();
        if (task->toKeep) {
            lock.unlock();
            if (store_) store_->Save(task->path, task->rasterW, task->toKeep);
            SDL_FreeSurface(task->toKeep);
            lock.lock();
            continue;
        }
        ++workerStarts_;
        Make(*task, lock, true, 1);
        done_.notify_all();
    }
}

void TextureCache::Make(Task& task, std::unique_lock<std::mutex>& lock, bool keep, int threads) {
    task.state = Task::State::Making;
    lock.unlock();
    Raster r = RasteriseSvg(store_.get(), task.path, task.rasterW, task.format, threads);
    // A raster made here is kept for later runs (the main thread never spends
    // a frame writing one), unless the game is closing: it would wait for the write.
    if (keep && r.surface && !r.fromStore && store_ && !stopping_)
        store_->Save(task.path, task.rasterW, r.surface);
    lock.lock();
    task.raster = r;
    task.state = Task::State::Done;
}

void TextureCache::Enqueue(std::shared_ptr<Task> task) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(task));
        // Workers start with the first task queued; once they are told to stop
        // none starts, and a Get makes what is queued (KeepLater queues nothing then).
        if (!stopping_)
            while (int(workers_.size()) < WorkerCount()) workers_.emplace_back([this] { WorkerLoop(); });
    }
    queued_.notify_one();
}

TextureCache::Raster TextureCache::Take(const std::shared_ptr<Task>& task) {
    std::unique_lock lock(queueMutex_);
    const SDL_Surface* made = nullptr;
    if (task->state == Task::State::Queued) {
        // Not started: the caller needs it now, so it is made here rather than
        // after everything queued before it.
        queue_.erase(std::find(queue_.begin(), queue_.end(), task));
        Make(*task, lock, false, waitThreads_);
        made = task->raster.surface;
    }
    done_.wait(lock, [&] { return task->state == Task::State::Done; });
    const Raster r = task->raster;
    lock.unlock();
    if (made && !r.fromStore) KeepLater(task->path, task->rasterW, made);
    return r;
}

void TextureCache::KeepLater(const std::string& path, int rasterW, const SDL_Surface* raster) {
    if (!store_ || !raster || stopping_) return;
    SDL_Surface* copy = SDL_DuplicateSurface(const_cast<SDL_Surface*>(raster));
    if (!copy) return;
    auto task = std::make_shared<Task>();
    task->path = path;
    task->rasterW = rasterW;
    task->toKeep = copy;
    Enqueue(std::move(task));
}

bool TextureCache::IsDone(const Task& task) {
    std::lock_guard lock(queueMutex_);
    return task.state == Task::State::Done;
}

void TextureCache::Prefetch(const std::string& path, float drawnW, float drawnH, bool mayFade) {
    const Info& info = InfoFor(path);
    if (!info.ok || !info.svg) return;
    int rasterW = RasterWidth(info, drawnW, drawnH);
    auto key = std::make_tuple(path, rasterW);
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;  // about to be seen: not the one to drop
        return;
    }
    if (pending_.count(key)) return;
    auto task = std::make_shared<Task>();
    task->path = path;
    task->rasterW = rasterW;
    task->format = textureFormat_;
    task->since = begun_;
    task->mayFade = mayFade;
    pending_.emplace(key, task);
    Enqueue(std::move(task));
}

std::optional<bool> TextureCache::KnownOpaque(const std::string& path, float drawnW, float drawnH) {
    const Info& info = InfoFor(path);
    if (!info.ok) return false;
    auto key = std::make_tuple(path, RasterWidth(info, drawnW, drawnH));
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.entry.opaque;
    auto p = pending_.find(key);
    if (p == pending_.end() || !IsDone(*p->second)) return std::nullopt;
    return p->second->raster.surface && p->second->raster.opaque;
}

int TextureCache::QuantiseRasterSize(float w) {
    if (!(w > 1)) return 1;
    // 16 steps per octave: the raster is at most 1/16 larger than drawn, which
    // the linear filter shrinks without visible softening.
    float octave = std::exp2(std::floor(std::log2(w)));
    float step = std::max(1.0f, octave / 16);
    return int(std::ceil(w / step) * step);
}

const TextureCache::Info& TextureCache::InfoFor(const std::string& path) {
    auto it = info_.find(path);
    if (it != info_.end()) return it->second;
    Info info;
    info.svg = EndsWithSvg(path);
    if (info.svg) {
        // An SVG is rasterised only at the size it is drawn; its own size comes from its root tag.
        if (auto size = SvgDocumentSize(path)) {
            info.ok = true;
            info.natural = *size;
            return info_.emplace(path, info).first->second;
        }
    }
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        log_.Error("picture " + path + " cannot be read: " + IMG_GetError());
    } else if (s->w <= 0 || s->h <= 0) {
        log_.Error("picture " + path + " is empty");
    } else {
        info.ok = true;
        info.natural = {float(s->w), float(s->h)};
        if (!info.svg) {
            // A PNG's one texture is made from this very load.
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
            if (!t) {
                log_.Error("picture " + path + ": no texture: " + SDL_GetError());
                info.ok = false;
            } else {
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                Cached& c = textures_[{path, 0}];
                if (c.entry.texture) {
                    SDL_DestroyTexture(c.entry.texture);
                    bytes_ -= PixelBytes(c.entry);
                }
                c = Cached{Entry{t, s->w, s->h, 1, IsOpaque(s)}, frame_};
                bytes_ += PixelBytes(c.entry);
            }
        }
    }
    if (s) SDL_FreeSurface(s);
    return info_.emplace(path, info).first->second;
}

std::optional<Vec2> TextureCache::NaturalSize(const std::string& path) {
    const Info& info = InfoFor(path);
    if (!info.ok) return std::nullopt;
    return info.natural;
}

TextureCache::Cached* TextureCache::Adopt(const std::tuple<std::string, int>& key, Raster raster,
                                          bool preview, bool mayFade) {
    const std::string& path = std::get<0>(key);
    SDL_Surface* s = raster.surface;
    SDL_Texture* t = nullptr;
    if (s && raster.opaque && opaqueFormat_ != SDL_PIXELFORMAT_UNKNOWN &&
        s->format->format == textureFormat_ && mayFade) {
        // Opaque: the same bytes in the layout that ignores alpha.
        t = SDL_CreateTexture(renderer_, opaqueFormat_, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
        if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (s && !t) t = SDL_CreateTextureFromSurface(renderer_, s);
    if (!t) {
        log_.Error("picture " + path + " cannot be drawn at " + std::to_string(std::get<1>(key)) +
                   " pixels: " + SDL_GetError());
        if (s) SDL_FreeSurface(s);
        info_[path].ok = false;  // do not retry every frame
        return nullptr;
    }
    if (!preview) ++rasterCount_;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Entry e{t, s->w, s->h, float(s->w) / InfoFor(path).natural.x, raster.opaque};
    SDL_FreeSurface(s);
    bytes_ += PixelBytes(e);
    return &textures_.insert_or_assign(key, Cached{e, frame_}).first->second;
}

TextureCache::Cached* TextureCache::NearbyRaster(const std::string& path, int rasterW) {
    Cached* best = nullptr;
    int bestGap = 0;
    for (auto it = textures_.lower_bound({path, 1}); it != textures_.end() && std::get<0>(it->first) == path;
         ++it) {
        const int w = std::get<1>(it->first);
        if (w * 2 < rasterW || w > rasterW * 2) continue;
        // Only a size the last frame drew and this one has not (yet): the
        // picture changed size. One drawn at its own size elsewhere on
        // screen is left to that drawing.
        if (it->second.asked + 1 != begun_) continue;
        const int gap = std::abs(w - rasterW);
        if (!best || gap < bestGap) best = &it->second, bestGap = gap;
    }
    return best;
}

const TextureCache::Entry* TextureCache::Get(const std::string& path, float drawnW, float drawnH) {
    const Info& info = InfoFor(path);
    if (!info.ok) return nullptr;
    int rasterW = RasterWidth(info, drawnW, drawnH);
    auto key = std::make_tuple(path, rasterW);
    auto it = textures_.find(key);
    if (it == textures_.end() && rasterW == 0) {
        // A PNG whose texture was dropped: load it again.
        info_.erase(path);
        if (!InfoFor(path).ok) return nullptr;
        it = textures_.find(key);
        if (it == textures_.end()) return nullptr;
    }
    Cached* c = it != textures_.end() ? &it->second : nullptr;
    if (!c) {
        auto p = pending_.find(key);
        if (p == pending_.end() || !IsDone(*p->second)) {
            // Asked for again in the same frame (whether it hides what is
            // under it, then to draw it): the same stand-in.
            Cached* standIn = nullptr;
            if (auto s = standInFor_.find(key); s != standInFor_.end())
                if (auto t = textures_.find(s->second); t != textures_.end()) standIn = &t->second;
            if (!standIn) {
                standIn = StandIn(path, rasterW, p != pending_.end() ? p->second.get() : nullptr);
                if (standIn) {
                    for (auto& [k, t] : textures_)
                        if (&t == standIn) standInFor_[key] = k;
                    ++standInsThisFrame_;
                    ++standInCount_;
                }
            }
            if (standIn) {
                // The exact raster goes on being made on a worker thread; a
                // later frame draws it once it is done.
                Prefetch(path, drawnW, drawnH);
                standIn->lastUsed = frame_;
                standIn->asked = begun_;  // what the next size step stands in with
                return &standIn->entry;
            }
        }
        Raster raster;
        bool mayFade = false;
        if (p != pending_.end()) {
            raster = Take(p->second);  // made ahead on a worker thread (waits if still under way)
            mayFade = p->second->mayFade;
            pending_.erase(p);
        } else {
            raster = RasteriseSvg(store_.get(), path, rasterW, textureFormat_, waitThreads_);
            if (!raster.fromStore) KeepLater(path, rasterW, raster.surface);
            ++rasterNotAhead_;
        }
        c = Adopt(key, raster, false, mayFade);
        if (!c) return nullptr;
    }
    c->lastUsed = frame_;
    c->asked = begun_;
    return &c->entry;
}

TextureCache::Cached* TextureCache::StandIn(const std::string& path, int rasterW, const Task* pending) {
    // A new size of a picture already made (one growing in): the nearby
    // raster, scaled.
    if (Cached* near = NearbyRaster(path, rasterW)) return near;
    // A large picture asked for ahead that is not done yet: a quarter-size
    // raster costs about a sixteenth of the whole one, and shows the picture
    // softly for the frames the whole one still takes. One asked for this
    // very frame (a scene's first frame) is waited for: nothing of the scene
    // was shown yet.
    if (!pending || pending->since == begun_ || rasterW < kPreviewFromWidth) return nullptr;
    const auto previewKey = std::make_tuple(path, QuantiseRasterSize(float(rasterW) / 4));
    if (auto it = textures_.find(previewKey); it != textures_.end()) return &it->second;
    if (pending_.count(previewKey)) return nullptr;
    ++previewCount_;
    return Adopt(previewKey, RasteriseSvg(store_.get(), path, std::get<1>(previewKey), textureFormat_), true);
}

void TextureCache::TakePending(PendingMap::iterator p) {
    const auto key = p->first;
    Raster raster = Take(p->second);  // makes it here if still queued
    const bool mayFade = p->second->mayFade;
    pending_.erase(p);
    if (!textures_.count(key))
        Adopt(key, raster, false, mayFade);
    else if (raster.surface)
        SDL_FreeSurface(raster.surface);
}

void TextureCache::BeginFrame() {
    ++begun_;
    standInsThisFrame_ = 0;
    standInFor_.clear();
    for (auto p = pending_.begin(); p != pending_.end(); ++p) {
        if (!IsDone(*p->second)) continue;
        TakePending(p);
        return;
    }
}

void TextureCache::WaitForPending() {
    while (!pending_.empty()) TakePending(pending_.begin());
    standInsThisFrame_ = 0;
    standInFor_.clear();
}

const std::string* TextureCache::Describe(const SDL_Texture* texture, int* width, int* height) const {
    for (const auto& [key, c] : textures_) {
        if (c.entry.texture != texture) continue;
        *width = c.entry.width;
        *height = c.entry.height;
        return &std::get<0>(key);
    }
    return nullptr;
}

int TextureCache::EndFrame() {
    const uint64_t drawn = frame_++;
    int dropped = 0;
    auto drop = [this, &dropped](auto it) {
        ++dropped;
        bytes_ -= PixelBytes(it->second.entry);
        SDL_DestroyTexture(it->second.entry.texture);
        return textures_.erase(it);
    };
    if (frame_ % 60 == 0) {
        for (auto it = textures_.begin(); it != textures_.end();)
            it = frame_ - it->second.lastUsed > kKeepFrames ? drop(it) : std::next(it);
    }
    // Over budget: the pictures this frame did not draw go, large ones (story
    // pages, backgrounds) before small ones, the longest unused first. A large
    // one is rasterised again, ahead, when it shows; the buttons and icons a
    // panel shows again stay, as they cost little to keep and a wait to remake.
    constexpr size_t kLarge = kBudgetBytes / 16;
    while (bytes_ > kBudgetBytes) {
        auto victim = textures_.end();
        auto before = [&](const auto& a, const auto& b) {
            const bool la = PixelBytes(a->second.entry) >= kLarge, lb = PixelBytes(b->second.entry) >= kLarge;
            return la != lb ? la : a->second.lastUsed < b->second.lastUsed;
        };
        for (auto it = textures_.begin(); it != textures_.end(); ++it)
            if (it->second.lastUsed < drawn && (victim == textures_.end() || before(it, victim))) victim = it;
        if (victim == textures_.end()) break;
        drop(victim);
    }
    return dropped;
}

}  // namespace eng
