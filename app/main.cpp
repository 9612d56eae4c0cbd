// jiangxin (匠心): the game's entry point. Parses the command line, finds the
// assets next to the executable (app/AssetDirs.h), builds the game's World
// (app/GameWorld.h), opens the first scene and runs frames: in a window, or
// headless on the fixed 1/60 s clock, either for a number of frames or driven
// by a script. `--validate` checks the assets instead and runs nothing.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL_hints.h>

#include "app/AssetDirs.h"
#include "app/GameWorld.h"
#include "engine/scene/AssetCheck.h"
#include "engine/scene/Display.h"
#include "engine/scene/World.h"
#include "engine/script/ScriptRunner.h"
#include "game/register.h"
#include "game/title/TitleRequest.h"

namespace {

// SIGTERM or SIGINT asks the game to quit: the loops see it between frames and
// end as a closed window does (the app-quit event, so the bag is saved). A
// second signal ends the process at once.
volatile std::sig_atomic_t quitSignal = 0;

extern "C" void OnQuitSignal(int sig) {
    quitSignal = sig;
    std::signal(sig, SIG_DFL);
}

void CatchQuitSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// True once a quit signal came; the World is told to quit.
bool QuitSignalled(eng::World& world) {
    if (quitSignal) world.Quit();
    return quitSignal != 0;
}

struct Options {
    bool headless = false;
    bool validate = false;
    std::string dataDir;
    uint64_t seed = 0;
    bool seedGiven = false;
    int frames = -1;
    std::string scene = game::kFirstScene;
    std::string script;
    std::string screenshot;
    int windowWidth = 0, windowHeight = 0;  // 0: the default size
    std::string screenshotDir;              // where a script's relative screenshot names go
    std::string rasterDir;                  // where pictures' rasters are kept; empty: DATA_DIR/rasters
    std::vector<std::filesystem::path> assetDirs;
    // The title screen over the first workshop: on by default for a window
    // without a script (a player's launch), off otherwise; --title / --no-title.
    std::optional<bool> title;
    // Prints when the first frame was drawn (the start benchmark reads it).
    bool printFirstFrame = false;
};

void Usage() {
    std::fprintf(
        stderr,
        "usage: jiangxin [--headless] [--data-dir DIR] [--seed N] [--scene NAME]\n"
        "                [--frames N] [--script FILE] [--screenshot FILE.png]\n"
        "                [--screenshot-dir DIR]  (for the script's screenshots)\n"
        "                [--window-size WxH]  (headless: the output screenshots show, bars included)\n"
        "                [--assets DIR]...  (default: the assets next to the executable)\n"
        "                [--title | --no-title]  (the title screen; default: only in a window\n"
        "                without --script)\n"
        "                [--raster-dir DIR]  (pictures' rasters kept between runs; default:\n"
        "                the data folder's rasters/)\n"
        "                [--print-first-frame]  (on leaving, prints first_frame_ms=T: when the\n"
        "                first frame was drawn, in ms of the monotonic clock)\n"
        "       jiangxin --validate [--assets DIR]...  (checks every scene and template)\n");
}

// The most frames `--frames` may ask for: a day at 60 frames a second. Enough
// for any soak run, and a mistyped count is refused instead of running forever.
constexpr unsigned long long kMaxFrames = 24ull * 60 * 60 * 60;

// A whole number of decimal digits only (no sign, no spaces) up to `max`.
bool ParseCount(const char* text, unsigned long long max, unsigned long long& out) {
    std::string s = text;
    if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return errno != ERANGE && out <= max;
}

// Window sides `--window-size` accepts: from a small desktop window to an 8K screen.
constexpr int kMinWindowSide = 240;
constexpr int kMaxWindowSide = 7680;

// "WIDTHxHEIGHT", both whole numbers within the limits above.
bool ParseSize(const char* text, int& w, int& h) {
    std::string s = text;
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    unsigned long long pw = 0, ph = 0;
    if (!ParseCount(s.substr(0, x).c_str(), kMaxWindowSide, pw) ||
        !ParseCount(s.substr(x + 1).c_str(), kMaxWindowSide, ph))
        return false;
    if (pw < kMinWindowSide || ph < kMinWindowSide) return false;
    w = int(pw);
    h = int(ph);
    return true;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 < argc) return argv[++i];
            std::fprintf(stderr, "%s needs a value\n", a.c_str());
            return nullptr;
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--validate")
            o.validate = true;
        else if (a == "--data-dir") {
            const char* v = next();
            if (!v) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--raster-dir") {
            const char* v = next();
            if (!v) return std::nullopt;
            o.rasterDir = v;
        } else if (a == "--seed") {
            const char* v = next();
            if (!v) return std::nullopt;
            unsigned long long seed = 0;
            if (!ParseCount(v, UINT64_MAX, seed)) {
                std::fprintf(stderr, "--seed: expected a whole number from 0 to %llu, not \"%s\"\n",
                             (unsigned long long)UINT64_MAX, v);
                return std::nullopt;
            }
            o.seed = seed;
            o.seedGiven = true;
        } else if (a == "--frames") {
            const char* v = next();
            if (!v) return std::nullopt;
            unsigned long long frames = 0;
            if (!ParseCount(v, kMaxFrames, frames)) {
                std::fprintf(stderr, "--frames: expected a whole number from 0 to %llu, not \"%s\"\n",
                             kMaxFrames, v);
                return std::nullopt;
            }
            o.frames = int(frames);
        } else if (a == "--scene") {
            const char* v = next();
            if (!v) return std::nullopt;
            o.scene = v;
        } else if (a == "--script") {
            const char* v = next();
            if (!v) return std::nullopt;
            o.script = v;
        } else if (a == "--screenshot") {
            const char* v = next();
            if (!v) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--window-size") {
            const char* v = next();
            if (!v) return std::nullopt;
            if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
                std::fprintf(
                    stderr,
                    "--window-size: expected WIDTHxHEIGHT, each a whole number from %d to %d, not \"%s\"\n",
                    kMinWindowSide, kMaxWindowSide, v);
                return std::nullopt;
            }
        } else if (a == "--screenshot-dir") {
            const char* v = next();
            if (!v || !*v) return std::nullopt;
            o.screenshotDir = v;
        } else if (a == "--assets") {
            const char* v = next();
            if (!v || !*v) return std::nullopt;
            o.assetDirs.emplace_back(v);
        } else if (a == "--print-first-frame") {
            o.printFirstFrame = true;
        } else if (a == "--title" || a == "--no-title") {
            o.title = a == "--title";
        } else if (a == "--help" || a == "-h") {
            Usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return std::nullopt;
        }
    }
    return o;
}

