// The pictures the renderer draws, as SDL textures, kept between frames.
// A PNG is loaded once at its own size. An SVG is rasterised at the size it is
// drawn (rounded up to a few steps per octave, so an animated size does not
// rasterise every frame), which keeps lines crisp at any window size. Entries
// not drawn for a while are dropped. Owned by the Painter; one per renderer.
//
// Sections: Lookup · Frame bookkeeping
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "engine/sdl/RasterStore.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Log;

// `s` in the pixel layout `format` (unknown: as it is), taking it: when the
// two differ only in where red and blue sit (the SVG rasteriser's RGBA and
// the software renderer's ARGB), the bytes are swapped in place, so no second
// copy of a large raster is made; any other change converts a copy and frees
// `s` (when that fails, `s` comes back as it was).
SDL_Surface* InLayout(SDL_Surface* s, uint32_t format);

class TextureCache {
  public:
    TextureCache(SDL_Renderer* renderer, Log& log);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // texture pixels
        // Texture pixels per picture pixel (1 for a PNG; the raster scale of an SVG).
        float scale = 1;
        // Every pixel is fully opaque: whatever it covers need not be drawn.
        bool opaque = false;
    };

    // --- Lookup ---
    // The picture's own size in pixels (an SVG's document size), or nothing when
    // the file cannot be read (reported once).
    std::optional<Vec2> NaturalSize(const std::string& absolutePath);
    // A texture for drawing the whole picture over about `drawnW` × `drawnH`
    // output pixels. Null when the file cannot be read. An SVG wanted at a new
    // size while the last frame drew it at a nearby size (within a factor of
    // two) and this one has not, as a picture growing or shrinking in does,
    // gets that raster, drawn scaled, for the frames its exact raster takes
    // on a worker thread (a stand-in); the frame after that is done draws it
    // crisp.
    const Entry* Get(const std::string& absolutePath, float drawnW, float drawnH);
    // Queues an SVG's raster for that drawn size for the worker threads, so a
    // later Get finds it ready (a picture about to be uncovered, say). Nothing
    // for a PNG, or for a raster already made or under way. The workers are
    // fewer than the cores, so the main thread keeps one; a Get for a raster
    // still waiting in the queue makes it at once instead of waiting its turn.
    // `mayFade`: the picture may be drawn fading (it is in a CanvasGroup); if
    // the raster is opaque, its texture ignores alpha, which the software
    // renderer fades about twice as fast but copies plainly a little slower,
    // so only such pictures get one.
    void Prefetch(const std::string& absolutePath, float drawnW, float drawnH, bool mayFade = false);

    // Whether the picture is fully opaque at that drawn size, known without a
    // wait: from its texture, or from a raster made ahead that is done. Nothing
    // while neither is ready (a caller that must not wait looks again later).
    std::optional<bool> KnownOpaque(const std::string& absolutePath, float drawnW, float drawnH);

    // Called before each frame is prepared, drawn or not: takes at most one
    // raster made ahead that is done into a texture, so a scene rasterised
    // behind a cover does not make them all into textures in the frame the
    // cover lifts, and counts the frames a raster has been under way.
    void BeginFrame();
    // What the last frame prepared drew in place of a raster still under way
    // (a nearby size scaled, or a preview; none once WaitForPending ran);
    // and in all. Previews: the quarter-size rasters made on the caller's
    // thread for a large picture whose raster, asked for in an earlier frame,
    // is not done when it first shows (a loading panel sliding in, a cover
    // lifting before the pictures under it are made).
    int standInsThisFrame() const { return standInsThisFrame_; }
    int standInCount() const { return standInCount_; }
    int previewCount() const { return previewCount_; }
    // Rasters this wide or wider get a preview rather than a wait.
    static constexpr int kPreviewFromWidth = 512;
    // Waits for every raster asked for ahead and takes it into a texture, so
    // the next frame draws no stand-in (a screenshot is of the settled picture).
    void WaitForPending();
    // Tells the worker threads to stop without waiting for them: the rasters
    // still queued are never started on one (a Get makes one on the caller's
    // thread), a worker finishes the one it is on, and from now on nothing is
    // kept for later runs. The destructor does this too, then waits for them.
    void StopWorkers();
    // Keeps the SVG rasters it makes in `dir` between runs, and reads them back
    // from there (none: every picture is rasterised afresh each run). Called
    // before the first picture is drawn.
    void KeepRastersIn(const std::filesystem::path& dir);

    // --- Frame bookkeeping ---
    // Drops textures not drawn in the last few seconds of frames, and, while
    // the textures hold more than kBudgetBytes, those not drawn this frame,
    // the longest unused first. Says how many it dropped.
    int EndFrame();
    void Clear();
    size_t size() const { return textures_.size(); }
    // Pixel bytes the textures hold (4 a pixel).
    size_t bytes() const { return bytes_; }
    // Rasters asked for ahead and not yet taken into a texture.
    size_t pending() const { return pending_.size(); }
    // How many worker threads make rasters ahead.
    static int WorkerCount();
    // What the textures may hold beyond the ones the current frame draws:
    // about three full-canvas pictures at 1920 × 1080.
    static constexpr size_t kBudgetBytes = size_t(24) << 20;
    // How many SVG rasterisations were made, previews aside (tests check that
    // steady drawing makes none).
    int rasterCount() const { return rasterCount_; }
    // How many rasters worker threads have started (tests check that none
    // starts once the workers are told to stop).
    int workerStarts();
    // How many of them the caller's thread made itself, because none was
    // started ahead: each is a wait on the main thread.
    int rasterNotAheadCount() const { return rasterNotAhead_; }

    // The file and raster a texture of this cache was made from, or null
    // (benchmarks name what a frame drew with this).
    const std::string* Describe(const SDL_Texture* texture, int* width, int* height) const;

    // The raster width an SVG drawn `w` pixels wide is made at: w rounded up
    // to one of 16 steps per octave (at most 1/16 larger). A picture drawn at
    // its own size, within this fraction of it, is made at that size instead.
    static int QuantiseRasterSize(float w);
    static constexpr float kOwnSizeTolerance = 1e-4f;

  private:
    struct Info {
        bool ok = false;
        bool svg = false;
        Vec2 natural;
    };
    const Info& InfoFor(const std::string& path);
    int RasterWidth(const Info& info, float drawnW, float drawnH) const;
    struct Cached {
        Entry entry;
        uint64_t lastUsed = 0;
        uint64_t asked = 0;  // the last frame (counted by BeginFrame) that drew it
    };
    SDL_Renderer* renderer_;
    Log& log_;
    int maxTexture_ = 4096;
    std::map<std::string, Info> info_;
    std::map<std::tuple<std::string, int>, Cached> textures_;  // (path, raster width; 0 = natural)
    // An SVG raster (null when it failed) and whether it is opaque, which is
    // worked out where it was made.
    struct Raster {
        SDL_Surface* surface = nullptr;
        bool opaque = false;
        bool fromStore = false;  // read back, not made
    };
    // `format`: the pixel layout the renderer's textures take, so making the
    // texture is a plain copy (unknown: the rasteriser's own).
    // `threads`: how many may make a large raster in bands at once (the caller's
    // thread among them); more than one only for a raster a frame waits for.
    static Raster RasteriseSvg(RasterStore* store, const std::string& path, int rasterW, uint32_t format,
                               int threads = 1);
    // The threads a raster the main thread waits for is made with: its own and
    // as many as there are workers (which meanwhile may be making others).
    const int waitThreads_ = WorkerCount() + 1;
    std::unique_ptr<RasterStore> store_;
    // Makes a texture of a finished raster and keeps it; null when it failed.
    // A preview is not counted among the rasters. `mayFade`: see Prefetch.
    Cached* Adopt(const std::tuple<std::string, int>& key, Raster raster, bool preview = false,
                  bool mayFade = false);
    // The kept raster of the same SVG nearest to `rasterW`, within a factor of
    // two, that the last frame drew and this one has not; or none.
    Cached* NearbyRaster(const std::string& path, int rasterW);
    // One raster asked for ahead: queued, being made (by a worker or the main
    // thread), or done. Guarded by the queue's mutex.
    struct Task {
        std::string path;
        int rasterW = 0;
        enum class State { Queued, Making, Done } state = State::Queued;
        Raster raster;
        uint32_t format = 0;  // the layout to put it in (see RasteriseSvg)
        uint64_t since = 0;   // the frame (counted by BeginFrame) it was asked for in; main thread only
        bool mayFade = false;  // see Prefetch; main thread only
        // Not a raster to make but one the main thread made, to be kept in
        // the store off the main thread (the task owns this copy).
        SDL_Surface* toKeep = nullptr;
    };
    // Has a worker keep a raster the main thread just made.
    void KeepLater(const std::string& path, int rasterW, const SDL_Surface* raster);
    // Waits for (or makes, when still queued) the task's raster and hands it over.
    Raster Take(const std::shared_ptr<Task>& task);
    bool IsDone(const Task& task);
    void WorkerLoop();
    // Makes a queued task's raster; `lock` (of the queue) is let go meanwhile.
    void Make(Task& task, std::unique_lock<std::mutex>& lock, bool keep, int threads);
    // Queues a task for the workers, starting them with the first.
    void Enqueue(std::shared_ptr<Task> task);
    using PendingMap = std::map<std::tuple<std::string, int>, std::shared_ptr<Task>>;
    PendingMap pending_;
    // Takes a raster asked for ahead into a texture, waiting for it if need be.
    void TakePending(PendingMap::iterator p);
    // What to draw for an SVG raster that is asked for and not done: a nearby
    // raster, or a preview (see previewCount); null: wait for it.
    Cached* StandIn(const std::string& path, int rasterW, const Task* pending);
    std::mutex queueMutex_;
    std::condition_variable queued_, done_;
    std::deque<std::shared_ptr<Task>> queue_;
    // Set under the queue's mutex; read without it by a worker about to keep a raster.
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> workers_;
    uint64_t frame_ = 0;
    size_t bytes_ = 0;
    int rasterCount_ = 0, rasterNotAhead_ = 0;
    int workerStarts_ = 0;  // guarded by the queue's mutex
    int standInsThisFrame_ = 0, standInCount_ = 0, previewCount_ = 0;
    // The rasters this frame drew stood in for, by the one wanted.
    std::map<std::tuple<std::string, int>, std::tuple<std::string, int>> standInFor_;
    uint64_t begun_ = 0;          // frames begun
    uint32_t textureFormat_ = 0;  // SDL_PIXELFORMAT_UNKNOWN
    uint32_t opaqueFormat_ = 0;   // textureFormat_ with its alpha unused, if the renderer takes it
};

}  // namespace eng
