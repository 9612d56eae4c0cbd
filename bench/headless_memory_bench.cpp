// Peak memory of a headless run as it gets longer: the workshop at stage 3,
// 600 and then 6000 frames of the fixed 1/60 s clock, each in a process of
// its own; once as it plays (a still scene is not drawn again), once with
// every frame drawn afresh (its target marked lost before each frame). A
// bounded run peaks at the same figure for both lengths; a renderer that
// queues frames nobody waits for grows with every frame. Also prints each
// run's CPU seconds (every thread). Usage: headless_memory_bench [FRAMES...]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "bench/bench_game.h"

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {600, 6000};
    const auto dataDir = bench::fs::temp_directory_path() / ("jx-memory-bench-" + std::to_string(getpid()));
    for (bool everyFrame : {false, true}) {
        std::vector<bench::ChildRun> runs;
        for (int frames : counts) {
            runs.push_back(bench::InChild([&] {
                bench::GameWorld game(true, dataDir, 3);
                game.Load("WorkshopScene");
                SDL_Event lost{};
                lost.type = SDL_RENDER_TARGETS_RESET;
                for (int i = 0; i < frames; ++i) {
                    if (everyFrame) game.presenter->HandleEvent(lost);
                    game.world->Frame(eng::Time::kHeadlessFrame);
                }
                std::printf("%6d headless frames%s: %d drawn", frames, everyFrame ? ", each drawn" : "",
                            game.presenter->framesDrawn());
            }));
            const bench::ChildRun& r = runs.back();
            if (!r.ok) {
                std::fprintf(stderr, "the %d-frame run failed\n", frames);
                return 1;
            }
            std::printf(", peak %.1f MB, %.2f s of CPU\n", r.peakMb, r.cpuSeconds);
        }
        if (runs.size() >= 2)
            std::printf("peak memory grows by %.1f MB from %d to %d frames\n",
                        runs.back().peakMb - runs.front().peakMb, counts.front(), counts.back());
    }
    bench::fs::remove_all(dataDir);
    return 0;
}
