// The performance table: every figure of the game beside its bare-SDL
// baseline measured in the same run (bench/bare_sdl.cpp, a program of SDL
// calls alone), as a ratio, with the goal it is read against. It judges
// nothing and fails on no figure.
//
//   start      the real game binary from exec to its first drawn frame of a new
//              game's workshop (the time it prints with --print-first-frame, less
//              the fork's), against bare_sdl opening a window with the same driver
//              and renderer and drawing one frame (pairs of runs, in turn; medians,
//              and the median of the pair ratios), at a first launch and at a later
//              one that reads its pictures' rasters back; and each from exec to
//              exit after that frame
//   frame      the busiest moment of each scene in the playthrough (the frame with
//              the most drawing steps), drawn afresh a number of times, against
//              bare_sdl drawing the same pictures and labels (the same files at the
//              same raster sizes, the same texts at the same sizes, the same places,
//              tints and blend modes) from textures of its own; offscreen, GLES2
//              and software renderers
//   change     the longest frame of each scene change through the loading screen
//              (panel in, the load, the hold, the switch, the cover) and of the
//              prologue's page turns, on the fixed 1/60 s clock
//   memory     peak resident memory of the game binary playing the playthrough,
//              against bare_sdl's one frame under the same driver and renderer,
//              and against bare_sdl drawing the busiest frames (and, for
//              comparison, the peak of the frame rows' process, which records)
//   idle       CPU of the still workshop in a real window over 10 s, against a bare
//              window that clears and presents with vsync
//   size       the stripped binary, the assets, the font subset, and the libraries
//              an Android package bundles (this machine's builds of them stand in)
//
// The window rows need a display: xvfb-run -a ./build/bench/perf_table
// Options: --runs N (start pairs, default 5), --idle SECONDS (default 10),
// --quick (one start pair, 2 s idle, 10 redraws a moment: for a smoke run).
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "bench/bench_game.h"
#include "engine/script/ScriptRunner.h"
#include "engine/sdl/Painter.h"
#include "engine/ui/Alignment.h"
#include "game/register.h"
#include "game/system/LoadManager.h"

