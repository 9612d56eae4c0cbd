// Where the game looks for its assets, given where its executable stands: the
// build tree's note, the installed layout, a folder beside the binary, the
// command line's --assets folders over all of them, and a clear message when
// none is there or a named folder is missing.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AssetDirs.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

struct Case {
    const char* what;
    std::vector<std::string> folders;  // made under the root
    const char* note;                  // bin/jiangxin-assets.txt; null: none
    std::vector<std::string> overrides;
    std::vector<std::string> expected;  // under the root; empty: none found
    const char* error;                  // part of the message when none is found
};

TEST(AssetDirs, TheFirstPlaceThatHoldsThemWinsTable) {
    const Case cases[] = {
        {"installed: ../share/jiangxin/assets",
         {"share/jiangxin/assets"},
         nullptr,
         {},
         {"share/jiangxin/assets"},
         ""},
        {"carried beside the binary", {"bin/assets"}, nullptr, {}, {"bin/assets"}, ""},
        {"the installed layout before a folder beside the binary",
         {"share/jiangxin/assets", "bin/assets"},
         nullptr,
         {},
         {"share/jiangxin/assets"},
         ""},
        {"the build tree's note names its folders in order, relative to the binary",
         {"gen", "src/assets", "share/jiangxin/assets"},
         "../gen\r\n\n../src/assets\n",
         {},
         {"gen", "src/assets"},
         ""},
        {"a note naming a missing folder is an error, not a fall-back",
         {"share/jiangxin/assets"},
         "../gone\n",
         {},
         {},
         "names ../gone, which is not a folder"},
        {"an empty note", {"share/jiangxin/assets"}, "\n\n", {}, {}, "names no folder"},
        {"--assets over everything, in the order given, relative to the working folder",
         {"share/jiangxin/assets", "mine", "more"},
         "../share/jiangxin/assets\n",
         {"mine", "more"},
         {"mine", "more"},
         ""},
        {"a missing --assets folder",
         {"share/jiangxin/assets"},
         nullptr,
         {"mine"},
         {},
         "--assets mine: no such folder"},
        {"nothing anywhere", {}, nullptr, {}, {}, "pass --assets DIR"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path root = jxtest::ProcessTempDir("asset_dirs") / std::to_string(n++);
        fs::create_directories(root / "bin");
        for (const auto& f : c.folders) fs::create_directories(root / f);
        if (c.note) std::ofstream(root / "bin" / app::kAssetNoteFile, std::ios::binary) << c.note;
        Paths overrides(c.overrides.begin(), c.overrides.end());

        app::AssetDirsResult r = app::FindAssetDirs(root / "bin", overrides, root);

        Paths expected;
        for (const auto& e : c.expected) expected.push_back((root / e).lexically_normal());
        EXPECT_EQ(r.dirs, expected);
        if (expected.empty()) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        } else {
            EXPECT_EQ(r.error, "");
            EXPECT_NE(r.source, "");
        }
    }
}

TEST(AssetDirs, AnUnknownExecutableFolderAsksForTheFlag) {
    app::AssetDirsResult r = app::FindAssetDirs({}, {});
    EXPECT_TRUE(r.dirs.empty());
    EXPECT_NE(r.error.find("--assets"), std::string::npos);
}

}  // namespace
