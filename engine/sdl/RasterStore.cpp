/*
 * Turns a picture path and width into a cache file name and moves 32-bit pixels between an SDL
 * surface and that file. Load and Save both start at FileFor, whose hash table is shared under
 * hashMutex_, so they agree on the name for as long as the SVG's bytes stay the same. Save
 * deflates the rows behind a 28-byte header, renames the finished file into place and then calls
 * Trim, which takes trimMutex_ for its scan. Load checks the header before it allocates or
 * inflates anything, and deletes a file that fails a check.
 */
#include "engine/sdl/RasterStore.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <SDL.h>

namespace eng {

namespace fs = std::filesystem;

namespace {

// "JXPX" and the layout's version; then width, height, SDL pixel format,
// pitch-free pixel bytes, deflated bytes (all little-endian 32-bit), then the
// deflated rows.
constexpr char kMagic[8] = {'J', 'X', 'P', 'X', '1', 0, 0, 0};
constexpr size_t kHeader = sizeof kMagic + size_t(5) * 4;
// With both sides at this limit the pixels take 16384 * 16384 * 4 = 2^30 bytes, which still fits
// the header's 32-bit fields.
constexpr int kMaxSide = 16384;
// Free space a raster is not written into.
constexpr uintmax_t kKeepFree = uintmax_t(16) << 20;

// 64-bit FNV-1a, where the multiplication wraps modulo 2^64. The result becomes part of file names
// that outlive the process, so changing the function orphans the rasters already kept. The
// unsigned char matters: a sign-extended byte of 0x80 or more would alter the upper bits too.
uint64_t Fnv1a64(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Low byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// The caller makes sure that at + 4 bytes exist. The cast through unsigned char stops bytes from
// 0x80 up from sign-extending over the rest of the value.
uint32_t Get32(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(in[at + size_t(i)])) << (8 * i);
    return v;
}

bool ReadAll(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

RasterStore::RasterStore(fs::path dir, size_t capBytes) : dir_(std::move(dir)), capBytes_(capBytes) {}

// The width is part of the name, so one picture can have several rasters side by side, such as one
// ending in "-640.px" and one in "-800.px". An empty path means the SVG could not be examined or
// read.
fs::path RasterStore::FileFor(const std::string& svgPath, int rasterW) const {
    // A picture's bytes are read and hashed again only when its file changed
    // (size or time), not at every load and save.
    std::error_code ec;
    // Size and time are taken before the bytes are read. If the file changes in between, the next
    // call sees a different stamp and hashes again.
    const uintmax_t size = fs::file_size(svgPath, ec);
    if (ec) return {};
    const fs::file_time_type written = fs::last_write_time(svgPath, ec);
    if (ec) return {};
    uint64_t hash = 0;
    {
        // Held during the read as well, so two threads asking for a new picture do not both hash
        // it; lookups of other pictures wait meanwhile.
        std::lock_guard lock(hashMutex_);
        Hashed& h = hashes_[svgPath];
        if (!h.known || h.size != size || h.written != written) {
            std::string svg;
            // A failed read leaves the entry as it was, so the next call tries again.
            if (!ReadAll(svgPath, svg)) return {};
            h = {true, size, written, Fnv1a64(svg)};
        }
        hash = h.hash;
    }
    char name[48];
    std::snprintf(name, sizeof name, "%016llx-%d.px", static_cast<unsigned long long>(hash), rasterW);
    return dir_ / name;
}

SDL_Surface* RasterStore::Load(const std::string& svgPath, int rasterW) const {
    const fs::path file = FileFor(svgPath, rasterW);
    std::string data;
    if (file.empty() || !ReadAll(file, data)) return nullptr;
    auto refuse = [&]() -> SDL_Surface* {
        std::error_code ec;
        fs::remove(file, ec);
        return nullptr;
    };
    if (data.size() < kHeader || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return refuse();
    const uint32_t w = Get32(data, 8), h = Get32(data, 12), format = Get32(data, 16), raw = Get32(data, 20),
                   packed = Get32(data, 24);
    // These checks come before the allocation, so a damaged header cannot ask for a huge surface.
    // A 512 by 256 raster must state 512 * 256 * 4 = 524288 pixel bytes, and the deflated part
    // must fill the file exactly.
    if (int(w) != rasterW || h == 0 || h > kMaxSide || w > kMaxSide || SDL_BYTESPERPIXEL(format) != 4 ||
        uint64_t(raw) != uint64_t(w) * h * 4 || packed != data.size() - kHeader)
        return refuse();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(w), int(h), 32, format);
    // No surface says nothing against the file, so it is kept for a later try.
    if (!s) return nullptr;
    // Inflated straight into the surface's rows.
    z_stream z{};
    bool ok = inflateInit(&z) == Z_OK;
    z.next_in = reinterpret_cast<Bytef*>(data.data() + kHeader);
    z.avail_in = uInt(packed);
    int status = Z_OK;
    for (uint32_t y = 0; ok && y < h; ++y) {
        // The file holds rows of exactly w * 4 bytes, while the surface's pitch may be larger, so
        // each row gets its own output pointer.
        z.next_out = static_cast<Bytef*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
        z.avail_out = uInt(w * 4);
        while (ok && z.avail_out > 0) {
            status = inflate(&z, Z_NO_FLUSH);
            // The stream may end early only at the very last byte of the last row; an end before
            // that means pixels are missing.
            ok = status == Z_OK || (status == Z_STREAM_END && z.avail_out == 0 && y + 1 == h);
        }
    }
    if (ok && status != Z_STREAM_END) {
        // Every row is filled; the stream must end here, with nothing after.
        Bytef extra = 0;
        z.next_out = &extra;
        z.avail_out = 1;
        status = inflate(&z, Z_FINISH);
        ok = status == Z_STREAM_END && z.avail_out == 1;
    }
    // Input left over after the stream's end also counts as damage.
    ok = ok && z.avail_in == 0;
    inflateEnd(&z);
    if (!ok) {
        SDL_FreeSurface(s);
        return refuse();
    }
    return s;
}

void RasterStore::Save(const std::string& svgPath, int rasterW, const SDL_Surface* raster) {
    // Load insists on the requested width and 4 bytes per pixel, so a raster that breaks either
    // rule would be written only to be refused.
    if (!raster || raster->w != rasterW || raster->format->BytesPerPixel != 4) return;
    const fs::path file = FileFor(svgPath, rasterW);
    if (file.empty()) return;
    const size_t w = size_t(raster->w), h = size_t(raster->h), raw = w * h * 4;
    // Deflated straight from the surface's rows, fast rather than small:
    // flat-coloured art packs tightly either way.
    std::string out(kHeader, '\0');
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) return;
    Bytef chunk[16384];
    bool ok = true;
    for (size_t y = 0; ok && y < h; ++y) {
        z.next_in =
            const_cast<Bytef*>(static_cast<const Bytef*>(raster->pixels)) + std::ptrdiff_t(y) * raster->pitch;
        z.avail_in = uInt(w * 4);
        // Only the last row asks zlib to finish; flushing after each row would cost compression.
        const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // A full chunk may mean that more output is waiting, so deflate is called again until it
        // leaves room. After the last row the loop also runs on until the stream's end is written.
        do {
            z.next_out = chunk;
            z.avail_out = sizeof chunk;
            status = deflate(&z, flush);
            ok = status != Z_STREAM_ERROR;
            out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - z.avail_out);
        } while (ok && (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END)));
    }
    deflateEnd(&z);
    if (!ok) return;
    const size_t packed = out.size() - kHeader;
    std::string header(kMagic, sizeof kMagic);
    Put32(header, uint32_t(w));
    Put32(header, uint32_t(h));
    Put32(header, raster->format->format);
    Put32(header, uint32_t(raw));
    Put32(header, uint32_t(packed));
    // The header could not be written first because it holds the deflated size. The placeholder
    // has the same length, so the pixel data does not move.
    out.replace(0, kHeader, header);

