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
    bool ok =
        WriteFileAtomic(path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &error);
    dirty_ = !ok;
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

void PrefsStore::MoveAside(const std::string& why) {
    fs::path aside = path_;
    aside += ".corrupt";
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        // rename() replaces an older damaged file but not a folder, or a file by a folder.
        std::error_code rmEc;
        fs::remove_all(aside, rmEc);
        fs::rename(path_, aside, ec);
    }
    if (ec) {
        // The folder refuses changes, so later writes will fail too and the damaged
        // file stays where it is for someone to look at.
        log_.Warning("prefs: " + path_.string() + " is unusable (" + why +
                     ") and could not be moved aside (" + ec.message() + "); starting from defaults");
    } else {
        log_.Warning("prefs: " + path_.string() + " is unusable (" + why + "); moved it to " +
                     aside.string() + " and starting from defaults");
    }
}

void PrefsStore::Load() {
    values_.clear();
    std::error_code ec;
    fs::file_status st = fs::symlink_status(path_, ec);
    if (st.type() == fs::file_type::not_found) return;  // a fresh store
    if (!ec) st = fs::status(path_, ec);
    if (ec || !fs::is_regular_file(st)) {
        // A folder, a dangling link or a pipe (which would block the read) in its place.
        MoveAside(ec ? ec.message() : "not a regular file");
        return;
    }
    uintmax_t size = fs::file_size(path_, ec);
    if (!ec && size > kMaxFileBytes) {
        MoveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return;
    }
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadFile(path_, &error);
    if (!bytes) {
        MoveAside(error);
        return;
    }

    PrefsJson doc;
    if (std::string deep =
            JsonDepthError(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        !deep.empty()) {
        MoveAside(deep);
        return;
    }
    try {
        doc = PrefsJson::parse(bytes->begin(), bytes->end());
    } catch (const PrefsJson::exception& e) {
        MoveAside(e.what());
        return;
    }
    if (!doc.is_object()) {
        MoveAside("the top level is not an object");
        return;
    }
    for (const char* section : {"int", "float"}) {
        auto it = doc.find(section);
        if (it == doc.end() || !it->is_object()) {
            MoveAside(std::string("member \"") + section + "\" is missing or not an object");
            return;
        }
    }

    // Check everything before keeping anything, so a damaged file yields defaults and
    // not a half-read mixture.
    std::map<std::string, Value> loaded;
    std::vector<std::string> warnings;
    for (const auto& [key, v] : doc["int"].items()) {
        if (v.is_number_integer()) {
            // Unsigned values above INT64_MAX arrive as uint64; test them as such.
            bool inRange = v.is_number_unsigned()
                               ? v.get<uint64_t>() <= uint64_t(INT_MAX)
                               : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
            if (!inRange) {
                MoveAside("int \"" + key + "\" = " + v.dump() + " is out of range");
                return;
            }
            loaded[key] = int32_t(v.get<int64_t>());
        } else if (v.is_number_float()) {
            float f = v.get<float>();
            if (!(f >= -2147483648.0f && f < 2147483648.0f)) {
                MoveAside("int \"" + key + "\" = " + v.dump() + " is out of range");
                return;
            }
            warnings.push_back("int \"" + key + "\" = " + v.dump() + " is not an integer; skipped");
        } else {
            MoveAside("int \"" + key + "\" = " + v.dump() + " is not a number");
            return;
        }
    }
    for (const auto& [key, v] : doc["float"].items()) {
        if (!v.is_number()) {
            MoveAside("float \"" + key + "\" = " + v.dump() + " is not a number");
            return;
        }
        if (loaded.count(key)) {
            warnings.push_back("\"" + key + "\" is both an int and a float; kept the int");
            continue;
        }
        loaded[key] = v.get<float>();
    }
    for (const auto& [member, v] : doc.items()) {
        if (member != "int" && member != "float")
            warnings.push_back("ignored unknown member \"" + member + "\"");
    }

    values_ = std::move(loaded);
    for (const std::string& w : warnings) log_.Warning("prefs: " + path_.string() + ": " + w);
}

}  // namespace eng
