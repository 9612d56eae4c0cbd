// The bare-SDL baselines the performance table sets the game against: a
// program that uses SDL, SDL_image and SDL_ttf directly, with none of the
// game's code linked in, so its start, memory and drawing are what the
// libraries alone cost on this machine. It picks its driver and renderer as
// the game does (the offscreen driver with opengles2, opengl, then software
// headless, SDL's render-driver hint first; an accelerated vsync'd renderer
// in a window) and prints the renderer it got.
//
//   bare_sdl window [--headless]      opens a window, draws and presents one frame, exits
//   bare_sdl idle SECONDS             a window presenting a cleared frame with vsync, for
//                                     a second and then SECONDS more; prints CPU and frames
//   bare_sdl draw LIST [FRAMES]       headless: loads the pictures and labels LIST names
//                                     (a frame written by perf_table) into textures, then
//                                     draws that frame FRAMES times into a 1920 × 1080 target
//                                     texture, each ended by a one-pixel read; prints the
//                                     median milliseconds per frame
//
// Every command prints one line of "key=value" figures on stdout.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string RendererName(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && info.name ? info.name : "unknown";
}

struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// The game's choice of renderer, written out again with nothing of the game's.
Video Open(bool headless, bool vsync) {
    if (headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    Video v;
    Uint32 flags = headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    v.window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, headless ? 1920 : 1280,
                         headless ? 1080 : 720, flags | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!v.window) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        std::exit(1);
    }
    if (headless) {
        const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        for (const char* name : {asked ? asked : "", "opengles2", "opengl", "software"}) {
            if (!*name || v.renderer) continue;
            for (int i = 0; i < SDL_GetNumRenderDrivers() && !v.renderer; ++i) {
                SDL_RendererInfo info;
                if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0)
                    v.renderer = SDL_CreateRenderer(v.window, i, SDL_RENDERER_TARGETTEXTURE);
            }
        }
    } else {
        Uint32 rf = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (vsync) rf |= SDL_RENDERER_PRESENTVSYNC;
        v.renderer = SDL_CreateRenderer(v.window, -1, rf);
        if (!v.renderer)
            v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!v.renderer) {
        std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
        std::exit(1);
    }
    return v;
}

void Close(Video& v) {
    SDL_DestroyRenderer(v.renderer);
    SDL_DestroyWindow(v.window);
    SDL_Quit();
}

int Window(bool headless) {
    Video v = Open(headless, true);
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
    SDL_RenderClear(v.renderer);
    SDL_RenderPresent(v.renderer);
    if (headless) {
        Uint32 px = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(v.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    }
    // When the frame was drawn, on the clock the game reports its first frame on.
    const double drawnAtMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::printf("renderer=%s first_frame_ms=%.3f\n", RendererName(v.renderer).c_str(), drawnAtMs);
    Close(v);
    return 0;
}

int Idle(double seconds) {
    Video v = Open(false, true);
    auto frame = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
        SDL_RenderClear(v.renderer);
        SDL_RenderPresent(v.renderer);
    };
    const auto settle = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - settle).count() < 1) frame();
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    int frames = 0;
    double wall = 0;
    while ((wall = std::chrono::duration<double>(Clock::now() - t0).count()) < seconds) {
        frame();
        ++frames;
    }
    std::printf("renderer=%s cpu_percent=%.2f fps=%.1f\n", RendererName(v.renderer).c_str(),
                100 * (CpuSeconds() - cpu0) / wall, frames / wall);
    Close(v);
    return 0;
}

// One step of the frame to replay; see perf_table's writer for the format.
struct Step {
    char kind = 'c';  // c clear, f fill, p picture, l label
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    SDL_FRect dst{};
    Uint8 rgba[4] = {};
    bool blend = true;
    double angle = 0;
    SDL_FPoint centre{};
    int flip = 0;
};

// Reads "\n" and "\\" back from the list's one-line texts.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[i + 1] == 'n' ? '\n' : s[i + 1];
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

