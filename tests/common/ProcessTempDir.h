// Scratch folders for tests. CTest runs each test in a process of its own,
// side by side, so every folder is named after the process: ProcessTempDir is
// one folder per stem, removed when the process exits; FreshDataDir is a new,
// empty folder at each call, for a World whose stored keys must not leak
// into the next test (the caller removes it).
#pragma once

#include <unistd.h>

#include <atomic>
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

inline std::filesystem::path FreshDataDir(const std::string& stem) {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("jx-" + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace jxtest