    // Written aside and renamed into place, so a reader (another run, too)
    // sees a whole file or none.
    static std::atomic<unsigned> serial{0};
    std::error_code ec;
    // The error is not looked at here: if the folder is still missing, the space query below fails
    // and the save is given up.
    fs::create_directories(dir_, ec);
    // The saves share this disk: a raster never takes the room a save needs.
    const fs::space_info room = fs::space(dir_, ec);
    if (ec || room.available < out.size() + kKeepFree) return;
    // The counter separates saves made by several threads within the same millisecond. Staying in
    // the same folder keeps the rename on one file system.
    const fs::path tmp = dir_ / (file.filename().string() + ".tmp" + std::to_string(SDL_GetTicks()) + "-" +
                                 std::to_string(++serial));
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f || !f.write(out.data(), std::streamsize(out.size())) || !f.flush()) {
            f.close();
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return;
    }
    Trim();
}

// Load does not touch a file's time, so a raster read often still ages from the moment it was
// written.
void RasterStore::Trim() {
    std::lock_guard lock(trimMutex_);
    struct Kept {
        fs::path path;
        fs::file_time_type written;
        uintmax_t bytes;
    };
    std::vector<Kept> kept;
    uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        Kept k{it->path(), it->last_write_time(e2), it->file_size(e2)};
        if (e2) continue;
        total += k.bytes;
        kept.push_back(std::move(k));
    }
    if (total <= capBytes_) return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.written < b.written; });
    // With a cap of 32 MB and 40 MB kept, an oldest file of 5 MB leaves 35 and the next of 4 MB
    // leaves 31, where it stops. A file that could not be removed still counts towards the total.
    for (const Kept& k : kept) {
        if (total <= capBytes_) break;
        std::error_code e3;
        if (fs::remove(k.path, e3)) total -= k.bytes;
    }
}

}  // namespace eng
