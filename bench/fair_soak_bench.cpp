// A long afternoon at the crafts fair, headless: the fair started by its button,
// then customer after customer walks up, is answered by taps (right or wrong,
// drawn from a fixed seed) and leaves, buying or not. The reputation target is
// raised out of reach before the start (a setting of this benchmark only; the
// fair itself runs as in the game), so the fair never ends. Prints, per stretch
// of game time, the resident memory and its growth since the first minute, the
// log lines kept in memory, the warnings and errors logged so far and the frame
// times (mean, 99th percentile, longest); then the totals. Judges nothing.
// Usage: fair_soak_bench [GAME_MINUTES=120] [REPORT_EVERY_MINUTES=10]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_game.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptRunner.h"
#include "game/market/GameManager.h"
#include "game/register.h"

namespace {

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Window {
    std::vector<double> ms;
    void Clear() { ms.clear(); }
    double Mean() const {
        double s = 0;
        for (double v : ms) s += v;
        return ms.empty() ? 0 : s / double(ms.size());
    }
    double Percentile(double p) {
        if (ms.empty()) return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 120.0;
    const double everyMinutes = argc > 2 ? std::atof(argv[2]) : 10.0;
    const auto dataDir = bench::fs::temp_directory_path() / ("jx-fair-soak-" + std::to_string(getpid()));
    bench::GameWorld game(true, dataDir, 3);
    eng::World& world = *game.world;

    using Clock = std::chrono::steady_clock;
    Window window;
    long frames = 0;
    auto frame = [&] {
        auto t0 = Clock::now();
        world.Frame(eng::Time::kHeadlessFrame);
        window.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++frames;
    };
    eng::ScriptRunner runner(world, frame);
    game::AddScriptCommands(runner);
    auto run = [&](const std::string& text, const char* what) {
        if (runner.RunText(text, what) != 0) {
            std::fprintf(stderr, "%s failed at %.1f min of game time: %s\n", what, double(frames) / 3600.0,
                         runner.failure().c_str());
            std::exit(1);
        }
    };

    run("scene MarketScene\npress Space\nwait until active /LoadingScreen/Cover false 2\n", "opening");
    game::GameManager* fair = game::GameManager::Instance.Get();
    if (!fair) {
        std::fprintf(stderr, "the fair scene has no GameManager\n");
        return 1;
    }
    fair->targetReputation = 1000000000;
    run("tap /Canvas/StartBtn\n", "start");

    // Warnings and errors written so far (the kept log drops its oldest lines once it is long).
    auto countIssues = [&world] {
        return int(world.log.Written(eng::LogLevel::Warning) + world.log.Written(eng::LogLevel::Error));
    };
    // The first few, to say what they were.
    auto showIssues = [&world, shown = 0]() mutable {
        for (const auto& e : world.log.Entries())
            if (e.level != eng::LogLevel::Info && shown < 5) {
                std::printf("  log %s: %s\n", eng::LevelName(e.level), e.text.c_str());
                ++shown;
            }
    };

    std::mt19937 rng(20261224);
    const long endFrame = long(minutes * 3600.0);
    const long everyFrames = long(everyMinutes * 3600.0);
    long nextReport = everyFrames, customers = 0, sales = 0;
    double baseMb = -1, peakGrowth = 0;
    Window all;
    std::printf("%8s %9s %9s %9s %7s %7s %9s %9s %9s\n", "game min", "customers", "RSS MB", "growth MB",
                "log kept", "issues", "mean ms", "p99 ms", "max ms");
    while (frames < endFrame) {
        // One customer: its arrival, its two opening lines, then answers until it
        // buys (two right) or has heard three.
        std::string visit = "run shared/fair_meet.jxs\n";
        int right = 0;
        for (int asked = 0; asked < 3 && right < 2; ++asked) {
            const bool r = (rng() % 2) == 0;
            right += r ? 1 : 0;
            visit += r ? "fair answer right\n" : "fair answer wrong\n";
        }
        if (runner.RunText(visit, "visit", JX_SCRIPTS_DIR) != 0) {
            std::fprintf(stderr, "customer %ld failed at %.1f min of game time: %s\n", customers + 1,
                         double(frames) / 3600.0, runner.failure().c_str());
            return 1;
        }
        ++customers;
        sales += right >= 2 ? 1 : 0;
        const int issues = countIssues();
        if (issues > 0) showIssues();
        if (baseMb < 0 && frames >= 3600) baseMb = ResidentMb();
        if (baseMb >= 0) peakGrowth = std::max(peakGrowth, ResidentMb() - baseMb);
        if (frames >= nextReport || frames >= endFrame) {
            const double mb = ResidentMb();
            std::printf("%8.1f %9ld %9.1f %9.2f %7zu %7d %9.3f %9.3f %9.3f\n", double(frames) / 3600.0,
                        customers, mb, baseMb < 0 ? 0.0 : mb - baseMb, world.log.Entries().size(), issues,
                        window.Mean(), window.Percentile(0.99), window.Max());
            std::fflush(stdout);
            all.ms.insert(all.ms.end(), window.ms.begin(), window.ms.end());
            window.Clear();
            nextReport += everyFrames;
        }
    }
    all.ms.insert(all.ms.end(), window.ms.begin(), window.ms.end());
    std::printf("%.1f min of game time, %ld customers (%ld bought), reputation %d of %d\n",
                double(frames) / 3600.0, customers, sales, fair->currentReputation(), fair->targetReputation);
    std::printf("memory: %.1f MB after the first minute, at most %.2f MB more after it\n", baseMb,
                peakGrowth);
    std::printf("warnings and errors logged: %d\n", countIssues());
    std::printf("frame time: mean %.3f ms, p99 %.3f ms, longest %.3f ms over %ld frames\n", all.Mean(),
                all.Percentile(0.99), all.Max(), frames);
    bench::fs::remove_all(dataDir);
    return 0;
}
