// Rasters kept on disk between runs: read back exactly as written, never for
// an edited picture, and a damaged file is ignored and removed, never trusted.
#include "engine/sdl/RasterStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <SDL.h>

namespace {

namespace fs = std::filesystem;
using eng::RasterStore;

// Gives each test its own scratch folder holding one small picture, pic.svg, and helpers to write
// and read raw files, build a surface and compare two. The stores under test are made inside that
// folder by the tests themselves, so removing it in TearDown also removes whatever they saved.
class RasterStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name together keep tests running at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("jx-rasters-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a folder under a reused process id; stale
        // rasters there would break checks such as the empty first Load.
        fs::remove_all(dir);
        fs::create_directories(dir);
        svg = (dir / "pic.svg").string();
        Write(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'/>");
    }
    void TearDown() override { fs::remove_all(dir); }
    static void Write(const fs::path& p, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the next call reads them. An existing file is truncated, not appended to.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A 40 × 20 raster of a gradient, so every pixel differs from its neighbour.
    static SDL_Surface* Raster(int w = 40, int h = 20) {
        // The caller owns the surface and frees it.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        // At the default size each channel stays within its byte: the last pixel, x = 39 and y =
        // 19, gets red 234, green 228 and blue 58, or 0xffeae43a.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                    0xff000000u | Uint32(x * 6) << 16 | Uint32(y * 12) << 8 | Uint32((x + y) & 0xff);
        return s;
    }
    static bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
        if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
        // Rows are compared one by one over w * 4 bytes, because the two surfaces may differ in
        // pitch and the padding after a row carries no picture. This holds only for four-byte
        // formats.
        for (int y = 0; y < a->h; ++y)
            if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                            static_cast<const Uint8*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0)
                return false;
        return true;
    }
    fs::path dir;
    std::string svg;
};

TEST_F(RasterStoreTest, ARasterIsReadBackAsWrittenAndOnlyForTheSamePictureAndWidth) {
    RasterStore store(dir / "rasters");
    EXPECT_EQ(store.Load(svg, 40), nullptr) << "nothing kept yet";
    SDL_Surface* made = Raster();
    // Save leaves the surface with the caller: it is compared below and freed at the end of the
    // test.
    store.Save(svg, 40, made);
    SDL_Surface* back = store.Load(svg, 40);
    // Stops the test here on a null result, since SamePixels dereferences both surfaces.
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(made, back));
    SDL_FreeSurface(back);
    EXPECT_EQ(store.Load(svg, 41), nullptr) << "another width is another raster";

    // The picture edited: the old raster is not its raster.
    Write(
        svg,
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='9' height='9'/></svg>");
    EXPECT_EQ(store.Load(svg, 40), nullptr);
    SDL_FreeSurface(made);
}

TEST_F(RasterStoreTest, ADamagedFileIsIgnoredAndRemoved) {
    RasterStore store(dir / "rasters");
    SDL_Surface* made = Raster();
    store.Save(svg, 40, made);
    SDL_FreeSurface(made);
    const fs::path file = store.FileFor(svg, 40);
    const std::string good = Read(file);
    // The cases below treat the first 28 bytes as the header and the rest as the deflated pixels;
    // without this check, size() - 28 could wrap around.
    ASSERT_GT(good.size(), 28u);
    // Returns a copy of the good file with one 32-bit header field replaced, lowest byte first:
    // with32(8, 39) puts 27 00 00 00 at offset 8.
    auto with32 = [&](size_t at, uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
        return s;
    };
    // Apart from the empty file, each case is derived from the good bytes, so the named damage is
    // what Load has to notice. For example, 40 * 20 * 4 + 4 claims 3204 pixel bytes where the size
    // gives 3200.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in the header", good.substr(0, 12)},
        {"cut in the pixels", good.substr(0, good.size() - 5)},
        {"another layout's mark", "JXPX9" + good.substr(5)},
        {"another width", with32(8, 39)},
        {"a height beyond any screen", with32(12, 100000)},
        {"three bytes a pixel", with32(16, SDL_PIXELFORMAT_RGB24)},
        {"pixel bytes that do not match the size", with32(20, 40 * 20 * 4 + 4)},
        {"a deflated length that does not match", with32(24, uint32_t(good.size()))},
        {"bytes after the pixels", good + "xyz"},
        {"pixels that do not inflate", good.substr(0, 28) + std::string(good.size() - 28, '\x55')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bytes after the stream need a matching length in the header to be read at all.
        std::string bytes = c.bytes;
        if (std::string(c.what) == "bytes after the pixels") {
            // With three bytes added, the length at offset 24 grows by three too, so the header
            // agrees with the file size and the surplus shows only once the stream is inflated.
            const uint32_t packed = uint32_t(bytes.size() - 28);
            for (int i = 0; i < 4; ++i) bytes[24 + size_t(i)] = char((packed >> (8 * i)) & 0xff);
        }
        // The file is written anew for each case, as the previous Load is expected to have removed
        // it.
        Write(file, bytes);
        EXPECT_EQ(store.Load(svg, 40), nullptr);
        EXPECT_FALSE(fs::exists(file)) << "a damaged raster is removed";
    }
}

