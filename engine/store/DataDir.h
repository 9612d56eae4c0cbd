// Where the game keeps its per-user files (prefs.json, inventory.dat). The app asks
// for the platform's default at start-up unless `--data-dir` names another folder,
// and makes sure the chosen folder exists before any store is built on it.
#pragma once

#include <filesystem>
#include <string>

namespace eng {

// The per-user data folder: on Android the app's internal storage; on Linux
// "$XDG_DATA_HOME/jiangxin" (when that is an absolute path) or
// "~/.local/share/jiangxin". Created when missing; if that fails the path is still
// returned and the first write will report the problem.
std::filesystem::path DefaultDataDir();

// Creates `dir` and its parents when missing. False (with a message in `error`, if
// given) when it cannot be created or something that is not a folder is in its place.
bool EnsureDir(const std::filesystem::path& dir, std::string* error);

}  // namespace eng
