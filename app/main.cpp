// jiangxin (匠心): the game's entry point. Parses the command line, builds the
// World, registers the platform's and the game's behaviours, opens the first
// scene and runs frames: in a window, or headless on the fixed 1/60 s clock,
// either for a number of frames or driven by a script.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "engine/script/ScriptRunner.h"
#include "game/register.h"

namespace {

struct Options {
    bool headless = false;
    std::string dataDir;
    uint64_t seed = 0;
    bool seedGiven = false;
    int frames = -1;
    std::string scene = game::kFirstScene;
    std::string script;
    std::string screenshot;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: jiangxin [--headless] [--data-dir DIR] [--seed N] [--scene NAME]\n"
                 "                [--frames N] [--script FILE] [--screenshot FILE.png]\n");
}

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--headless") o.headless = true;
        else if (a == "--data-dir") {
            const char* v = next();
            if (!v) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--seed") {
            const char* v = next();
            if (!v) return std::nullopt;
            char* end = nullptr;
            o.seed = std::strtoull(v, &end, 10);
            if (!end || *end) return std::nullopt;
            o.seedGiven = true;
        } else if (a == "--frames") {
            const char* v = next();
            if (!v) return std::nullopt;
            o.frames = std::atoi(v);
            if (o.frames < 0) return std::nullopt;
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

}  // namespace

int main(int argc, char** argv) {
    auto parsed = Parse(argc, argv);
    if (!parsed) {
        Usage();
        return 2;
    }
    Options opt = *parsed;
    eng::WorldOptions wo;
    wo.dataDir = opt.dataDir;
    wo.headless = opt.headless;
    wo.seed = opt.seedGiven ? opt.seed : (opt.headless ? 1 : uint64_t(std::random_device{}()));
    eng::World world(wo);
    eng::RegisterEngineBehaviours(world.registry);
    game::RegisterBehaviours(world.registry);

    auto frame = [&] { world.Frame(eng::Time::kHeadlessFrame); };

    if (!opt.script.empty()) {
        // A script starts in the first scene unless its first command names another.
        eng::ScriptRunner runner(world, frame);
        game::AddScriptCommands(runner, world);
        return runner.Run(opt.script);
    }
    if (!world.LoadScene(opt.scene)) return 1;
    int frames = opt.frames >= 0 ? opt.frames : (opt.headless ? 1 : 0);
    for (int i = 0; i < frames && !world.quitRequested(); ++i) frame();
    if (!opt.screenshot.empty()) {
        if (!world.screenshot || !world.screenshot(opt.screenshot)) {
            std::fprintf(stderr, "could not save the screenshot %s\n", opt.screenshot.c_str());
            return 1;
        }
    }
    world.SendAppQuit();
    return 0;
}
