// Shared by the whole-game benchmarks: a game world built as the app builds
// it (app/GameWorld.h, with a presenter headless or in a window), a child process per measured run so that
// each starts cold and its peak memory is its own, and the process's CPU clock.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameWorld.h"
#include "engine/scene/Display.h"
#include "engine/scene/World.h"
#include "engine/sdl/Presenter.h"
#include "engine/store/PrefsStore.h"

namespace bench {

namespace fs = std::filesystem;

struct GameWorld {
    std::unique_ptr<eng::World> world;
    eng::Presenter* presenter = nullptr;  // owned by the World

    // A fresh data folder at `dataDir`; `gameStage` >= 0 is written to it first.
    GameWorld(bool headless, const fs::path& dataDir, int gameStage = -1) {
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        eng::WorldOptions wo;
        wo.dataDir = dataDir;
        wo.headless = headless;
        wo.assetDirs = {JX_GEN_ASSET_DIR, JX_ASSET_DIR};
        world = std::make_unique<eng::World>(wo);
        world->log.SetEcho(false);
        app::GameWorldOptions go;
        go.display = true;
        go.presenter.headless = headless;
        std::string error;
        if (!app::BuildGameWorld(*world, go, &error)) {
            std::fprintf(stderr, "no renderer: %s\n", error.c_str());
            std::exit(1);
        }
        presenter = dynamic_cast<eng::Presenter*>(world->Get<eng::Display>());
        if (gameStage >= 0) world->prefs().SetInt("gameStageInt", gameStage);
    }
    void Load(const std::string& scene) {
        if (!world->LoadScene(scene)) {
            std::fprintf(stderr, "scene %s does not load\n", scene.c_str());
            std::exit(1);
        }
    }
    // One frame of the app's window loop: events, the frame on the real clock, the pacing.
    void WindowFrame(std::chrono::steady_clock::time_point& last) {
        presenter->PumpEvents();
        auto now = std::chrono::steady_clock::now();
        world->Frame(std::chrono::duration<float>(now - last).count());
        last = now;
        presenter->WaitForNextFrame();
    }
};

// CPU seconds of this process so far, every thread (the rasteriser's too).
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct ChildRun {
    bool ok = false;
    double peakMb = 0, cpuSeconds = 0;
};

// Runs `body` in a child process; its exit status 0 means it worked. The
// child's output goes where the parent's does.
inline ChildRun InChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    ChildRun r;
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return r;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peakMb = double(ru.ru_maxrss) / 1024.0;
    r.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                   double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    return r;
}

}  // namespace bench
