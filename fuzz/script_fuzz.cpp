// libFuzzer target for the script language (.jxs): every line is read against
// the whole command table, the engine's rows and the game's, and run in a
// small headless world without SDL (the interface and animation systems, a
// scene with a button, a label, a slider and a routine). Each line is played
// on its own, so a check that fails does not hide the lines after it; the
// frames all lines may run are capped so that "frames 216000" stays cheap. A
// line that fails must say where and why.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/script/ScriptRunner.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/UiSystem.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr int kFrameBudget = 20;

constexpr const char* kScene = R"({"objects": [
 {"name": "Counter", "behaviours": [{"type": "DemoCounter", "revealDelay": 0.5, "reveal": "/Hidden"}]},
 {"name": "Hidden", "active": false},
 {"name": "Walker", "behaviours": [{"type": "DemoMover", "speed": 5}]},
 {"name": "Canvas", "behaviours": [{"type": "CanvasGroup"}], "children": [
  {"name": "Ok", "rect": {"pos": [0, 0], "size": [200, 120]},
   "behaviours": [{"type": "Image"}, {"type": "Button"}],
   "children": [{"name": "Label", "behaviours": [{"type": "Text", "text": "好"}]}]},
  {"name": "Volume", "rect": {"pos": [0, 300], "size": [400, 40]},
   "behaviours": [{"type": "Image"}, {"type": "Slider", "value": 0.5}]}]}
]})";

// The script runner reports every line on stderr; the fuzzer's own output and
// the sanitizers' reports keep the real stderr, saved here.
int quietFd = -1, realFd = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteFile(fuzz::ScratchDir() / "script-assets" / "scenes" / "FuzzScene.json", kScene);
    realFd = ::dup(2);
    quietFd = ::open("/dev/null", O_WRONLY);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(realFd)));
    return 0;
}

namespace {
// Thrown by the frame function once the input has used its frames; caught
// around each line, before any frame has begun, so the world stays whole.
struct OutOfFrames {};

// One world for every input, its scene loaded afresh for each; rebuilt only
// when something asked the game to quit.
struct Rig {
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::ScriptRunner> runner;
    int frames = 0;
    void Build() {
        runner.reset();
        world =
            fuzz::MakeQuietWorld(fuzz::ScratchDir() / "script-data", {fuzz::ScratchDir() / "script-assets"});
        world->Add<eng::UiSystem>();
        world->Add<eng::AnimSystem>();
        runner = std::make_unique<eng::ScriptRunner>(*world, [this] {
            if (++frames > kFrameBudget) throw OutOfFrames{};
            world->Frame(1.0f / 60);
        });
        game::AddScriptCommands(*runner);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never destroyed: the handle table the world registers in is a static that
    // may go first at exit.
    static Rig& rig = *new Rig;
    if (!rig.world || rig.world->quitRequested()) rig.Build();
    eng::World& world = *rig.world;
    world.prefs().DeleteAll();
    if (!world.LoadScene("FuzzScene")) fuzz::Fail("the fuzz scene does not load");
    world.log.Clear();
    rig.frames = 0;

    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    std::string failure;
    ::dup2(quietFd, 2);
    while (failure.empty() && std::getline(lines, line) && !world.quitRequested()) {
        try {
            if (rig.runner->RunText(line, "fuzz.jxs", fuzz::ScratchDir() / "script-assets") != 0 &&
                rig.runner->failure().rfind("fuzz.jxs:1", 0) != 0)
                failure = rig.runner->failure();
        } catch (const OutOfFrames&) {
            break;
        }
    }
    ::dup2(realFd, 2);
    if (!failure.empty()) fuzz::Fail("a failure that does not say where: " + failure);
    return 0;
}
