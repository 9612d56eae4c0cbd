// libFuzzer target for the scene-data loader: JSON text to scene objects,
// with includes, "set" overrides, templates and references, against the
// game's whole list of behaviour names. The input is the scene file, and after
// each "\n%%\n" line another file the scene may include or name as a template
// ("fz/i0.json", "fz/i1.json", ...); the game's own assets are there too.
// Bad data must give messages and no objects, never a crash or a hang.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "fuzz/FuzzSupport.h"

namespace {
constexpr size_t kMaxParts = 5;

eng::World& TheWorld() {
    // One world for every input: building a scene does not attach it, so
    // nothing carries over from one input to the next but the log, cleared below.
    // Never destroyed: the handle table it registers in is a static that may go first at exit.
    static eng::World& world =
        *fuzz::MakeQuietWorld(fuzz::ScratchDir() / "scene-data",
                              {fuzz::ScratchDir() / "scene-assets", JX_TEST_DATA, JX_ASSET_DIR})
             .release();
    return world;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::World& world = TheWorld();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::SplitParts(input, kMaxParts);
    fuzz::WriteExtraParts(fuzz::ScratchDir() / "scene-assets", parts, kMaxParts);

    std::string error;
    const auto parsed = eng::ParseJson(std::string(parts[0]), "scenes/FuzzScene.json", error);
    if (!parsed) {
        if (error.empty()) fuzz::Fail("a refused scene with no message");
        return 0;
    }
    std::vector<std::unique_ptr<eng::SceneObject>> objects;
    std::vector<std::string> errors;
    const bool ok = world.BuildScene("FuzzScene", *parsed, objects, errors);
    fuzz::CheckMessages(errors);
    if (ok != errors.empty()) fuzz::Fail("BuildScene's answer disagrees with its messages");
    if (!ok && !objects.empty()) fuzz::Fail("a scene with faults left objects behind");
    world.log.Clear();
    return 0;
}