namespace {

// `env` with the hint that keeps an offscreen software renderer's frames in
// the window's own pixels, rather than showing them through a hidden GL
// renderer (which SDL makes unless told not to, and the game tells it not to).
std::map<std::string, std::string> WithoutGlPresenter(std::map<std::string, std::string> env) {
    env["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
    return env;
}

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The whole game played by taps from a new game to the fair's end, on a fresh
// save (a list: each entry would start on a fresh save of its own).
const std::vector<std::string> kPlaythrough = {"tests/scripts/playthrough.jxs"};

const char* const kRenderers[] = {"opengles2", "software"};

struct Settings {
    std::vector<std::string> playthrough = kPlaythrough;
    std::string rows = "start,frames,memory,idle,size";
    std::string renderers = "opengles2,software";
    bool trace = false;
    int startPairs = 5;
    double idleSeconds = 10;
    int redraws = 30;
    fs::path scratch;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// --- Processes ---

struct Spawned {
    bool ok = false;
    double wallSeconds = 0, peakMb = 0, cpuSeconds = 0;
    // The steady clock at the fork, in ms (CLOCK_MONOTONIC, as the programs
    // report their first frame on).
    double startedAtMs = 0;
    std::string out;  // what it printed on stdout
};

// Runs a program with extra environment variables; its stdout is kept, its
// stderr dropped. The wall time runs from the fork to the reaping.
Spawned Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              const fs::path& scratch) {
    const fs::path outFile = scratch / "spawn.out";
    std::fflush(nullptr);
    const auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        // Screenshots a script takes by a relative name land in the scratch folder.
        if (chdir(scratch.c_str()) != 0) _exit(126);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        if (out >= 0) dup2(out, 1);
        if (null >= 0) dup2(null, 2);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    Spawned s;
    s.startedAtMs = std::chrono::duration<double, std::milli>(t0.time_since_epoch()).count();
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return s;
    s.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    s.peakMb = double(ru.ru_maxrss) / 1024.0;
    s.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                   double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    std::ifstream in(outFile);
    std::stringstream ss;
    ss << in.rdbuf();
    s.out = ss.str();
    return s;
}

// "key=value" from a bare_sdl line.
std::string Field(const std::string& out, const std::string& key) {
    // The key as a whole word: "ms" is not the end of "first_frame_ms".
    size_t at = out.find(key + "=");
    while (at != std::string::npos && at > 0 && out[at - 1] != ' ' && out[at - 1] != '\n')
        at = out.find(key + "=", at + 1);
    if (at == std::string::npos) return "";
    at += key.size() + 1;
    return out.substr(at, out.find_first_of(" \n", at) - at);
}

// --- The table ---

struct Row {
    std::string what, game, bare, ratio, goal;
};
std::vector<Row> rows;
bool playFailed = false;  // a script of the playthrough failed a check
// The peak memory of the process that played the playthrough for the frame
// rows, by renderer: the memory rows take it rather than play it once more.
std::map<std::string, double> playedPeakMb;
// The most memory bare SDL took to draw one of the playthrough's busiest frames
// (its pictures and labels from textures of its own), per renderer.
std::map<std::string, double> bareDrawPeakMb;

std::string Fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}
std::string Ratio(double a, double b) {
    return b > 0 ? Fmt("%.2f×", a / b) : "—";
}

void Print() {
    size_t w[5] = {6, 4, 8, 5, 4};
    auto width = [](const std::string& s) {
        size_t n = 0;  // display columns: a CJK character or × counts as its own width
        for (size_t i = 0; i < s.size(); ++i) {
            unsigned char c = s[i];
            if ((c & 0xC0) == 0x80) continue;
            n += c >= 0xE0 ? 2 : 1;
            if (c >= 0xC0 && c < 0xE0) n -= 0;  // two-byte letters (×, ≤) are one column
        }
        return n;
    };
    for (const Row& r : rows) {
        const std::string* cells[5] = {&r.what, &r.game, &r.bare, &r.ratio, &r.goal};
        for (int i = 0; i < 5; ++i) w[i] = std::max(w[i], width(*cells[i]));
    }
    auto line = [&](const std::string* cells[5]) {
        std::string s = "|";
        for (int i = 0; i < 5; ++i) {
            std::string pad(w[i] - width(*cells[i]), ' ');
            s += " " + (i == 0 ? *cells[i] + pad : pad + *cells[i]) + " |";
        }
        std::printf("%s\n", s.c_str());
    };
    const std::string head[5] = {"figure", "game", "bare SDL", "ratio", "goal"};
    const std::string* hp[5] = {&head[0], &head[1], &head[2], &head[3], &head[4]};
    line(hp);
    std::string sep = "|";
    for (size_t i : w) sep += std::string(i + 2, '-') + "|";
    std::printf("%s\n", sep.c_str());
    for (const Row& r : rows) {
        const std::string* cells[5] = {&r.what, &r.game, &r.bare, &r.ratio, &r.goal};
        line(cells);
    }
}

// --- Start ---

void StartRows(const Settings& s) {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    struct Case {
        const char* name;
        bool headless;
        const char* renderer;  // null: the window's own choice
    };
    const Case cases[] = {
        {"window", false, nullptr}, {"offscreen", true, "opengles2"}, {"offscreen", true, "software"}};
    for (const Case& c : cases)
        for (bool later : {false, true}) {
            if (!c.headless && !display) {
                if (!later) rows.push_back({"start, window", "no display", "", "", "≤3×"});
                continue;
            }
            std::map<std::string, std::string> env{{"SDL_AUDIODRIVER", "dummy"}};
            if (c.renderer) env["SDL_RENDER_DRIVER"] = c.renderer;
            // A first launch rasterises every picture; a later one reads back the
            // rasters the game kept (warmed here by two untimed launches).
            const fs::path rasters =
                s.scratch / (std::string("rasters-") + c.name + (c.renderer ? c.renderer : ""));
            fs::remove_all(rasters);
            auto launch = [&](int i) {
                const fs::path data = s.scratch / ("start-" + std::to_string(i));
                fs::remove_all(data);
                std::vector<std::string> g{JX_GAME_BINARY, "--data-dir", data.string(),
                                           "--frames",     "1",          "--print-first-frame"};
                if (c.headless) g.insert(g.begin() + 1, "--headless");
                if (later) g.insert(g.end(), {"--raster-dir", rasters.string()});
                return Spawn(g, env, s.scratch);
            };
            if (later) launch(-1), launch(-1);
            // To the first frame drawn (what the player waits for), and to the
            // exit after it (the same plus closing down: the figure this table
            // gave before it read when the frame was drawn).
            struct Pairs {
                std::vector<double> game, bare, ratio;
                void Add(double g, double b) { game.push_back(g), bare.push_back(b), ratio.push_back(g / b); }
                Row ToRow(std::string what, const char* goal) const {
                    return {std::move(what), Fmt("%.0f ms", Median(game)), Fmt("%.0f ms", Median(bare)),
                            Fmt("%.2f×", Median(ratio)), goal};
                }
            } toFrame, toExit, toFrameInPixels;
            // Offscreen, SDL shows a software renderer's frames through a hidden
            // GL renderer unless told not to, and the game tells it not to: the
            // bare window is timed as SDL sets it up, and also told the same.
            const bool inPixels = c.headless && c.renderer && std::string(c.renderer) == "software";
            std::string renderer;
            for (int i = 0; i < s.startPairs; ++i) {
                Spawned a = launch(i);
                std::vector<std::string> b{JX_BARE_BINARY, "window"};
                if (c.headless) b.push_back("--headless");
                Spawned z = Spawn(b, env, s.scratch);
                if (!a.ok || !z.ok) continue;
                const double gameAt = std::atof(Field(a.out, "first_frame_ms").c_str()) - a.startedAtMs;
                const double bareAt = std::atof(Field(z.out, "first_frame_ms").c_str()) - z.startedAtMs;
                if (gameAt <= 0 || bareAt <= 0) continue;  // no first frame reported
                renderer = Field(z.out, "renderer");
                toFrame.Add(gameAt, bareAt);
                toExit.Add(a.wallSeconds * 1000, z.wallSeconds * 1000);
                if (inPixels) {
                    Spawned p = Spawn(b, WithoutGlPresenter(env), s.scratch);
                    const double pixelsAt = std::atof(Field(p.out, "first_frame_ms").c_str()) - p.startedAtMs;
                    if (p.ok && pixelsAt > 0) toFrameInPixels.Add(gameAt, pixelsAt);
                }
            }
            const std::string launchName = later ? "later launch" : "first launch";
            const std::string which = std::string(c.name) + " (" + renderer + ", " + launchName + ")";
            if (toFrame.game.empty()) {
                rows.push_back({"start to first frame, " + which, "failed", "", "", "≤3×"});
                continue;
            }
            rows.push_back(toFrame.ToRow("start to first frame, " + which, "≤3×"));
            rows.push_back(toExit.ToRow("start to exit after it, " + which, "—"));
            if (!toFrameInPixels.game.empty())
                rows.push_back(toFrameInPixels.ToRow(
                    "start to first frame, " + which + ", bare SDL without its hidden GL renderer", ""));
        }
}

// --- Playthrough in process: frames, busiest moments, scene changes ---

// What a frame shows of the loading screen.
bool LoadPanelShows() {
    game::LoadManager* lm = game::LoadManager::instance.Get();
    eng::SceneObject* panel = lm ? lm->loadPanel.Get() : nullptr;
    return panel && panel->activeInHierarchy();
}
bool CoverShows(eng::World& w) {
    for (eng::SceneObject* o : w.FindWithTag("LoadPanel"))
        if (o->activeInHierarchy()) return true;
    return false;
}

// Returns once the renderer has carried out everything drawn into the canvas.
void ReadOnePixel(eng::Presenter& p) {
    SDL_Renderer* r = p.renderer();
    SDL_SetRenderTarget(r, p.canvasTarget());
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    SDL_SetRenderTarget(r, nullptr);
}

// Writes a frame's drawing steps for bare_sdl draw.
void WriteFrame(const std::vector<eng::Painter::DrawnItem>& items, const fs::path& file) {
    std::ofstream out(file);
    for (const auto& d : items) {
        using K = eng::Painter::DrawnItem::Kind;
        if (d.kind == K::Clear) {
            out << "c " << int(d.rgba[0]) << ' ' << int(d.rgba[1]) << ' ' << int(d.rgba[2]) << '\n';
            continue;
        }
        out << (d.kind == K::Fill ? 'f' : d.kind == K::Picture ? 'p' : 'l');
        for (float v : d.dst) out << ' ' << v;
        for (uint8_t v : d.rgba) out << ' ' << int(v);
        out << ' ' << int(d.blend);
        if (d.kind == K::Fill) {
            out << '\n';
            continue;
        }
        for (int v : d.src) out << ' ' << v;
        out << ' ' << d.angle << ' ' << d.centre[0] << ' ' << d.centre[1] << ' ' << d.flip << '\t';
        if (d.kind == K::Picture) {
            bool svg = d.file.size() > 4 && d.file.substr(d.file.size() - 4) == ".svg";
            out << (svg ? d.texW : 0) << ' ' << (svg ? d.texH : 0) << ' ' << d.file << '\n';
        } else {
            float ax = eng::AlignX(d.alignment);
            std::string text;
            for (char ch : d.text)
                text += ch == '\n' ? std::string("\\n") : ch == '\\' ? "\\\\" : std::string(1, ch);
            out << d.pixelSize << ' ' << d.wrapWidth << ' '
                << (ax < 0.25f   ? 0
                    : ax > 0.75f ? 2
                                 : 1)
                << ' ' << text << '\n';
        }
    }
}

struct Busiest {
    size_t steps = 0;
    double drawMs = 0;   // the moment drawn afresh, median
    double frameMs = 0;  // the frame of that moment as played
    fs::path list;
};
struct Change {
    double longestMs = 0;
    std::string where;  // in which part of the change the longest frame fell
    int count = 0;
};
struct PlayResult {
    std::map<std::string, Busiest> busiest;  // by scene
    std::map<std::string, Change> changes;   // "A → B"
    double prologueMs = 0;
    int prologueFrames = 0;
    std::vector<std::string> failures;
};

// Plays the playthrough headless on `renderer`; runs in a child process.
void Play(const Settings& s, const char* renderer, const fs::path& outDir) {
    setenv("SDL_RENDER_DRIVER", renderer, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!std::freopen("/dev/null", "w", stdout)) return;  // the script runner's lines
    if (chdir(outDir.c_str()) != 0) return;               // where its screenshots go
    std::ofstream report(outDir / "play.txt");
    std::map<std::string, Busiest> busiest;
    std::map<std::string, Change> changes;
    double prologueMs = 0;
    int prologueFrames = 0;
    for (const std::string& script : s.playthrough) {
        bench::GameWorld g(true, s.scratch / "play-data");
        eng::World& w = *g.world;
        eng::Presenter& p = *g.presenter;
        // The scene change under way: where it started, where it went, its longest frame.
        bool changing = false;
        std::string from, to, where;
        double longest = 0;
        int sceneFrames = 0;
        std::string lastScene;
        auto endChange = [&] {
            Change& c = changes[from + " → " + (to.empty() ? from + " (stays)" : to)];
            if (longest > c.longestMs) c.longestMs = longest, c.where = where;
            ++c.count;
            changing = false;
        };
        auto frame = [&] {
            const std::string before = w.sceneName();
            if (before != lastScene) sceneFrames = 0, lastScene = before;
            const bool panelBefore = LoadPanelShows();
            eng::SceneObject* prologue = w.Find("/Canvas/ProloguePanel");
            const bool prologueBefore = prologue && prologue->activeInHierarchy();
            const auto t0 = Clock::now();
            w.Frame(eng::Time::kHeadlessFrame);
            // A frame has taken its time once its pixels can be read back: a GL
            // renderer would otherwise lump the work of several into a later one.
            if (p.drewLastFrame()) ReadOnePixel(p);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            ++sceneFrames;
            const std::string after = w.sceneName();
            const bool panelAfter = after == before && LoadPanelShows();
            const bool coverAfter = CoverShows(w);
            if (s.trace && (ms >= 25 || changing != (panelAfter || coverAfter))) {
                const auto& t = p.painter().textures();
                std::fprintf(stderr,
                             "%s frame %d of %s: %.1f ms, %d rasters (%d not ahead), %d stand-ins (%d "
                             "previews), %zu textures of %.0f MB%s%s%s%s\n",
                             script.c_str(), sceneFrames, after.c_str(), ms, t.rasterCount(),
                             t.rasterNotAheadCount(), t.standInCount(), t.previewCount(), t.size(),
                             double(t.bytes()) / 1e6, p.drewLastFrame() ? "" : ", not drawn",
                             changing ? ", changing" : "", panelAfter ? ", panel" : "",
                             coverAfter ? ", cover" : "");
            }
            if (!changing && (panelBefore || panelAfter)) {
                changing = true;
                from = before, to.clear(), longest = 0;
            }
            if (changing) {
                const char* part = after != before ? "the switch"
                                   : !to.empty()   ? "the cover"
                                                   : "panel and load";
                if (after != before) to = after;
                if (ms > longest) longest = ms, where = part;
                if ((!to.empty() && !coverAfter && !LoadPanelShows()) || (to.empty() && !panelAfter))
                    endChange();
            }
            // The prologue's frames after its first (which the start figure counts).
            if (prologueBefore && sceneFrames > 1) {
                prologueMs = std::max(prologueMs, ms);
                ++prologueFrames;
            }
            // A new busiest moment of this scene: draw it afresh a number of
            // times, and write it down for the bare replay.
            if (p.drewLastFrame() && p.painter().lastFrameSize() > busiest[after].steps) {
                Busiest& b = busiest[after];
                b.steps = p.painter().lastFrameSize();
                b.frameMs = ms;
                SDL_Event lost{};
                lost.type = SDL_RENDER_TARGETS_RESET;
                std::vector<double> times;
                for (int i = 0; i < s.redraws; ++i) {
                    p.HandleEvent(lost);
                    const auto d0 = Clock::now();
                    p.Draw();
                    ReadOnePixel(p);
                    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - d0).count());
                }
                b.drawMs = Median(times);
                b.list = outDir / ("frame-" + after + ".txt");
                WriteFrame(p.painter().DescribeLastFrame(), b.list);
            }
        };
        eng::ScriptRunner runner(w, frame);
        game::AddScriptCommands(runner);
        const int rc = runner.Run(fs::path(JX_SOURCE_DIR) / script);
        if (changing) endChange();
        if (rc != 0) report << "failed " << script << ' ' << runner.failure() << '\n';
    }
    for (const auto& [scene, b] : busiest)
        if (!scene.empty() && b.steps)
            report << "busy\t" << scene << '\t' << b.steps << '\t' << b.drawMs << '\t' << b.frameMs << '\t'
                   << b.list.string() << '\n';
    for (const auto& [name, c] : changes)
        report << "change\t" << name << '\t' << c.longestMs << '\t' << c.count << '\t' << c.where << '\n';
    report << "prologue\t" << prologueMs << '\t' << prologueFrames << '\n';
}

