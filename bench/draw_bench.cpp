// Cost of one drawn frame, headless on the offscreen driver: 40 pictures and
// 30 Chinese labels through the platform layer (scene walk, group alpha, the
// texture and label caches, letterbox scaling), against the same 40 pictures
// put on the target by bare SDL_RenderCopy calls of ready textures. Both end
// by reading one pixel back, so the GPU's work is inside the timing. The last
// line prints both times per frame and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/scene/World.h"
#include "engine/sdl/Presenter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

// The layout puts ten pictures in a row, so 40 fill four rows. The closing printf spells out 40
// and 30 in its text, so a change here or to kLabels needs the same change there.
constexpr int kPictures = 40;
constexpr int kLabels = 30;
// Side of each square in canvas units. The bare path also rasterises its SVGs at this width, so
// its copies need no horizontal scaling.
constexpr float kPictureSize = 160;

const char* const kArt[] = {
    "art/ui/btn_aicao.svg", "art/ui/btn_bag.svg",  "art/ui/btn_bamboo.svg", "art/ui/btn_close.svg",
    "art/ui/btn_fair.svg",  "art/items/apple.svg", "art/items/egg.svg",     "art/items/xuanzhi.svg",
    "art/items/orange.svg", "art/items/aicao.svg",
};
const char* const kLines[] = {
    "鲁班锁的各个部件靠什么相互咬合",
    "鱼灯的骨架多用什么材料扎成",
    "我来考考自己，连答两道题。",
    "这张宣纸送给你。",
    "下次再来试试吧。",
    "两道题都答完了，谢谢你",
};

// Builds both versions of the picture set on one renderer: scene objects for the presenter to draw
// and a flat list for DrawBare. Every benchmark pays for both during setup, outside its timed
// loop, and then draws just one of them.
struct Scene {
    std::unique_ptr<eng::World> world;
    eng::Presenter* presenter = nullptr;  // owned by the World
    // One bare copy: where it lands, in target pixels from the top left, and a texture that other
    // entries may share. The textures are freed through owned, not from here.
    struct Placed {
        SDL_Texture* texture;
        SDL_FRect dst;
    };
    std::vector<Placed> bare;  // the same pictures, ready for bare SDL calls
    // Each distinct texture once, while bare names the same one several times; freeing from bare
    // would destroy textures twice.
    std::vector<SDL_Texture*> owned;

