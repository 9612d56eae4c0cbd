// What the fuzz targets share: a scratch folder of their own (in memory where
// the system has one, so the file readers are fed without touching a disk), an
// input cut into several files, and a quiet game world that knows every
// behaviour name. Each target includes it once; everything here is inline.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "game/register.h"
#include "tests/game/logic_world.h"

namespace fuzz {

namespace fs = std::filesystem;

// The line that separates the files of one input: "scene\n%%\nfirst include\n%%\n...".
inline constexpr std::string_view kPartSeparator = "\n%%\n";

// Stops the run: the input broke a rule the reader promises.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

// A folder for this process alone, emptied on first use and removed at exit.
// libFuzzer often ends a run without the exit handlers, so the folders of
// processes that are gone are removed here too.
inline const fs::path& ScratchDir() {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        for (const auto& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("jx-fuzz-", 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + 8, nullptr, 10);
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
        }
        fs::path d = base / ("jx-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(d, ec);
        fs::create_directories(d);
        std::atexit([] {
            std::error_code e;
            fs::remove_all(ScratchDir(), e);
        });
        return d;
    }();
    return dir;
}

// `data` cut at each separator, at most `max` parts (the last keeps the rest).
inline std::vector<std::string_view> SplitParts(std::string_view data, size_t max) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < max) {
        size_t at = data.find(kPartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(data.substr(0, at));
        data.remove_prefix(at + kPartSeparator.size());
    }
    parts.push_back(data);
    return parts;
}

inline void WriteFile(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    if (!out) Fail("cannot write the scratch file " + path.string());
}

// Writes parts[1..] as the asset files "fz/i0.json", "fz/i1.json", ... under
// `assetDir` (scene data may include or name them), and removes the ones an
// earlier input left, so each input sees only its own files.
inline void WriteExtraParts(const fs::path& assetDir, const std::vector<std::string_view>& parts,
                            size_t maxParts) {
    for (size_t i = 1; i < maxParts; ++i) {
        fs::path p = assetDir / "fz" / ("i" + std::to_string(i - 1) + ".json");
        if (i < parts.size()) {
            WriteFile(p, parts[i]);
        } else {
            std::error_code ec;
            fs::remove(p, ec);
        }
    }
}

// A headless world with no systems, every engine and game behaviour registered
// and the log kept quiet: the logic tests' own world.
inline std::unique_ptr<eng::World> MakeQuietWorld(const fs::path& dataDir, std::vector<fs::path> assetDirs) {
    fs::create_directories(dataDir);
    return gametest::MakeLogicWorld(dataDir, std::move(assetDirs));
}

// Every fault message must say something.
inline void CheckMessages(const std::vector<std::string>& errors) {
    for (const auto& e : errors)
        if (e.empty()) Fail("an empty fault message");
}

}  // namespace fuzz