PlayResult ReadPlay(const fs::path& file) {
    PlayResult r;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, '\t');) f.push_back(part);
        if (f.empty()) continue;
        if (f[0] == "busy" && f.size() >= 6)
            r.busiest[f[1]] = {size_t(std::stoul(f[2])), std::stod(f[3]), std::stod(f[4]), f[5]};
        else if (f[0] == "change" && f.size() >= 5)
            r.changes[f[1]] = {std::stod(f[2]), f[4], std::stoi(f[3])};
        else if (f[0] == "prologue" && f.size() >= 3)
            r.prologueMs = std::stod(f[1]), r.prologueFrames = std::stoi(f[2]);
        else if (line.rfind("failed", 0) == 0)
            r.failures.push_back(line);
    }
    return r;
}

void PlayRows(const Settings& s) {
    std::vector<Row> changeRows;
    for (const char* renderer : kRenderers) {
        if (s.renderers.find(renderer) == std::string::npos) continue;
        const fs::path dir = s.scratch / renderer;
        fs::create_directories(dir);
        bench::ChildRun run = bench::InChild([&] { Play(s, renderer, dir); });
        PlayResult r = ReadPlay(dir / "play.txt");
        for (const std::string& f : r.failures)
            std::fprintf(stderr, "playthrough (%s): %s\n", renderer, f.c_str());
        playFailed |= !r.failures.empty();
        if (run.ok && r.failures.empty()) playedPeakMb[renderer] = run.peakMb;
        if (!run.ok || r.busiest.empty()) {
            rows.push_back({std::string("frames, ") + renderer, "failed", "", "", ""});
            continue;
        }
        const std::string font = std::string(JX_GEN_ASSET_DIR) + "/fonts/jiangxin-sc.ttf";
        for (const auto& [scene, b] : r.busiest) {
            Spawned z = Spawn(
                {JX_BARE_BINARY, "draw", b.list.string(), font, std::to_string(std::max(30, s.redraws))},
                {{"SDL_RENDER_DRIVER", renderer}}, s.scratch);
            const double bare = z.ok ? std::atof(Field(z.out, "ms").c_str()) : 0;
            if (z.ok) bareDrawPeakMb[renderer] = std::max(bareDrawPeakMb[renderer], z.peakMb);
            rows.push_back(
                {"busiest frame, " + scene + " (" + renderer + ", " + std::to_string(b.steps) + " steps)",
                 Fmt("%.2f ms", b.drawMs), z.ok ? Fmt("%.2f ms", bare) : "failed", Ratio(b.drawMs, bare),
                 "≤1.15×"});
        }
        for (const auto& [name, c] : r.changes)
            changeRows.push_back({"longest frame, " + name + " (" + renderer + ", " + c.where + ")",
                                  Fmt("%.1f ms", c.longestMs), "", "", "≤50 ms"});
        changeRows.push_back({std::string("longest frame, prologue page turns (") + renderer + ")",
                              Fmt("%.1f ms", r.prologueMs), "", "", "≤50 ms"});
    }
    rows.insert(rows.end(), changeRows.begin(), changeRows.end());
}

