// A long afternoon at the crafts fair, headless: the fair started by its button,
// then customer after customer walks up, is answered by taps (right or wrong,
// drawn from a fixed seed) and leaves, buying or not. The reputation target is
// raised out of reach before the start (a setting of this benchmark only; the
// fair itself runs as in the game), so the fair never ends. Prints, per stretch
// of game time, the resident memory and its growth since the first minute, the
// log lines kept in memory, the warnings and errors logged so far and the frame
// times (mean, 99th percentile, longest); then the totals. Judges nothing.
// Usage: fair_soak_bench [GAME_MINUTES=120] [REPORT_EVERY_MINUTES=10]
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/GameWorld.h"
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

// Bytes handed out by malloc and not yet freed, whatever the allocator keeps besides.
double HeapMb() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Frame times of one stretch, in a buffer reserved once, and of the whole run
// as a histogram of 0.01 ms bins: the benchmark's own bookkeeping must not grow.
struct FrameTimes {
    static constexpr int kBins = 20000;  // up to 200 ms; longer frames go in the last bin
    std::vector<double> stretch;
    std::vector<long> bins = std::vector<long>(kBins, 0);
    double sum = 0, stretchSum = 0, longest = 0, stretchLongest = 0;
    long count = 0;

    void Add(double ms) {
        if (stretch.size() < stretch.capacity()) stretch.push_back(ms);
        stretchSum += ms;
        stretchLongest = std::max(stretchLongest, ms);
        ++bins[size_t(std::clamp(int(ms * 100.0), 0, kBins - 1))];
        sum += ms;
        longest = std::max(longest, ms);
        ++count;
    }
    double StretchMean() const { return stretch.empty() ? 0 : stretchSum / double(stretch.size()); }
    double StretchPercentile(double p) {
        if (stretch.empty()) return 0;
        auto at = stretch.begin() + long(std::min(stretch.size() - 1, size_t(p * double(stretch.size()))));
        std::nth_element(stretch.begin(), at, stretch.end());
        return *at;
    }
    void NextStretch() {
        stretch.clear();
        stretchSum = stretchLongest = 0;
    }
    double Percentile(double p) const {
        long want = long(p * double(count)), seen = 0;
        for (int i = 0; i < kBins; ++i)
            if ((seen += bins[size_t(i)]) > want) return double(i) / 100.0;
        return longest;
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 120.0;
    const double everyMinutes = argc > 2 ? std::atof(argv[2]) : 10.0;
    const auto dataDir = bench::fs::temp_directory_path() / ("jx-fair-soak-" + std::to_string(getpid()));
    // As the game sets up a run played without a script (app/main.cpp).
    app::SetUpAllocatorForLongRuns();
    bench::GameWorld game(true, dataDir, 3);
    eng::World& world = *game.world;
    world.log.SetKeep(false);

    using Clock = std::chrono::steady_clock;
    FrameTimes times;
    times.stretch.reserve(size_t(everyMinutes * 3600.0) + 7200);
    long frames = 0;
    auto frame = [&] {
        auto t0 = Clock::now();
        world.Frame(eng::Time::kHeadlessFrame);
        times.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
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

    // Warnings and errors written (the log keeps no lines, as in the game).
    auto countIssues = [&world] {
        return int(world.log.Written(eng::LogLevel::Warning) + world.log.Written(eng::LogLevel::Error));
    };

    std::mt19937 rng(20261224);
    const long endFrame = long(minutes * 3600.0);
    const long everyFrames = long(everyMinutes * 3600.0);
    long nextReport = everyFrames, customers = 0, sales = 0;
    // Resident memory is sampled after every customer. Its lowest and highest
    // samples in the second minute are the baseline; what pictures happen to be
    // cached at a sample moves a sample by a few MB, so growth is told by the
    // lowest sample of each stretch (the floor rises with a leak) and by the highest.
    double baseLow = -1, baseHigh = -1, low = 1e9, high = 0, worstLow = 0, worstHigh = 0;
    struct Fit {  // least squares through (minute, MB)
        double n = 0, t = 0, m = 0, tt = 0, tm = 0;
        void Add(double x, double y) {
            n += 1;
            t += x;
            m += y;
            tt += x * x;
            tm += x * y;
        }
        double Slope() const { return n < 2 ? 0 : (n * tm - t * m) / (n * tt - t * t); }
    } trend;
    const eng::TextureCache& textures = game.presenter->painter().textures();
    int rastersBefore = 0;
    std::printf("%8s %9s %9s %9s %10s %10s %9s %8s %7s %9s %9s %9s\n", "game min", "customers", "RSS low",
                "RSS high", "low growth", "high growth", "heap MB", "rasters", "issues", "mean ms", "p99 ms",
                "max ms");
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
        const double mb = ResidentMb();
        if (frames >= 3600) trend.Add(double(frames) / 3600.0, mb);
        low = std::min(low, mb);
        high = std::max(high, mb);
        if (frames >= 2L * 3600 && baseLow < 0) {
            baseLow = low;  // the stretch goes on from these samples
            baseHigh = high;
        } else if (frames < 3600) {
            low = 1e9;  // the first minute is the game settling in
            high = 0;
        }
        if (frames >= nextReport || frames >= endFrame) {
            const bool based = baseLow >= 0;
            if (based) {
                worstLow = std::max(worstLow, low - baseLow);
                worstHigh = std::max(worstHigh, high - baseHigh);
            }
            std::printf("%8.1f %9ld %9.1f %9.1f %10.2f %10.2f %9.2f %8d %7d %9.3f %9.3f %9.3f\n",
                        double(frames) / 3600.0, customers, low, high, based ? low - baseLow : 0.0,
                        based ? high - baseHigh : 0.0, HeapMb(), textures.rasterCount() - rastersBefore,
                        countIssues(), times.StretchMean(), times.StretchPercentile(0.99),
                        times.stretchLongest);
            rastersBefore = textures.rasterCount();
            std::fflush(stdout);
            times.NextStretch();
            if (based) {
                low = 1e9;
                high = 0;
            }
            nextReport += everyFrames;
        }
    }
    std::printf("%.1f min of game time, %ld customers (%ld bought), reputation %d of %d\n",
                double(frames) / 3600.0, customers, sales, fair->currentReputation(), fair->targetReputation);
    std::printf(
        "memory after the first minute: %.1f-%.1f MB; since then the lowest sample rose by at most "
        "%.2f MB, the highest by at most %.2f MB\n",
        baseLow, baseHigh, worstLow, worstHigh);
    const double minutesAfterFirst = std::max(0.0, double(frames) / 3600.0 - 1.0);
    std::printf(
        "memory trend after the first minute (least squares through %.0f samples): %+.3f MB per hour, "
        "%+.2f MB over the %.0f minutes\n",
        trend.n, trend.Slope() * 60.0, trend.Slope() * minutesAfterFirst, minutesAfterFirst);
    std::printf("warnings and errors logged: %d; freed memory given back %d times\n", countIssues(),
                game.presenter->painter().memoryReturns());
    std::printf("frame time: mean %.3f ms, p99 %.2f ms, longest %.3f ms over %ld frames\n",
                times.sum / double(std::max(1L, times.count)), times.Percentile(0.99), times.longest, frames);
    bench::fs::remove_all(dataDir);
    return 0;
}
