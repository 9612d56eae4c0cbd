// The loading screen's frames: a scene holding only the game's loading screen
// loads the workshop through it, as a player pressing a scene button would,
// on the offscreen renderer (the renderer a phone uses) with real frame times.
// Every frame from the call until half a second after the workshop took over
// is timed on the wall clock; the last line prints the longest frame while the
// loading panel shows (the switch's own frame included) and the longest in the
// new scene, which frames they were (counted from the call) and how many
// frames the load took. A smooth loading screen keeps every frame
// under 50 ms. This prints; it checks nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameWorld.h"
#include "engine/scene/World.h"
#include "game/system/LoadManager.h"

namespace {

struct Longest {
    double beforeMs = 0, afterMs = 0;  // the longest frame before the switch, and from it on
    int beforeFrame = -1, afterFrame = -1;
    int frames = 0;
    int switchFrame = -1;
};

Longest LoadTheWorkshopOnce() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto scratch = std::filesystem::temp_directory_path() / "jx-load-bench";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "assets" / "scenes");
    std::ofstream(scratch / "assets" / "scenes" / "LoadBenchStart.json")
        << R"({ "objects": [ { "include": "templates/system/LoadingScreen.json" } ] })";

    eng::WorldOptions wo;
    wo.dataDir = scratch / "data";
    wo.headless = true;
    wo.assetDirs = {scratch / "assets", JX_GEN_ASSET_DIR, JX_ASSET_DIR};
    eng::World world(wo);
    world.log.SetEcho(false);
    app::GameWorldOptions go;
    go.display = true;
    go.presenter.headless = true;
    go.audio.silent = true;
    std::string error;
    if (!app::BuildGameWorld(world, go, &error) || !world.LoadScene("LoadBenchStart")) {
        std::fprintf(stderr, "cannot build the world: %s\n", error.c_str());
        std::exit(1);
    }
    using Clock = std::chrono::steady_clock;
    auto frame = [&world](float seconds) {
        const auto t0 = Clock::now();
        world.Frame(seconds);
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    // Let the cover go and the first pictures settle, as a player would have.
    world.input.KeyDown(eng::Key::Space);
    for (int i = 0; i < 60; ++i) frame(1.0f / 60);
    world.input.KeyUp(eng::Key::Space);

    Longest out;
    game::LoadManager::instance->LoadNextScene("WorkshopScene");
    double last = 1000.0 / 60;
    for (int i = 0; i < 600; ++i) {
        // Each frame advances the clock by the time the previous one really took.
        const double ms = frame(float(last / 1000));
        last = ms < 1000.0 / 60 ? 1000.0 / 60 : ms;
        const bool switched = world.sceneName() == "WorkshopScene";
        if (switched && out.switchFrame < 0) out.switchFrame = i;
        // The frame that switches scenes ends with the switch: it counts as before.
        const bool after = out.switchFrame >= 0 && i > out.switchFrame;
        double& worst = after ? out.afterMs : out.beforeMs;
        if (ms > worst) {
            worst = ms;
            (after ? out.afterFrame : out.beforeFrame) = i;
        }
        if (out.switchFrame >= 0 && i >= out.switchFrame + 30) {
            out.frames = i + 1;
            break;
        }
    }
    std::filesystem::remove_all(scratch);
    return out;
}

void BM_LoadingScreenFrames(benchmark::State& state) {
    Longest l;
    for (auto _ : state) l = LoadTheWorkshopOnce();
    state.counters["before_ms"] = l.beforeMs;
    state.counters["after_ms"] = l.afterMs;
    state.counters["frames"] = l.frames;
    std::printf(
        "longest frame of the load: %.1f ms at frame %d while the panel shows, %.1f ms at frame %d in the "
        "new "
        "scene (the switch ends frame %d of %d)\n",
        l.beforeMs, l.beforeFrame, l.afterMs, l.afterFrame, l.switchFrame, l.frames);
}
BENCHMARK(BM_LoadingScreenFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