// --- Memory ---

void MemoryRows(const Settings& s) {
    for (const char* renderer : kRenderers) {
        if (s.renderers.find(renderer) == std::string::npos) continue;
        std::map<std::string, std::string> env{{"SDL_AUDIODRIVER", "dummy"}, {"SDL_RENDER_DRIVER", renderer}};
        // The real binary playing the playthrough: the game as it ships, without
        // the frame rows' recording of every frame in the same process.
        double peak = 0;
        bool ok = true;
        for (const std::string& script : s.playthrough) {
            const fs::path data = s.scratch / "memory-data";
            fs::remove_all(data);
            Spawned g = Spawn({JX_GAME_BINARY, "--headless", "--data-dir", data.string(), "--seed", "1",
                               "--script", (fs::path(JX_SOURCE_DIR) / script).string()},
                              env, s.scratch);
            ok &= g.ok;
            playFailed |= !g.ok;
            peak = std::max(peak, g.peakMb);
        }
        Spawned b = Spawn({JX_BARE_BINARY, "window", "--headless"}, env, s.scratch);
        rows.push_back(
            {std::string("peak memory, playthrough (the game binary, offscreen, ") + renderer + ")",
             Fmt("%.1f MB", peak) + (ok ? "" : " (a script failed)"), Fmt("%.1f MB", b.peakMb),
             Ratio(peak, b.peakMb), "≤1.5×"});
        // As for the start: the bare window also without the hidden GL
        // renderer the game does without.
        if (std::string(renderer) == "software") {
            Spawned p = Spawn({JX_BARE_BINARY, "window", "--headless"}, WithoutGlPresenter(env), s.scratch);
            if (p.ok)
                rows.push_back({std::string("peak memory, playthrough (") + renderer +
                                    "), bare SDL without its hidden GL renderer",
                                Fmt("%.1f MB", peak), Fmt("%.1f MB", p.peakMb), Ratio(peak, p.peakMb), ""});
        }
        // The same peak against what SDL alone needs to show the game's
        // busiest frames: the cost of the game beyond its pictures.
        if (bareDrawPeakMb.count(renderer))
            rows.push_back(
                {std::string("peak memory, playthrough against bare SDL drawing its busiest frames (") +
                     renderer + ")",
                 Fmt("%.1f MB", peak), Fmt("%.1f MB", bareDrawPeakMb[renderer]),
                 Ratio(peak, bareDrawPeakMb[renderer]), ""});
        // The frame rows' process, which played it too while recording every
        // frame's drawing: for comparison with earlier tables, which gave this.
        if (playedPeakMb.count(renderer))
            rows.push_back(
                {std::string("peak memory, the frame rows' run of it, recording (") + renderer + ")",
                 Fmt("%.1f MB", playedPeakMb[renderer]), Fmt("%.1f MB", b.peakMb),
                 Ratio(playedPeakMb[renderer], b.peakMb), ""});
    }
}

