#include "engine/store/PrefsStore.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Utf8.h"
#include "engine/store/AtomicFile.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Floats are held as `float` in the document, not as double: the writer then prints
// the shortest text that names that float ("0.79999995", not "0.7999999523162842"),
// and the reader parses the text straight to float, so no double rounding can creep in.
using PrefsJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

constexpr uintmax_t kMaxFileBytes = 1u << 20;
constexpr const char* kFileName = "prefs.json";

bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameValue(const std::variant<int32_t, float>& a, const std::variant<int32_t, float>& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 0) return std::get<0>(a) == std::get<0>(b);
    return SameBits(std::get<1>(a), std::get<1>(b));
}

bool ValidKey(const std::string& key) {
    try {
        (void)PrefsJson(key).dump();
        return true;
    } catch (const PrefsJson::exception&) {
        return false;
    }
}

}  // namespace

PrefsStore::PrefsStore(const fs::path& dataDir, Log& log) : path_(dataDir / kFileName), log_(log) {
    RemoveStaleTempFiles(path_);
    Load();
}

int PrefsStore::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<int32_t>(it->second)) return def;
    return std::get<int32_t>(it->second);
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<float>(it->second)) return def;
    return std::get<float>(it->second);
}

bool PrefsStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void PrefsStore::SetInt(const std::string& key, int value) {
    Put(key, int32_t(value));
}

void PrefsStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        log_.Warning("prefs: refused a non-finite value for \"" + key + "\"; it keeps its previous value");
        return;
    }
    Put(key, value);
}

void PrefsStore::DeleteAll() {
    values_.clear();
    WriteNow();
}

void PrefsStore::Save() {
    WriteNow();
}

void PrefsStore::Put(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && SameValue(it->second, value) && !dirty_) return;
    if (it == values_.end() && !ValidKey(key)) {
        log_.Error("prefs: refused a key that is not valid UTF-8");
        return;
    }
    values_[key] = value;
    WriteNow();
}

bool PrefsStore::WriteNow() {
    PrefsJson doc = {{"int", PrefsJson::object()}, {"float", PrefsJson::object()}};
    for (const auto& [key, value] : values_) {
        if (std::holds_alternative<int32_t>(value))
            doc["int"][key] = std::get<int32_t>(value);
        else
            doc["float"][key] = std::get<float>(value);
    }
    std::string text = doc.dump(2) + "\n";
    std::string error;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    bool ok = WriteFileAtomic(path_, bytes, &error, /*keepBackup=*/true);
    dirty_ = !ok;
    // The record of what reached the disk: a crash check compares the file against it.
    if (ok)
        log_.Info("prefs: wrote " + path_.filename().string() + " (" + std::to_string(bytes.size()) +
                  " bytes, " + ContentDigest(bytes) + ")");
    if (!ok && !reportedFailure_) {
        // Once per run of failures: a full disk would otherwise log at every write.
        log_.Error("prefs: could not write " + path_.string() + " (" + error +
                   "); values are kept in memory and written at the next change");
        reportedFailure_ = true;
    } else if (ok && reportedFailure_) {
        log_.Info("prefs: " + path_.string() + " written again");
        reportedFailure_ = false;
    }
    return ok;
}