// The window's loop: real elapsed time per frame, events before each frame,
// nothing drawn or ticked while the app is in the background.
void RunWindow(eng::World& world, eng::Display& presenter, int frames) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int i = 0; (frames < 0 || i < frames) && !world.quitRequested(); ++i) {
        if (QuitSignalled(world) || !presenter.PumpEvents()) break;
        if (presenter.paused()) {
            while (presenter.paused() && !QuitSignalled(world) && presenter.WaitWhilePaused()) {
            }
            last = Clock::now();  // the time away is not one long frame
            if (world.quitRequested()) break;
        }
        auto now = Clock::now();
        world.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
        presenter.WaitForNextFrame();
    }
}

// `--validate`: every scene and template built as loading builds it and
// checked as a whole (engine/scene/AssetCheck.h); each problem on a line of its
// own, then one summary line. Nothing is started, drawn or played.
int Validate(const Options& opt, const std::vector<std::filesystem::path>& assetDirs) {
    eng::WorldOptions wo;
    wo.dataDir = opt.dataDir;
    wo.headless = true;
    wo.assetDirs = assetDirs;
    eng::World world(wo);
    app::GameWorldOptions go;
    go.audio.silent = true;
    app::BuildGameWorld(world, go);
    eng::AssetCheckOptions co;
    co.scenesLoaded = {game::kFirstScene};
    eng::AssetCheckReport report = eng::CheckAssets(world, co);
    for (const auto& p : report.problems) std::printf("%s\n", p.c_str());
    std::printf("jiangxin --validate: %s\n", report.Summary().c_str());
    return report.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = Parse(argc, argv);
    if (!parsed) {
        Usage();
        return 2;
    }
    Options opt = *parsed;
    // Ours, not SDL's (which turns them into a quit event only a window reads).
    CatchQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    app::AssetDirsResult assets = app::FindAssetDirs(app::ExecutableDir(), opt.assetDirs);
    if (assets.dirs.empty()) {
        std::fprintf(stderr, "cannot find the game's assets: %s\n", assets.error.c_str());
        return 1;
    }
    if (opt.validate) return Validate(opt, assets.dirs);
    eng::WorldOptions wo;
    wo.dataDir = opt.dataDir;
    wo.headless = opt.headless;
    wo.seed = opt.seedGiven ? opt.seed : (opt.headless ? 1 : uint64_t(std::random_device{}()));
    wo.assetDirs = assets.dirs;
    app::SetUpAllocatorForLongRuns();
    eng::World world(wo);
    // Kept log lines are for a script's checks; a game played without one
    // would only collect them (thousands of lines an hour) until the cap.
    if (opt.script.empty()) world.log.SetKeep(false);
    // A player's launch opens on the title screen; runs that play by themselves
    // skip it. Another first scene (--scene) has no title, and the workshop
    // reached from it later opens without one.
    const bool playersLaunch = !opt.headless && opt.script.empty() && opt.scene == game::kFirstScene;
    if (opt.title.value_or(playersLaunch)) world.Add<game::TitleRequest>();
    for (const auto& dir : assets.dirs)
        world.log.Info("assets: " + dir.string() + " (" + assets.source + ")");

    // Headless runs draw too (offscreen), so screenshots work; without a
    // renderer they still play, only screenshots fail.
    app::GameWorldOptions go;
    go.display = true;
    go.presenter.headless = opt.headless;
    go.presenter.rasterDir =
        opt.rasterDir.empty() ? world.options().dataDir / "rasters" : std::filesystem::path(opt.rasterDir);
    if (opt.windowWidth > 0) {
        go.presenter.windowWidth = go.presenter.headlessWidth = opt.windowWidth;
        go.presenter.windowHeight = go.presenter.headlessHeight = opt.windowHeight;
    }
    std::string error;
    if (!app::BuildGameWorld(world, go, &error)) {
        if (!opt.headless) {
            std::fprintf(stderr, "cannot open the window: %s\n", error.c_str());
            return 1;
        }
        world.log.Warning("headless run without drawing: " + error);
    }
    eng::Display* presenter = world.Get<eng::Display>();

    auto frame = [&] {
        if (QuitSignalled(world)) return;
        // A script shown in a window keeps the fixed clock (runs stay repeatable)
        // but keeps the window alive and paced.
        if (presenter && !opt.headless) presenter->PumpEvents();
        world.Frame(eng::Time::kHeadlessFrame);
        if (presenter && !opt.headless) presenter->WaitForNextFrame();
    };

    if (!opt.script.empty()) {
        // A script starts in the first scene unless its first command names another.
        eng::ScriptRunner runner(world, frame);
        game::AddScriptCommands(runner);
        runner.SetScreenshotDir(opt.screenshotDir);
        int rc = runner.Run(opt.script);
        if (!quitSignal) return rc;
        world.SendAppQuit();
        std::fprintf(stderr, "stopped by signal %d before the script's end\n", int(quitSignal));
        return 128 + quitSignal;
    }
    if (!world.LoadScene(opt.scene)) return 1;
    if (opt.headless) {
        int frames = opt.frames >= 0 ? opt.frames : 1;
        for (int i = 0; i < frames && !world.quitRequested(); ++i) frame();
    } else {
        RunWindow(world, *presenter, opt.frames);  // until closed, or --frames N
    }
    if (!opt.screenshot.empty()) {
        if (!presenter || !presenter->SaveScreenshot(opt.screenshot)) {
            std::fprintf(stderr, "could not save the screenshot %s\n", opt.screenshot.c_str());
            return 1;
        }
    }
    if (opt.printFirstFrame && presenter)
        std::printf("first_frame_ms=%.3f\n", presenter->firstFrameDrawnAtMs());
    world.SendAppQuit();
    if (quitSignal) {
        std::fprintf(stderr, "stopped by signal %d\n", int(quitSignal));
        return 128 + quitSignal;
    }
    return 0;
}