// --- Idle ---

void IdleRows(const Settings& s) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        rows.push_back({"idle CPU, still workshop in a window", "no display", "", "", "≤3 %"});
        return;
    }
    const fs::path result = s.scratch / "idle.txt";
    bench::ChildRun game = bench::InChild([&] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        bench::GameWorld g(false, s.scratch / "idle-data", 3);
        g.Load("WorkshopScene");
        auto last = Clock::now();
        // Lift the cover the workshop opens under, as a player does, then let it settle.
        g.world->input.KeyDown(eng::Key::Space);
        g.WindowFrame(last);
        g.world->input.KeyUp(eng::Key::Space);
        const auto settle = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - settle).count() < 3) g.WindowFrame(last);
        const double cpu0 = bench::ProcessCpuSeconds();
        const int drawn0 = g.presenter->framesDrawn();
        const auto t0 = Clock::now();
        double wall = 0;
        int frames = 0;
        while ((wall = std::chrono::duration<double>(Clock::now() - t0).count()) < s.idleSeconds) {
            g.WindowFrame(last);
            ++frames;
        }
        std::ofstream(result) << 100 * (bench::ProcessCpuSeconds() - cpu0) / wall << ' ' << frames / wall
                              << ' ' << (g.presenter->framesDrawn() - drawn0) / wall << ' '
                              << g.presenter->rendererName();
    });
    double cpu = 0, fps = 0, drawn = 0;
    std::string renderer;
    std::ifstream in(result);
    if (!game.ok || !(in >> cpu >> fps >> drawn >> renderer)) {
        rows.push_back({"idle CPU, still workshop in a window", "failed", "", "", "≤3 %"});
        return;
    }
    Spawned b = Spawn({JX_BARE_BINARY, "idle", Fmt("%.1f", s.idleSeconds)}, {}, s.scratch);
    const double bare = std::atof(Field(b.out, "cpu_percent").c_str());
    rows.push_back({Fmt("idle CPU over %.0f s, still workshop in a window (", s.idleSeconds) + renderer +
                        Fmt(", %.0f frames/s, ", fps) + Fmt("%.1f drawn/s)", drawn),
                    Fmt("%.1f %%", cpu),
                    b.ok ? Fmt("%.1f %%", bare) + " (" + Field(b.out, "fps") + " frames/s)" : "failed",
                    Ratio(cpu, bare), "≤3 %"});
}