void PrefsStore::Load() {
    values_.clear();
    const fs::path backup = BackupPath();
    std::error_code ec;
    // A folder or the like where the backup goes would make every write fail.
    bool haveBackup = fs::symlink_status(backup, ec).type() != fs::file_type::not_found;
    if (haveBackup && !fs::is_regular_file(fs::status(backup, ec))) {
        fs::path aside = backup;
        aside += ".corrupt";
        std::string error;
        if (MoveAside(backup, aside, &error))
            log_.Warning("prefs: " + backup.string() + " is not a file; moved it to " + aside.string());
        else
            log_.Warning("prefs: " + backup.string() + " is not a file and stays (" + error + ")");
        haveBackup = false;
    }

    const bool haveFile = fs::symlink_status(path_, ec).type() != fs::file_type::not_found;
    if (!haveFile && !haveBackup) return;  // a fresh store
    std::map<std::string, Value> loaded;
    std::vector<std::string> warnings;
    std::string what;
    if (haveFile) {
        const std::string why = ReadValues(path_, loaded, warnings);
        if (why.empty()) {
            values_ = std::move(loaded);
            for (const std::string& w : warnings) log_.Warning("prefs: " + path_.string() + ": " + w);
            return;
        }
        what = path_.string() + " is unusable (" + utf8::EscapeForLog(why) + ") and " + MoveAsideCorrupt();
    } else {
        what = path_.string() + " is missing";
    }

    // The backup is the file as it was before the last write that replaced it.
    if (!haveBackup) {
        log_.Warning("prefs: " + what + "; starting from defaults");
        return;
    }
    loaded.clear();
    warnings.clear();
    const std::string why = ReadValues(backup, loaded, warnings);
    if (!why.empty()) {
        log_.Warning("prefs: " + what + "; the backup " + backup.string() + " is unusable too (" +
                     utf8::EscapeForLog(why) + "); starting from defaults");
        return;
    }
    values_ = std::move(loaded);
    log_.Warning("prefs: " + what + "; loaded the backup " + backup.string() + " instead");
    for (const std::string& w : warnings) log_.Warning("prefs: " + backup.string() + ": " + w);
    // The file holds the loaded values again; the backup is kept as it is.
    WriteNow();
}

std::string PrefsStore::MoveAsideCorrupt() {
    fs::path aside = path_;
    aside += ".corrupt";
    std::string error;
    // When the folder refuses changes, later writes will fail too and the damaged
    // file stays where it is for someone to look at.
    if (!MoveAside(path_, aside, &error)) return "could not be moved aside (" + error + ")";
    return "was moved to " + aside.string();
}

fs::path PrefsStore::BackupPath() const {
    fs::path backup = path_;
    backup += ".bak";
    return backup;
}

std::string PrefsStore::ReadValues(const fs::path& file, std::map<std::string, Value>& out,
                                   std::vector<std::string>& warnings) {
    std::error_code ec;
    fs::file_status st = fs::status(file, ec);
    if (ec || !fs::is_regular_file(st)) {
        // A folder, a dangling link or a pipe (which would block the read) in its place.
        return ec ? ec.message() : "not a regular file";
    }
    uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > kMaxFileBytes) return "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadFile(file, &error);
    if (!bytes) return error;

    PrefsJson doc;
    if (std::string deep =
            JsonDepthError(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        !deep.empty())
        return deep;
    try {
        doc = PrefsJson::parse(bytes->begin(), bytes->end());
    } catch (const PrefsJson::exception& e) {
        return e.what();
    }
    if (!doc.is_object()) return "the top level is not an object";
    for (const char* section : {"int", "float"}) {
        auto it = doc.find(section);
        if (it == doc.end() || !it->is_object())
            return std::string("member \"") + section + "\" is missing or not an object";
    }

    // Check everything before keeping anything, so a damaged file yields defaults and
    // not a half-read mixture.
    std::map<std::string, Value> loaded;
    std::vector<std::string> notes;
    for (const auto& [key, v] : doc["int"].items()) {
        if (v.is_number_integer()) {
            // Unsigned values above INT64_MAX arrive as uint64; test them as such.
            bool inRange = v.is_number_unsigned()
                               ? v.get<uint64_t>() <= uint64_t(INT_MAX)
                               : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
            if (!inRange) return "int \"" + key + "\" = " + v.dump() + " is out of range";
            loaded[key] = int32_t(v.get<int64_t>());
        } else if (v.is_number_float()) {
            float f = v.get<float>();
            if (!(f >= -2147483648.0f && f < 2147483648.0f))
                return "int \"" + key + "\" = " + v.dump() + " is out of range";
            notes.push_back("int \"" + key + "\" = " + v.dump() + " is not an integer; skipped");
        } else {
            return "int \"" + key + "\" = " + v.dump() + " is not a number";
        }
    }
    for (const auto& [key, v] : doc["float"].items()) {
        if (!v.is_number()) return "float \"" + key + "\" = " + v.dump() + " is not a number";
        if (loaded.count(key)) {
            notes.push_back("\"" + key + "\" is both an int and a float; kept the int");
            continue;
        }
        loaded[key] = v.get<float>();
    }
    for (const auto& [member, v] : doc.items()) {
        if (member != "int" && member != "float")
            notes.push_back("ignored unknown member \"" + member + "\"");
    }

    out = std::move(loaded);
    warnings = std::move(notes);
    return {};
}

}  // namespace eng
