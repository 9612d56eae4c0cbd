// CPU spent by a game that shows a still scene in a window: the workshop at
// stage 3 with nothing moving, against a bare SDL window that only clears and
// presents with vsync. Each runs in a process of its own, settles for a few
// seconds, then is measured for some more; CPU counts every thread (a software
// rasteriser's too), as a percentage of one core. Run it on a display, or on a
// virtual one: xvfb-run -a ./build/bench/idle_cpu_bench [SECONDS]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_game.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double cpuPercent = 0, fps = 0, drawnPerSecond = 0;
};

// Writes the child's figures where the parent reads them back.
void Report(const bench::fs::path& file, const Figures& f) {
    if (FILE* out = std::fopen(file.c_str(), "w")) {
        std::fprintf(out, "%f %f %f\n", f.cpuPercent, f.fps, f.drawnPerSecond);
        std::fclose(out);
    }
}
bool ReadBack(const bench::fs::path& file, Figures& f) {
    FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return false;
    bool ok = std::fscanf(in, "%lf %lf %lf", &f.cpuPercent, &f.fps, &f.drawnPerSecond) == 3;
    std::fclose(in);
    return ok;
}

// Runs `frame` for `settle` seconds, then measures `seconds` more of it.
template <class F>
Figures Measure(double settle, double seconds, F&& frame, const std::function<int()>& drawn) {
    auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < settle) frame();
    double cpu0 = bench::ProcessCpuSeconds();
    int drawn0 = drawn();
    auto t0 = Clock::now();
    int frames = 0;
    double wall = 0;
    while ((wall = std::chrono::duration<double>(Clock::now() - t0).count()) < seconds) {
        frame();
        ++frames;
    }
    Figures f;
    f.cpuPercent = 100 * (bench::ProcessCpuSeconds() - cpu0) / wall;
    f.fps = frames / wall;
    f.drawnPerSecond = (drawn() - drawn0) / wall;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    double seconds = argc > 1 ? std::atof(argv[1]) : 5;
    if (!(seconds > 0)) seconds = 5;
    const auto tmp = bench::fs::temp_directory_path() / ("jx-idle-bench-" + std::to_string(getpid()));
    bench::fs::create_directories(tmp);

    bench::ChildRun game = bench::InChild([&] {
        bench::GameWorld g(false, tmp / "data", 3);
        g.Load("WorkshopScene");
        auto last = Clock::now();
        Report(tmp / "game",
               Measure(
                   3, seconds, [&] { g.WindowFrame(last); }, [&] { return g.presenter->framesDrawn(); }));
    });
    bench::ChildRun bare = bench::InChild([&] {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(1);
        SDL_Window* w =
            SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
        SDL_Renderer* r =
            w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
        if (!r) _exit(1);
        int presented = 0;
        Report(tmp / "bare", Measure(
                                 1, seconds,
                                 [&] {
                                     SDL_Event e;
                                     while (SDL_PollEvent(&e)) {
                                     }
                                     SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                                     SDL_RenderClear(r);
                                     SDL_RenderPresent(r);
                                     ++presented;
                                 },
                                 [&] { return presented; }));
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(w);
        SDL_Quit();
    });
    Figures g, b;
    bool ok = game.ok && bare.ok && ReadBack(tmp / "game", g) && ReadBack(tmp / "bare", b);
    bench::fs::remove_all(tmp);
    if (!ok) {
        std::fprintf(stderr, "a run failed (no display? try xvfb-run -a)\n");
        return 1;
    }
    std::printf("still workshop in a window: %5.1f %% of a core, %5.1f frames/s, %5.1f drawn/s\n",
                g.cpuPercent, g.fps, g.drawnPerSecond);
    std::printf("bare SDL window (vsync):    %5.1f %% of a core, %5.1f frames/s, %5.1f drawn/s\n",
                b.cpuPercent, b.fps, b.drawnPerSecond);
    if (b.cpuPercent > 0) std::printf("ratio game / bare: %.2f\n", g.cpuPercent / b.cpuPercent);
    return 0;
}