// --- Size ---

// The size of a file once deflated, as a package's zip holds it.
double DeflatedBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uLongf n = compressBound(uLong(data.size()));
    std::vector<Bytef> out(n);
    if (compress2(out.data(), &n, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 9) != Z_OK)
        return double(data.size());
    return double(n);
}

struct Sized {
    double bytes = 0, packed = 0;
    Sized& operator+=(const Sized& o) {
        bytes += o.bytes, packed += o.packed;
        return *this;
    }
};
Sized SizeOf(const fs::path& file) {
    std::error_code ec;
    const auto n = fs::file_size(file, ec);
    return ec ? Sized{} : Sized{double(n), DeflatedBytes(file)};
}
Sized Stripped(const fs::path& binary, const Settings& s) {
    const fs::path copy = s.scratch / (binary.filename().string() + ".stripped");
    Spawned st = Spawn({"/usr/bin/strip", "-o", copy.string(), binary.string()}, {}, s.scratch);
    return SizeOf(st.ok ? copy : binary);
}

// The loaded library whose file name starts with `soname`.
fs::path LoadedLibrary(const std::string& soname) {
    struct Find {
        std::string name;
        fs::path path;
    } f{soname, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* f = static_cast<Find*>(data);
            if (info->dlpi_name && fs::path(info->dlpi_name).filename().string().rfind(f->name, 0) == 0)
                f->path = fs::canonical(info->dlpi_name);
            return 0;
        },
        &f);
    return f.path;
}

