#include "engine/store/DataDir.h"

#include <cstdlib>
#include <system_error>

#ifdef __ANDROID__
#include <SDL.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {

#ifndef __ANDROID__
fs::path HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // Services started without a login environment have no HOME; the password
    // database still knows the user's folder.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}
#endif

}  // namespace

bool EnsureDir(const fs::path& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec && fs::is_directory(dir, ec)) return true;
    if (error) *error = "cannot create folder " + dir.string() + ": " + (ec ? ec.message() : "not a folder");
    return false;
}

fs::path DefaultDataDir() {
    fs::path dir;
#ifdef __ANDROID__
    // Private to the app, and kept until the app is uninstalled.
    if (const char* internal = SDL_AndroidGetInternalStoragePath(); internal && *internal)
        dir = internal;
    else
        dir = fs::path(".");
#else
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        dir = fs::path(xdg) / "jiangxin";
    else if (fs::path home = HomeDir(); !home.empty())
        dir = home / ".local" / "share" / "jiangxin";
    else
        dir = fs::path("jiangxin-data");
#endif
    EnsureDir(dir, nullptr);
    return dir;
}

}  // namespace eng