    Scene(bool withLabels) {
        // Must come before the presenter is created, because SDL picks its video driver when video
        // starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        eng::WorldOptions wo;
        wo.dataDir = std::filesystem::temp_directory_path() / "jx-draw-bench";
        wo.headless = true;
        wo.assetDirs = {JX_GEN_ASSET_DIR, JX_ASSET_DIR};
        world = std::make_unique<eng::World>(wo);
        world->log.SetEcho(false);
        world->Add<eng::UiSystem>();
        std::string error;
        eng::PresenterOptions po;
        po.headless = true;
        std::unique_ptr<eng::Presenter> p = eng::Presenter::Create(*world, po, error);
        if (!p) {
            std::fprintf(stderr, "no renderer: %s\n", error.c_str());
            std::exit(1);
        }
        presenter = &world->Add<eng::Display>(std::move(p));
        std::map<std::string, SDL_Texture*> loaded;
        for (int i = 0; i < kPictures; ++i) {
            // Positions are measured from the canvas centre with y upwards. Column 0 is at x =
            // -880 and column 9 at 830; row 0 is at y = 420 and row 3 at -150.
            float x = -880 + float(i % 10) * 190, y = 420 - float(i / 10) * 190;
            eng::SceneObject* o = world->CreateObject("Picture" + std::to_string(i));
            o->rect = eng::RectPlacement{};
            o->rect->anchoredPosition = {x, y};
            o->rect->sizeDelta = {kPictureSize, kPictureSize};
            auto* img = o->Add<eng::Image>();
            img->picture.file = kArt[i % std::size(kArt)];
            img->color = {1, 1, 1, 0.9f};

            // Bare: one texture per file, rasterised once at the drawn size.
            std::string file = img->picture.file;
            // Ten files serve 40 pictures, so the first row loads them and the later rows reuse
            // the same textures.
            if (!loaded.count(file)) {
                auto path = world->FindAsset(file);
                SDL_RWops* rw = path ? SDL_RWFromFile(path->c_str(), "rb") : nullptr;
                // Height 0 lets SDL_image derive the height from the drawing's proportions. The
                // call leaves the stream open, hence the separate close below.
                SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, int(kPictureSize), 0) : nullptr;
                if (rw) SDL_RWclose(rw);
                SDL_Texture* t = s ? SDL_CreateTextureFromSurface(presenter->renderer(), s) : nullptr;
                if (s) SDL_FreeSurface(s);
                if (!t) {
                    std::fprintf(stderr, "cannot load %s\n", file.c_str());
                    std::exit(1);
                }
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                loaded[file] = t;
                owned.push_back(t);
            }
            // Converts a centre-based, y-up position to a top-left, y-down rectangle on a 1920 by
            // 1080 canvas. The first picture, at (-880, 420), gets x = -880 + 960 - 80 = 0 and y =
            // 540 - 420 - 80 = 40.
            SDL_FRect dst{x + 960 - kPictureSize / 2, 540 - y - kPictureSize / 2, kPictureSize, kPictureSize};
            bare.push_back({loaded[file], dst});
        }
        for (int i = 0; withLabels && i < kLabels; ++i) {
            eng::SceneObject* o = world->CreateObject("Label" + std::to_string(i));
            o->rect = eng::RectPlacement{};
            // Two columns centred at -480 and 480, in fifteen rows from y = 500 down to -424. A
            // step of 66 leaves 6 units between boxes 60 high.
            o->rect->anchoredPosition = {-480 + float(i % 2) * 960, 500 - float(i / 2) * 66};
            o->rect->sizeDelta = {900, 60};
            auto* t = o->Add<eng::Text>();
            t->SetText(kLines[i % std::size(kLines)]);
            t->SetFontSize(32);
            t->SetColor({0.1f, 0.1f, 0.1f, 1});
        }
        presenter->Draw();  // warm the caches: steady frames are what is measured
    }
    ~Scene() {
        // The textures go first: they belong to the renderer, which goes away with the world, and
        // SDL must not be handed a texture whose renderer is gone.
        for (SDL_Texture* t : owned) SDL_DestroyTexture(t);
        world.reset();
    }
    // Waits for the GPU: a one-pixel read cannot return before drawing ended.
    void Sync() {
        SDL_Renderer* r = presenter->renderer();
        // The read takes pixels from the current target, so the canvas has to be bound first. The
        // default target is put back afterwards for the next frame.
        SDL_SetRenderTarget(r, presenter->canvasTarget());
        Uint32 px = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        SDL_SetRenderTarget(r, nullptr);
        benchmark::DoNotOptimize(px);
    }
    // Draws into the same canvas target as Sync reads, so the wait covers these copies.
    void DrawBare() {
        SDL_Renderer* r = presenter->renderer();
        SDL_SetRenderTarget(r, presenter->canvasTarget());
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Placed& p : bare) {
            // Matches the 0.9 alpha of the scene pictures: 0.9 * 255 = 229.5, rounded to 230.
            SDL_SetTextureAlphaMod(p.texture, 230);
            SDL_RenderCopyF(r, p.texture, nullptr, &p.dst);
        }
        SDL_SetRenderTarget(r, nullptr);
        // SDL may batch render commands; this submits them as part of the drawing.
        SDL_RenderFlush(r);
    }
};

void BM_LayerPicturesAndLabels(benchmark::State& state) {
    Scene scene(true);
    for (auto _ : state) {
        scene.presenter->Draw();
        scene.Sync();
    }
    state.SetLabel(scene.presenter->rendererName());
}

void BM_LayerPicturesOnly(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) {
        scene.presenter->Draw();
        scene.Sync();
    }
    state.SetLabel(scene.presenter->rendererName());
}

void BM_BareSdlPictures(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) {
        scene.DrawBare();
        scene.Sync();
    }
    state.SetLabel(scene.presenter->rendererName());
}

BENCHMARK(BM_LayerPicturesAndLabels)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LayerPicturesOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareSdlPictures)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's time per iteration for the closing line.
class Reporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> msPerFrame, cpuMsPerFrame;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0) continue;
            // The adjusted times are in the unit the benchmark was registered with, here
            // milliseconds. The function name alone is the key, without suffixes such as the
            // minimum time, so the lookups in main match.
            msPerFrame[r.run_name.function_name] = r.GetAdjustedRealTime();
            cpuMsPerFrame[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double full = reporter.msPerFrame["BM_LayerPicturesAndLabels"];
    double pictures = reporter.msPerFrame["BM_LayerPicturesOnly"];
    double bare = reporter.msPerFrame["BM_BareSdlPictures"];
    // A benchmark left out by a command-line filter has no entry, and the lookup yields 0. The
    // check keeps that from becoming a divisor.
    if (bare > 0)
        std::printf(
            "per frame: layer (40 pictures + 30 labels) %.3f ms, layer (40 pictures) %.3f ms, "
            "bare SDL (40 pictures) %.3f ms; ratio %.2f (pictures only %.2f)\n",
            full, pictures, bare, full / bare, pictures / bare);
    double cpuFull = reporter.cpuMsPerFrame["BM_LayerPicturesAndLabels"];
    double cpuBare = reporter.cpuMsPerFrame["BM_BareSdlPictures"];
    if (cpuBare > 0)
        std::printf("main-thread CPU per frame: layer %.3f ms, bare SDL %.3f ms; ratio %.2f\n", cpuFull,
                    cpuBare, cpuFull / cpuBare);
    benchmark::Shutdown();
    return 0;
}
