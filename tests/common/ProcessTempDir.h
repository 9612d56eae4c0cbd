// A scratch folder that belongs to this test process alone (CTest runs each
// test in a process of its own, side by side) and is removed when it exits.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace jxtest {

inline const std::filesystem::path& ProcessTempDir(const std::string& stem) {
    struct Folders {
        std::map<std::string, std::filesystem::path> paths;
        ~Folders() {
            std::error_code ec;
            for (const auto& [stem, path] : paths) std::filesystem::remove_all(path, ec);
        }
    };
    static Folders folders;
    auto [it, added] = folders.paths.try_emplace(stem);
    if (added)
        it->second =
            std::filesystem::temp_directory_path() / ("jx-" + stem + "-" + std::to_string(::getpid()));
    return it->second;
}

}  // namespace jxtest
