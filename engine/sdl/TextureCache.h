// The pictures the renderer draws, as SDL textures, kept between frames.
// A PNG is loaded once at its own size. An SVG is rasterised at the size it is
// drawn (rounded up to a few steps per octave, so an animated size does not
// rasterise every frame), which keeps lines crisp at any window size. Entries
// not drawn for a while are dropped. Owned by the Painter; one per renderer.
//
// Sections: Lookup · Frame bookkeeping
#pragma once

#include <condition_variable>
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
    // output pixels. Null when the file cannot be read.
    const Entry* Get(const std::string& absolutePath, float drawnW, float drawnH);
    // Queues an SVG's raster for that drawn size for the worker threads, so a
    // later Get finds it ready (a picture about to be uncovered, say). Nothing
    // for a PNG, or for a raster already made or under way. The workers are
    // fewer than the cores, so the main thread keeps one; a Get for a raster
    // still waiting in the queue makes it at once instead of waiting its turn.
    void Prefetch(const std::string& absolutePath, float drawnW, float drawnH);

    // Whether the picture is fully opaque at that drawn size, known without a
    // wait: from its texture, or from a raster made ahead that is done. Nothing
    // while neither is ready (a caller that must not wait looks again later).
    std::optional<bool> KnownOpaque(const std::string& absolutePath, float drawnW, float drawnH);

    // Keeps the SVG rasters it makes in `dir` between runs, and reads them back
    // from there (none: every picture is rasterised afresh each run). Called
    // before the first picture is drawn.
    void KeepRastersIn(const std::filesystem::path& dir);

    // --- Frame bookkeeping ---
    // Drops textures not drawn in the last few seconds of frames, and, while
    // the textures hold more than kBudgetBytes, those not drawn this frame,
    // the longest unused first.
    void EndFrame();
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
    // How many SVG rasterisations were made (tests check that steady drawing makes none).
    int rasterCount() const { return rasterCount_; }
    // How many of them the caller's thread made itself, because none was
    // started ahead: each is a wait on the main thread.
    int rasterNotAheadCount() const { return rasterNotAhead_; }

    // The file and raster a texture of this cache was made from, or null
    // (benchmarks name what a frame drew with this).
    const std::string* Describe(const SDL_Texture* texture, int* width, int* height) const;

    // The raster width an SVG drawn `w` pixels wide is made at: w rounded up
    // to one of 16 steps per octave (at most 1/16 larger).
    static int QuantiseRasterSize(float w);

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
    static Raster RasteriseSvg(RasterStore* store, const std::string& path, int rasterW, bool keep);
    std::unique_ptr<RasterStore> store_;
    // One raster asked for ahead: queued, being made (by a worker or the main
    // thread), or done. Guarded by the queue's mutex.
    struct Task {
        std::string path;
        int rasterW = 0;
        enum class State { Queued, Making, Done } state = State::Queued;
        Raster raster;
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
    std::map<std::tuple<std::string, int>, std::shared_ptr<Task>> pending_;
    std::mutex queueMutex_;
    std::condition_variable queued_, done_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    uint64_t frame_ = 0;
    size_t bytes_ = 0;
    int rasterCount_ = 0, rasterNotAhead_ = 0;
};

}  // namespace eng