TEST_F(RasterStoreTest, TheFolderStaysUnderItsCapTheOldestGoingFirst) {
    SDL_Surface* made = Raster();
    // The probe has a folder of its own, so the file used to measure one raster's size does not
    // count towards the capped folder.
    RasterStore probe(dir / "probe");
    probe.Save(svg, 40, made);
    const uintmax_t one = fs::file_size(probe.FileFor(svg, 40));
    // Room for two and a half rasters; six pictures saved one after another.
    RasterStore store(dir / "rasters", size_t(one * 5 / 2));
    // The first pass of the loop lists this folder before anything is saved, and
    // directory_iterator throws if it does not exist.
    fs::create_directories(dir / "rasters");
    for (int i = 0; i < 6; ++i) {
        const std::string other = (dir / ("pic" + std::to_string(i) + ".svg")).string();
        Write(other, "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' id='" +
                         std::to_string(i) + "'/>");
        // Older files carry older times, as they would a second apart.
        for (const auto& e : fs::directory_iterator(dir / "rasters"))
            fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::seconds(10));
        // If one raster took 1000 bytes, the cap would be 2500: two fit, and a third makes 3000,
        // so the oldest must go. At the last save pic3 is 20 seconds back and pic4 10, which
        // leaves pic4 and pic5.
        store.Save(other, 40, made);
    }
    uintmax_t total = 0;
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir / "rasters")) {
        total += e.file_size();
        ++kept;
    }
    EXPECT_LE(total, one * 5 / 2);
    EXPECT_EQ(kept, 2);
    for (int i = 0; i < 6; ++i) {
        SDL_Surface* back = store.Load((dir / ("pic" + std::to_string(i) + ".svg")).string(), 40);
        EXPECT_EQ(back != nullptr, i >= 4) << "picture " << i << ": the newest two are kept";
        // Freeing null does nothing in SDL, so the pictures that were dropped need no check.
        SDL_FreeSurface(back);
    }
    SDL_FreeSurface(made);
}

TEST_F(RasterStoreTest, AFolderThatCannotBeWrittenLosesNothingButTheRaster) {
    Write(dir / "blocked", "a file where the folder would be");
    RasterStore store(dir / "blocked");
    SDL_Surface* made = Raster();
    // The store's folder path is taken by a plain file, so no folder can be made there. Save must
    // fail quietly and leave that file's content alone, as the checks below confirm.
    store.Save(svg, 40, made);
    EXPECT_EQ(store.Load(svg, 40), nullptr);
    EXPECT_EQ(Read(dir / "blocked"), "a file where the folder would be");
    // A picture that cannot be read has no raster to keep.
    store.Save((dir / "missing.svg").string(), 40, made);
    EXPECT_EQ(store.Load((dir / "missing.svg").string(), 40), nullptr);
    SDL_FreeSurface(made);
}

}  // namespace
