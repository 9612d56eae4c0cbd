// Rasters of SVG pictures kept on disk between runs, so a later launch (or a
// scene shown again after its textures were dropped) reads a picture back in
// a few milliseconds instead of rasterising it again. A file is named after
// the SVG's bytes and the raster width, so an edited picture never matches an
// old raster; each holds the pixels deflated, with their size and layout, and
// is checked whole when read: a damaged or foreign file is ignored and removed.
// The folder is kept under a size cap, the least recently written going first,
// and nothing is written to a disk with less than 16 MB free besides it: the
// player's saves share that disk and come first.
// Every call may come from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng {

class RasterStore {
  public:
    explicit RasterStore(std::filesystem::path dir, size_t capBytes = kDefaultCapBytes);

    // The raster of the SVG at `svgPath` made `rasterW` pixels wide, read back;
    // null when none is kept (or what is kept cannot be used).
    SDL_Surface* Load(const std::string& svgPath, int rasterW) const;
    // Keeps a raster just made. Failing (a full disk, say) loses nothing: the
    // picture is rasterised again next time.
    void Save(const std::string& svgPath, int rasterW, const SDL_Surface* raster);

    const std::filesystem::path& dir() const { return dir_; }
    // The file a raster is kept in (empty when the SVG cannot be read).
    std::filesystem::path FileFor(const std::string& svgPath, int rasterW) const;

    static constexpr size_t kDefaultCapBytes = size_t(32) << 20;

  private:
    void Trim();
    std::filesystem::path dir_;
    size_t capBytes_;
    std::mutex trimMutex_;
    mutable std::mutex hashMutex_;
    struct Hashed {
        bool known = false;
        uintmax_t size = 0;
        std::filesystem::file_time_type written;
        uint64_t hash = 0;
    };
    mutable std::map<std::string, Hashed> hashes_;  // an SVG's path → its file's bytes' hash
};

}  // namespace eng