int Draw(const char* listPath, int frames, const char* fontPath) {
    std::ifstream in(listPath);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", listPath);
        return 1;
    }
    Video v = Open(true, false);
    if (TTF_Init() != 0) return 1;
    SDL_Texture* target =
        SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1920, 1080);
    if (!target) return 1;
    std::map<std::string, SDL_Texture*> textures;
    std::map<int, TTF_Font*> fonts;
    std::vector<Step> steps;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        Step s;
        std::string kind;
        f >> kind;
        if (kind.empty()) continue;
        s.kind = kind[0];
        int r = 0, g = 0, b = 0, a = 0, blend = 1;
        if (s.kind == 'c') {
            f >> r >> g >> b;
        } else {
            f >> s.dst.x >> s.dst.y >> s.dst.w >> s.dst.h >> r >> g >> b >> a >> blend;
        }
        s.rgba[0] = Uint8(r), s.rgba[1] = Uint8(g), s.rgba[2] = Uint8(b), s.rgba[3] = Uint8(a);
        s.blend = blend != 0;
        if (s.kind == 'p' || s.kind == 'l') {
            f >> s.src.x >> s.src.y >> s.src.w >> s.src.h >> s.angle >> s.centre.x >> s.centre.y >> s.flip;
            std::string rest;
            f.get();  // the tab before the name
            std::getline(f, rest);
            if (s.kind == 'p') {
                // "W H PATH": the raster size, then the file.
                std::istringstream pr(rest);
                int w = 0, h = 0;
                pr >> w >> h;
                pr.get();
                std::string path;
                std::getline(pr, path);
                std::string key = path + "@" + std::to_string(w);
                if (!textures.count(key)) {
                    SDL_Surface* surf = nullptr;
                    if (w > 0) {
                        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
                        surf = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
                        if (rw) SDL_RWclose(rw);
                    } else {
                        surf = IMG_Load(path.c_str());
                    }
                    SDL_Texture* t = surf ? SDL_CreateTextureFromSurface(v.renderer, surf) : nullptr;
                    if (surf) SDL_FreeSurface(surf);
                    if (!t) {
                        std::fprintf(stderr, "cannot load %s\n", path.c_str());
                        return 1;
                    }
                    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                    textures[key] = t;
                }
                s.texture = textures[key];
            } else {
                // "SIZE WRAP ALIGN TEXT": the label's pixel size, wrap width, alignment (0 left,
                // 1 centre, 2 right), then its text.
                std::istringstream lr(rest);
                int size = 0, wrap = 0, align = 0;
                lr >> size >> wrap >> align;
                lr.get();
                std::string text;
                std::getline(lr, text);
                text = Unescape(text);
                std::string key = text + "@" + std::to_string(size) + "/" + std::to_string(wrap);
                if (!textures.count(key)) {
                    TTF_Font*& font = fonts[size];
                    if (!font) font = TTF_OpenFont(fontPath, size);
                    if (!font) {
                        std::fprintf(stderr, "font %s: %s\n", fontPath, TTF_GetError());
                        return 1;
                    }
                    TTF_SetFontWrappedAlign(font, align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                                  : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_LEFT);
                    SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(),
                                                                       SDL_Color{255, 255, 255, 255}, wrap);
                    SDL_Texture* t = surf ? SDL_CreateTextureFromSurface(v.renderer, surf) : nullptr;
                    if (surf) SDL_FreeSurface(surf);
                    if (!t) {
                        std::fprintf(stderr, "cannot render a label\n");
                        return 1;
                    }
                    textures[key] = t;
                }
                s.texture = textures[key];
                int tw = 0, th = 0;
                SDL_QueryTexture(s.texture, nullptr, nullptr, &tw, &th);
                s.src = {0, 0, tw, th};
            }
        }
        steps.push_back(s);
    }
    SDL_Renderer* r = v.renderer;
    auto frame = [&] {
        SDL_SetRenderTarget(r, target);
        for (const Step& s : steps) {
            switch (s.kind) {
                case 'c':
                    SDL_SetRenderDrawColor(r, s.rgba[0], s.rgba[1], s.rgba[2], 255);
                    SDL_RenderClear(r);
                    break;
                case 'f':
                    SDL_SetRenderDrawBlendMode(r, s.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                    SDL_SetRenderDrawColor(r, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
                    SDL_RenderFillRectF(r, &s.dst);
                    break;
                default:
                    SDL_SetTextureColorMod(s.texture, s.rgba[0], s.rgba[1], s.rgba[2]);
                    SDL_SetTextureAlphaMod(s.texture, s.rgba[3]);
                    SDL_SetTextureBlendMode(s.texture, s.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                    if (s.angle == 0 && s.flip == 0)
                        SDL_RenderCopyF(r, s.texture, &s.src, &s.dst);
                    else
                        SDL_RenderCopyExF(r, s.texture, &s.src, &s.dst, s.angle, &s.centre,
                                          SDL_RendererFlip(s.flip));
                    break;
            }
        }
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderFlush(r);
        // The frame is done when a pixel of it can be read back.
        SDL_SetRenderTarget(r, target);
        Uint32 px = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
        SDL_SetRenderTarget(r, nullptr);
    };
    for (int i = 0; i < 5; ++i) frame();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("renderer=%s steps=%zu textures=%zu ms=%.3f\n", RendererName(r).c_str(), steps.size(),
                textures.size(), ms.empty() ? 0.0 : ms[ms.size() / 2]);
    for (auto& [k, t] : textures) SDL_DestroyTexture(t);
    for (auto& [k, f] : fonts) TTF_CloseFont(f);
    SDL_DestroyTexture(target);
    TTF_Quit();
    Close(v);
    return 0;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: bare_sdl window [--headless]\n"
                 "       bare_sdl idle SECONDS\n"
                 "       bare_sdl draw LIST FONT [FRAMES]\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "window") return Window(argc > 2 && std::strcmp(argv[2], "--headless") == 0);
    if (cmd == "idle" && argc > 2) return Idle(std::max(0.1, std::atof(argv[2])));
    if (cmd == "draw" && argc > 3)
        return Draw(argv[2], argc > 4 ? std::max(1, std::atoi(argv[4])) : 60, argv[3]);
    Usage();
    return 2;
}
