// The asset check behind `jiangxin --validate`: every scene file and every
// template file in the World's asset folders is built as loading builds it
// (the same SceneBuilder, so the same messages), nothing is started, and every
// fault is listed rather than the first. On top of what loading checks (fields,
// object paths, the operations bindings call, pictures and clips found) it
// checks what only a whole scene shows:
//   - the templates a scene copies at run time, resolved against that scene;
//   - scene names given to the loader, by bindings and by the code;
//   - the effects the code plays, against the scene's effect list;
//   - pictures that can be read, and picture resources the code loads by path.
// A test scene may hold a fault on purpose: its "faultsOnPurpose" lists a
// piece of each such line, which is then counted apart; a piece that matches
// no line is itself a problem, so the list cannot outlive its faults.
// What the code needs is declared by each behaviour with the registry's
// PlaysEffect, OffersEffects, SceneNameArg, EffectNameArg, LoadsScene and
// UsesResource (engine/scene/Registry.h). The app calls it; so do tests.
#pragma once

#include <string>
#include <vector>

namespace eng {

class World;

struct AssetCheckOptions {
    std::vector<std::string> scenesLoaded;  // scene names the app itself opens (its first scene)
};

struct AssetCheckReport {
    // "file: /object/path: field: what", each once, in the order found.
    std::vector<std::string> problems;
    int scenes = 0;                      // scene files read
    int templates = 0;                   // template files read
    int references = 0;                  // object paths looked up, bindings' targets among them
    int pictures = 0;                    // picture files read
    std::vector<std::string> onPurpose;  // the lines a scene's "faultsOnPurpose" names
    bool ok() const { return problems.empty(); }
    // One line: what was checked and how many problems were found.
    std::string Summary() const;
};

// Checks every scenes/*.json and templates/**.json in the World's asset folders.
// The World needs its behaviours registered; it is left as it was.
AssetCheckReport CheckAssets(World& world, const AssetCheckOptions& options = {});

}  // namespace eng
