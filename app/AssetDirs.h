// Where the game finds its assets, decided once at start-up from the place of
// its own executable, so an installed copy can be moved anywhere:
//   1. every `--assets DIR` on the command line, in the order given (for
//      development: point a build at an edited asset tree);
//   otherwise the first of these that exists next to the executable:
//   2. `jiangxin-assets.txt`, one folder per line: the build writes it beside
//      the build-tree binary (the generated assets, then the hand-written
//      ones); it is never installed;
//   3. `../share/jiangxin/assets`, where `cmake --install` puts them;
//   4. `assets`, a folder carried beside the binary.
// Folders are searched in the order listed; a file in an earlier one wins.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kAssetNoteFile = "jiangxin-assets.txt";
inline constexpr const char* kInstalledAssets = "../share/jiangxin/assets";

struct AssetDirsResult {
    std::vector<std::filesystem::path> dirs;  // empty when none was found
    std::string source;                       // how they were found, for the log
    std::string error;                        // why none was found
};

// Decides from the executable's folder `exeDir` and the `--assets` folders.
// Relative folders (given or in the note) are taken against `cwd` and `exeDir`.
AssetDirsResult FindAssetDirs(const std::filesystem::path& exeDir,
                              const std::vector<std::filesystem::path>& overrides,
                              const std::filesystem::path& cwd = std::filesystem::current_path());

// The folder of the running executable (SDL's base path); empty when unknown.
std::filesystem::path ExecutableDir();

}  // namespace app
