// jiangxin-shotgrid: lays screenshots out as one small picture for the README.
//
//     jiangxin-shotgrid OUT.png COLUMNS HEIGHT IN.png...
//
// Each input is shrunk to HEIGHT pixels tall (its width in proportion) by
// averaging the pixels it covers, so thin lines and text stay legible where
// dropping pixels would break them up; they are placed left to right in rows
// of COLUMNS, 8 pixels apart on a dark ground. The screenshots of one screen
// at 16:9, 4:3 and 20:9 side by side make one row.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace {

constexpr int kGap = 8;

// `src` (32-bit RGBA) shrunk to w × h by box averaging.
SDL_Surface* Shrink(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!out) return nullptr;
    const auto* in = static_cast<const Uint8*>(src->pixels);
    auto* dst = static_cast<Uint8*>(out->pixels);
    for (int y = 0; y < h; ++y) {
        int y0 = y * src->h / h, y1 = std::max(y0 + 1, (y + 1) * src->h / h);
        for (int x = 0; x < w; ++x) {
            int x0 = x * src->w / w, x1 = std::max(x0 + 1, (x + 1) * src->w / w);
            unsigned long sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += in[sy * src->pitch + sx * 4 + c];
            unsigned long n = (unsigned long)(y1 - y0) * (unsigned long)(x1 - x0);
            for (int c = 0; c < 4; ++c) dst[y * out->pitch + x * 4 + c] = Uint8(sum[c] / n);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: jiangxin-shotgrid OUT.png COLUMNS HEIGHT IN.png...\n");
        return 2;
    }
    const int columns = std::atoi(argv[2]), height = std::atoi(argv[3]);
    if (columns < 1 || height < 16 || height > 4096) {
        std::fprintf(stderr, "jiangxin-shotgrid: COLUMNS must be 1 or more and HEIGHT 16 to 4096\n");
        return 2;
    }
    std::vector<SDL_Surface*> cells;
    for (int i = 4; i < argc; ++i) {
        SDL_Surface* loaded = IMG_Load(argv[i]);
        SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
        if (loaded) SDL_FreeSurface(loaded);
        if (!rgba) {
            std::fprintf(stderr, "jiangxin-shotgrid: cannot read %s: %s\n", argv[i], IMG_GetError());
            return 1;
        }
        int w = std::max(1, rgba->w * height / std::max(1, rgba->h));
        SDL_Surface* cell = Shrink(rgba, w, height);
        SDL_FreeSurface(rgba);
        if (!cell) return 1;
        cells.push_back(cell);
    }
    const int rows = (int(cells.size()) + columns - 1) / columns;
    auto cell = [&](int row, int column) { return cells[size_t(row) * size_t(columns) + size_t(column)]; };
    int width = 0;
    for (int r = 0; r < rows; ++r) {
        int w = kGap;
        for (int c = 0; c < columns && r * columns + c < int(cells.size()); ++c) w += cell(r, c)->w + kGap;
        width = std::max(width, w);
    }
    SDL_Surface* grid =
        SDL_CreateRGBSurfaceWithFormat(0, width, kGap + rows * (height + kGap), 32, SDL_PIXELFORMAT_ABGR8888);
    if (!grid) return 1;
    SDL_FillRect(grid, nullptr, SDL_MapRGBA(grid->format, 40, 32, 26, 255));
    for (size_t i = 0; i < cells.size(); ++i) {
        int r = int(i) / columns, c = int(i) % columns;
        int x = kGap;
        for (int k = 0; k < c; ++k) x += cell(r, k)->w + kGap;
        SDL_Rect at{x, kGap + r * (height + kGap), cells[i]->w, cells[i]->h};
        SDL_SetSurfaceBlendMode(cells[i], SDL_BLENDMODE_NONE);
        SDL_BlitSurface(cells[i], nullptr, grid, &at);
        SDL_FreeSurface(cells[i]);
    }
    int rc = IMG_SavePNG(grid, argv[1]) == 0 ? 0 : 1;
    if (rc) std::fprintf(stderr, "jiangxin-shotgrid: cannot write %s: %s\n", argv[1], IMG_GetError());
    SDL_FreeSurface(grid);
    return rc;
}
