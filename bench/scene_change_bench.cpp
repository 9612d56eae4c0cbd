// The longest frames of a scene change in a window: a new game's first
// frames (the workshop opening on the prologue's full-screen story picture)
// and a switch from the showcase scene to the workshop at stage 3, each in a
// process of its own so the caches start cold. A frame is one World::Frame:
// the scene's work, the drawing and the present. Against them, how long a
// bare SDL window takes from opening to its first presented frame. Run it on
// a display, or on a virtual one: xvfb-run -a ./build/bench/scene_change_bench
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_game.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times the next `frames` frames of the window loop; prints the longest and the first.
void TimeFrames(bench::GameWorld& g, const char* what, int frames, Clock::time_point opened) {
    double longest = 0, first = 0;
    int longestAt = 0;
    auto last = Clock::now();
    for (int i = 0; i < frames; ++i) {
        g.presenter->PumpEvents();
        auto t0 = Clock::now();
        g.world->Frame(std::chrono::duration<float>(t0 - last).count());
        auto t1 = Clock::now();
        last = t0;
        double ms = Ms(t1 - t0);
        if (i == 0) {
            first = ms;
            std::printf("%-34s opened to first frame shown %7.1f ms\n", what, Ms(t1 - opened));
        }
        if (ms > longest) longest = ms, longestAt = i;
        g.presenter->WaitForNextFrame();
    }
    std::printf("%-34s first frame %7.1f ms, longest %7.1f ms (frame %d of %d)\n", what, first, longest,
                longestAt + 1, frames);
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto data = bench::fs::temp_directory_path() / ("jx-scene-bench-" + std::to_string(getpid()));
    bool ok = true;
    ok &= bench::InChild([&] {
              auto opened = Clock::now();
              bench::GameWorld g(false, data, -1);
              g.Load("WorkshopScene");
              TimeFrames(g, "new game (prologue):", 60, opened);
          }).ok;
    ok &= bench::InChild([&] {
              bench::GameWorld g(false, data, 3);
              g.Load("ShowcaseScene");
              auto last = Clock::now();
              for (int i = 0; i < 60; ++i) g.WindowFrame(last);
              auto t0 = Clock::now();
              g.Load("WorkshopScene");
              std::printf("%-34s the switch itself %7.1f ms\n",
                          "showcase -> workshop at stage 3:", Ms(Clock::now() - t0));
              TimeFrames(g, "showcase -> workshop at stage 3:", 60, t0);
          }).ok;
    ok &=
        bench::InChild([&] {
            auto opened = Clock::now();
            if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(1);
            SDL_Window* w =
                SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
            SDL_Renderer* r =
                w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
            if (!r) _exit(1);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
            std::printf("%-34s opened to first frame shown %7.1f ms\n",
                        "bare SDL window:", Ms(Clock::now() - opened));
            SDL_DestroyRenderer(r);
            SDL_DestroyWindow(w);
            SDL_Quit();
        }).ok;
    bench::fs::remove_all(data);
    if (!ok) {
        std::fprintf(stderr, "a run failed (no display? try xvfb-run -a)\n");
        return 1;
    }
    return 0;
}
