/*
 * Settles the asset folders from one source: the overrides, else the note file, else fixed places
 * near the executable. The first source present decides alone, so a bad entry there ends the
 * search with an error and no later source is tried. A result therefore carries either folders
 * with their source, or only an error.
 */
#include "app/AssetDirs.h"

#include <SDL.h>

#include <fstream>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

bool IsDir(const fs::path& p) {
    // With an error code, a missing or unreadable path gives false instead of throwing.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

fs::path Against(const fs::path& base, const fs::path& p) {
    // Normalising edits only the text, without resolving links: /opt/g/bin with
    // ../share/jiangxin/assets becomes /opt/g/share/jiangxin/assets.
    return (p.is_absolute() ? p : base / p).lexically_normal();
}

}  // namespace

AssetDirsResult FindAssetDirs(const fs::path& exeDir, const std::vector<fs::path>& overrides,
                              const fs::path& cwd) {
    AssetDirsResult r;
    if (!overrides.empty()) {
        for (const auto& d : overrides) {
            fs::path dir = Against(cwd, d);
            if (!IsDir(dir)) {
                // Folders already accepted are dropped too, because main() takes an empty list as
                // the failure.
                r.dirs.clear();
                r.error = "--assets " + d.string() + ": no such folder";
                return r;
            }
            r.dirs.push_back(dir);
        }
        r.source = "--assets";
        return r;
    }
    if (exeDir.empty()) {
        r.error = "the executable's folder is unknown; pass --assets DIR";
        return r;
    }
    fs::path note = exeDir / kAssetNoteFile;
    if (std::error_code ec; fs::is_regular_file(note, ec)) {
        std::ifstream in(note);
        std::string line;
        while (std::getline(in, line)) {
            // getline removes only the newline, so a note with CRLF endings would otherwise name
            // folders ending in a carriage return.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            fs::path dir = Against(exeDir, line);
            if (!IsDir(dir)) {
                r.dirs.clear();
                r.error = note.string() + " names " + line + ", which is not a folder";
                return r;
            }
            r.dirs.push_back(dir);
        }
        if (r.dirs.empty()) {
            r.error = note.string() + " names no folder";
            return r;
        }
        r.source = note.string();
        return r;
    }
    // Here the first hit wins alone; folders are not gathered as above.
    for (const char* rel : {kInstalledAssets, "assets"}) {
        fs::path dir = Against(exeDir, rel);
        if (IsDir(dir)) {
            r.dirs.push_back(dir);
            r.source = "next to the executable";
            return r;
        }
    }
    r.error = "no assets next to " + exeDir.string() + " (looked for " + kAssetNoteFile + ", " +
              kInstalledAssets + " and assets); pass --assets DIR";
    return r;
}

fs::path ExecutableDir() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    fs::path dir = fs::path(base).lexically_normal();
    // SDL hands this string to the caller to free; the path has copied it by now.
    SDL_free(base);
    return dir;
}

}  // namespace app
