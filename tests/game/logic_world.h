// A headless world for the game's logic tests on the SDL-free core alone: no
// interface, physics or sound systems, every engine and game behaviour
// registered, the log kept quiet (the tests read it). The asset folders are
// searched in the order given; a test with scene files of its own puts their
// folder first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "game/register.h"

namespace gametest {

inline std::unique_ptr<eng::World> MakeLogicWorld(const std::filesystem::path& dataDir,
                                                  std::vector<std::filesystem::path> assetDirs,
                                                  uint64_t seed = 1) {
    eng::WorldOptions o;
    o.dataDir = dataDir;
    o.headless = true;
    o.seed = seed;
    o.assetDirs = std::move(assetDirs);
    auto world = std::make_unique<eng::World>(o);
    world->log.SetEcho(false);
    eng::RegisterEngineBehaviours(world->registry);
    game::RegisterBehaviours(world->registry);
    return world;
}

}  // namespace gametest
