// The game tests' one way to get a game world: a headless World built by the
// same function the game binary uses (app::BuildGameWorld: interface, physics,
// animation, sound, every behaviour registered), with the build tree's assets,
// silent sound (everything played is still recorded) and no window. A test
// that needs its own scene files puts their folder first.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameWorld.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/World.h"

namespace gametest {

// The game's assets in the build tree: what the build made, then the hand-written ones.
inline std::vector<std::filesystem::path> GameAssetDirs() {
    return {JX_GEN_ASSET_DIR, JX_ASSET_DIR};
}

// The options of a headless game world over `dataDir`, searching `firstAssetDirs`
// before the game's own assets.
inline eng::WorldOptions GameWorldOptions(const std::filesystem::path& dataDir,
                                          std::vector<std::filesystem::path> firstAssetDirs = {}) {
    eng::WorldOptions o;
    o.dataDir = dataDir;
    o.headless = true;
    o.assetDirs = std::move(firstAssetDirs);
    for (auto& d : GameAssetDirs()) o.assetDirs.push_back(d);
    return o;
}

// Adds the game's systems and behaviours to `world`, as the game binary does.
inline void BuildGameWorld(eng::World& world) {
    world.log.SetEcho(false);
    app::GameWorldOptions go;
    go.audio.silent = true;
    ASSERT_TRUE(app::BuildGameWorld(world, go));
}

// A new headless game world over `dataDir`.
inline std::unique_ptr<eng::World> MakeGameWorld(const std::filesystem::path& dataDir,
                                                 std::vector<std::filesystem::path> firstAssetDirs = {}) {
    auto world = std::make_unique<eng::World>(GameWorldOptions(dataDir, std::move(firstAssetDirs)));
    BuildGameWorld(*world);
    return world;
}

// The World's sound device, for checking what played.
inline eng::AudioDevice& Sound(eng::World& world) {
    auto* device = dynamic_cast<eng::AudioDevice*>(world.Get<eng::Audio>());
    EXPECT_NE(device, nullptr);
    return *device;
}

}  // namespace gametest
