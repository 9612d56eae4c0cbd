// The preference store: everything the game remembers between runs apart from the
// bag, as named 32-bit integers and single-precision floats. One store is owned by
// the app and reached by behaviours through their scene; tests build their own on a
// temporary folder.
//
// Kept in memory (reads cost no I/O) and in "<data folder>/prefs.json":
//   { "float": { "bgmValue": 0.6 }, "int": { "gameStageInt": 0 } }
// Floats are written in the shortest form that reads back as the same float.
//
// Rules the callers can rely on:
// - A key holds one value of one type. Setting the other type replaces it; reading a
//   key with the other type's getter gives that read's default. HasKey sees both.
// - Every SetInt/SetFloat/DeleteAll reaches the disk before it returns, crash-safely
//   (a new file renamed over the old one), so a kill never loses a finished write.
//   The file each write replaces is kept as "prefs.json.bak", as the bag keeps its.
//   Setting the value a key already holds writes nothing. A write that fails (disk
//   full) is logged and kept in memory; the next write or Save() tries again.
// - SetFloat refuses NaN and infinities (JSON cannot hold them): a warning is logged
//   and the key keeps its previous value, so memory and disk always agree.
// - A file that cannot be read or parsed - bad JSON, a top level that is not an object,
//   an "int" or "float" member that is missing or not an object, a value that is not
//   a number, an int out of 32-bit range, a float out of float range, or a file over
//   1 MiB - is renamed to "prefs.json.corrupt" (replacing an older one), and the
//   backup "prefs.json.bak" is loaded instead and written back as "prefs.json"; one
//   warning names the damaged file and the one loaded. A missing "prefs.json" with a
//   backup loads the backup too. Only without a usable backup does play start from
//   defaults. A folder or the like in place of the backup is moved aside as well.
//   Bytes quoted from a damaged file are escaped in the log (\xNN).
// - Inside an otherwise good file, an "int" entry with a fraction or exponent (e.g.
//   2.5) is skipped with a warning; an integer in "float" is taken as a float; a key
//   found in both sections keeps its int; other top-level members are ignored with a
//   warning. Skipped entries disappear from the file at the next write.
// - Keys must be valid UTF-8; a Set with an invalid key is refused with an error line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

class PrefsStore {
  public:
    // Loads "<dataDir>/prefs.json" (a missing file is a fresh store). The folder must
    // exist; the store never creates it. `log` must outlive the store.
    PrefsStore(const std::filesystem::path& dataDir, Log& log);

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // The integer under `key`, or `def` when the key is absent or holds a float.
    int GetInt(const std::string& key, int def = 0) const;
    // The float under `key`, or `def` when the key is absent or holds an integer.
    float GetFloat(const std::string& key, float def = 0.0f) const;
    // Stores `value` under `key` (replacing a float there) and writes the file.
    void SetInt(const std::string& key, int value);
    // Stores `value` under `key` (replacing an integer there) and writes the file.
    void SetFloat(const std::string& key, float value);
    // True when `key` holds a value of either type.
    bool HasKey(const std::string& key) const;
    // Removes every key and writes the (empty) file.
    void DeleteAll();
    // Writes every key to the file now. Each Set already did; this retries a write
    // that failed and is the explicit flush at quit.
    void Save();

    // The file this store keeps its keys in.
    const std::filesystem::path& FilePath() const { return path_; }
    // False while the last write to the file failed.
    bool OnDisk() const { return !dirty_; }

  private:
    using Value = std::variant<int32_t, float>;

    void Load();
    // Reads and checks one file into `out` (and the entries it skipped into
    // `warnings`); the reason it is unusable, or empty when it loaded.
    static std::string ReadValues(const std::filesystem::path& file, std::map<std::string, Value>& out,
                                  std::vector<std::string>& warnings);
    // Moves the damaged file to "prefs.json.corrupt"; says what happened.
    std::string MoveAsideCorrupt();
    std::filesystem::path BackupPath() const;
    void Put(const std::string& key, Value value);
    bool WriteNow();

    std::filesystem::path path_;
    Log& log_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool reportedFailure_ = false;
};

}  // namespace eng
