// Crash-safe whole-file writing and reading for the files the game keeps in its
// data folder (the preference file, the inventory save). A write goes to a temporary
// file in the same folder, is flushed to the device and then renamed over the old
// file, so a reader - after the app is killed at any moment - finds either the old
// or the new file complete, never a torn one. Used by PrefsStore and the inventory
// system; stateless free functions, POSIX only (Linux and Android).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

// Replaces the contents of `path` with `bytes`: writes "<name>.tmp.<pid>.<n>" next to
// it, fsyncs it, renames it over `path` and fsyncs the folder. With `keepBackup`, the
// file that was under `path` is first kept as `path` + ".bak" (a hard link, itself
// renamed into place, so ".bak" is always a complete earlier file and `path` is never
// missing). Returns false with a message in `error` (if given) when any step fails;
// `path` is then left as it was.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error,
                     bool keepBackup = false);

// A short fingerprint of `bytes` for the log ("fnv1a64:" and 16 hex digits, FNV-1a
// over the bytes): the line a writer logs after each finished write names it, so a
// check run after a crash can tell which write the file on disk came from.
std::string ContentDigest(std::span<const uint8_t> bytes);

// The whole contents of `path`, or nullopt with a message in `error` (if given).
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path, std::string* error);

// Renames a damaged `path` (a file, or a folder or anything else in its place)
// to `aside`, so the next write can make a good file there and the damaged one
// stays for a look. Whatever is at `aside` already - an older damaged file or
// folder - is replaced. False with a message in `error` (if given) when the
// folder refuses the change.
bool MoveAside(const std::filesystem::path& path, const std::filesystem::path& aside, std::string* error);

// Deletes temporary files that a killed writer of `path` left behind (those whose
// writing process is no longer running). Call once at load; returns how many went.
int RemoveStaleTempFiles(const std::filesystem::path& path);

}  // namespace eng