std::string Mb(const Sized& z) {
    return Fmt("%.2f MB", z.bytes / 1e6) + Fmt(" (%.2f packed)", z.packed / 1e6);
}

void SizeRows(const Settings& s) {
    const Sized game = Stripped(JX_GAME_BINARY, s), bare = Stripped(JX_BARE_BINARY, s);
    rows.push_back({"size, binary stripped", Mb(game), Mb(bare), Ratio(game.bytes, bare.bytes), ""});
    // The installed assets: the hand-written tree (without its notes) and the built one.
    Sized assets, font;
    for (const fs::path& dir : {fs::path(JX_ASSET_DIR), fs::path(JX_GEN_ASSET_DIR)})
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (!e.is_regular_file() || e.path().extension() == ".md") continue;
            if (e.path().filename() == "jiangxin-sc.ttf")
                font += SizeOf(e.path());
            else
                assets += SizeOf(e.path());
        }
    rows.push_back({"size, assets (scenes, art, sounds)", Mb(assets), "", "", ""});
    rows.push_back({"size, font subset", Mb(font), "", "", ""});
    // What an Android package bundles beside the game: SDL and its image, font
    // (with FreeType and HarfBuzz) and audio (with the Ogg Vorbis decoder the
    // music needs) libraries, Box2D, and the C++ runtime; this machine's
    // x86-64 builds stand in for the phone's.
    struct Lib {
        const char* soname;
        bool bare;  // the bare program bundles it too
    };
    const Lib libs[] = {
        {"libSDL2-2.0.so", true}, {"libSDL2_image-2.0.so", true}, {"libSDL2_ttf-2.0.so", true},
        {"libfreetype.so", true}, {"libharfbuzz.so", true},       {"libSDL2_mixer-2.0.so", false},
        {"libogg.so", false},     {"libvorbis.so", false},        {"libvorbisfile.so", false},
        {"libbox2d.so", false},   {"libstdc++.so", true}};
    Sized all, bareLibs;
    std::string names;
    for (const Lib& l : libs) {
        const fs::path p = LoadedLibrary(l.soname);
        if (p.empty()) continue;
        const Sized z = SizeOf(p);
        all += z;
        if (l.bare) bareLibs += z;
        std::string n = l.soname;
        names += (names.empty() ? "" : ", ") + n.substr(3, n.find(".so") - 3);
    }
    rows.push_back({"size, libraries (" + names + ")", Mb(all), Mb(bareLibs), "", ""});
    Sized total = game;
    total += assets;
    total += font;
    total += all;
    Sized bareTotal = bare;
    bareTotal += bareLibs;
    rows.push_back(
        {"size, shipped in all", Mb(total), Mb(bareTotal), Ratio(total.bytes, bareTotal.bytes), "≤8 MB"});
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            s.startPairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--idle" && i + 1 < argc)
            s.idleSeconds = std::max(0.5, std::atof(argv[++i]));
        else if (a == "--quick")
            s.startPairs = 1, s.idleSeconds = 2, s.redraws = 10;
        else if (a == "--rows" && i + 1 < argc)
            s.rows = argv[++i];
        else if (a == "--renderers" && i + 1 < argc)
            s.renderers = argv[++i];
        else if (a == "--script" && i + 1 < argc)
            s.playthrough = {argv[++i]};
        else if (a == "--trace")
            s.trace = true;
        else {
            std::fprintf(stderr,
                         "usage: perf_table [--runs N] [--idle SECONDS] [--quick] [--rows "
                         "start,frames,memory,idle,size]\n"
                         "                  [--renderers opengles2,software] [--script FILE] [--trace]\n");
            return 2;
        }
    }
    s.scratch = fs::temp_directory_path() / ("jx-perf-table-" + std::to_string(getpid()));
    fs::create_directories(s.scratch);
    auto wanted = [&](const char* row) {
        return ("," + s.rows + ",").find(std::string(",") + row + ",") != std::string::npos;
    };
    if (wanted("start")) StartRows(s);
    if (wanted("frames")) PlayRows(s);
    if (wanted("memory")) MemoryRows(s);
    if (wanted("idle")) IdleRows(s);
    if (wanted("size")) SizeRows(s);
    Print();
    fs::remove_all(s.scratch);
    // A figure that could not be measured (a run that failed) fails the call;
    // no figure's size does.
    for (const Row& r : rows)
        if (r.game.find("failed") != std::string::npos || r.bare.find("failed") != std::string::npos)
            return 1;
    return playFailed ? 1 : 0;
}
