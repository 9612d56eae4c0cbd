// jiangxin-save: looks into and writes the inventory save file "inventory.dat".
//   jiangxin-save dump FILE             the items as JSON on one line
//   jiangxin-save write JSON_FILE OUT   an inventory file from a JSON item list
// Used by developers and by the shell tests that compare us with another reader.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nrbf/Nrbf.h"

namespace {

using Json = nlohmann::ordered_json;
using eng::nrbf::SavedItem;

// A save file is a few hundred bytes; anything this big is not one.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Status 2 means a wrong command line; failures while working return 1.
int Usage() {
    std::cerr << "usage: jiangxin-save dump FILE\n"
                 "       jiangxin-save write JSON_FILE OUT_FILE\n";
    return 2;
}

// Returns nullopt with error set on failure; an empty file is a success and gives an empty string.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::string data;
    char buf[65536];
    // The last, short read sets the fail state but still delivers bytes, so gcount decides whether
    // to go on. A file of 70000 bytes arrives as 65536, then 4464, and the next read yields 0 and
    // ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.append(buf, static_cast<size_t>(in.gcount()));
        // Checked after each block, so an oversized file is given up at most one buffer past the
        // limit. Exactly 16777216 bytes is still accepted.
        if (data.size() > kMaxFileBytes) {
            error = path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
            return std::nullopt;
        }
    }
    if (in.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return data;
}

int Dump(const std::string& path) {
    std::string error;
    const auto data = ReadFile(path, error);
    if (!data) {
        std::cerr << "jiangxin-save: " << error << "\n";
        return 1;
    }
    const auto result =
        eng::nrbf::DecodeInventory(std::span(reinterpret_cast<const uint8_t*>(data->data()), data->size()));
    if (!result.ok()) {
        std::cerr << "jiangxin-save: " << path << ": " << result.error << "\n";
        return 1;
    }
    Json out = Json::array();
    for (const auto& it : result.items) {
        Json j = Json::object();
        j["id"] = it.id;
        // A missing name prints as null and an empty one as "", so the two stay distinct;
        // ItemsFromJson accepts both forms.
        j["name"] = it.name ? Json(*it.name) : Json(nullptr);
        j["count"] = it.count;
        out.push_back(std::move(j));
    }
    // Indent -1 keeps everything on one line. The replace handler puts U+FFFD where a name is not
    // valid UTF-8; the default handler would throw instead.
    std::cout << out.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    return 0;
}

// An int32 from a JSON integer; floats, strings and out-of-range numbers fail.
std::optional<int32_t> Int32Of(const Json& j) {
    // This test must come first, because is_number_integer is also true for unsigned values. Read
    // as int64_t, 18446744073709551615 would turn into -1 and pass the range check. Here
    // 2147483647 passes and 2147483648 is refused.
    if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(v);
    }
    if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(v);
    }
    return std::nullopt;
}

// All or nothing: the first bad item sets error, with its index counted from 0, and no items are
// returned. An empty list is valid, and items keep their order with repeated ids left in.
std::optional<std::vector<SavedItem>> ItemsFromJson(const Json& doc, std::string& error) {
    if (!doc.is_array()) {
        error = "the JSON must be a list of items";
        return std::nullopt;
    }
    std::vector<SavedItem> items;
    for (size_t i = 0; i < doc.size(); ++i) {
        const Json& e = doc[i];
        const std::string where = "item " + std::to_string(i) + ": ";
        if (!e.is_object()) {
            error = where + "not an object";
            return std::nullopt;
        }
        // Unknown keys are refused, so a misspelt key is reported by its own name before the check
        // for missing ones.
        for (const auto& [key, value] : e.items()) {
            if (key != "id" && key != "name" && key != "count") {
                error = where + "unknown key \"" + key + "\"";
                return std::nullopt;
            }
        }
        // An item without a name must say so with an explicit null. This check also has to precede
        // the e["id"] lookups, since operator[] on a const object requires the key to exist.
        if (!e.contains("id") || !e.contains("name") || !e.contains("count")) {
            error = where + "needs all of id, name, count";
            return std::nullopt;
        }
        SavedItem item;
        const auto id = Int32Of(e["id"]);
        const auto count = Int32Of(e["count"]);
        if (!id) {
            error = where + "id must be a 32-bit integer";
            return std::nullopt;
        }
        if (!count) {
            error = where + "count must be a 32-bit integer";
            return std::nullopt;
        }
        item.id = *id;
        item.count = *count;
        const Json& name = e["name"];
        if (name.is_string()) {
            item.name = name.get<std::string>();
        } else if (!name.is_null()) {
            error = where + "name must be a string or null";
            return std::nullopt;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// The input is read, parsed, checked and encoded before the output is opened, so bad JSON leaves
// an existing outPath untouched.
int Write(const std::string& jsonPath, const std::string& outPath) {
    std::string error;
    const auto text = ReadFile(jsonPath, error);
    if (!text) {
        std::cerr << "jiangxin-save: " << error << "\n";
        return 1;
    }
    Json doc;
    // Only syntax errors are caught here, to name the file; other exceptions travel up to main.
    try {
        doc = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        std::cerr << "jiangxin-save: " << jsonPath << ": bad JSON: " << e.what() << "\n";
        return 1;
    }
    const auto items = ItemsFromJson(doc, error);
    if (!items) {
        std::cerr << "jiangxin-save: " << jsonPath << ": " << error << "\n";
        return 1;
    }
    const std::vector<uint8_t> bytes = eng::nrbf::EncodeInventory(*items);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer and sets the fail state if that goes wrong, so the test below
    // covers opening, writing and closing together.
    out.close();
    if (!out) {
        std::cerr << "jiangxin-save: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever goes wrong (out of memory on a huge file, say) ends with a
    // message and a failing status, never an abort.
    try {
        // Built inside the try so that a failed allocation here is reported too. The program name
        // is left out: "dump FILE" makes two arguments, "write JSON_FILE OUT" three.
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
        if (args.size() == 3 && args[0] == "write") return Write(args[1], args[2]);
        return Usage();
    } catch (const std::exception& e) {
        std::cerr << "jiangxin-save: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "jiangxin-save: unexpected failure\n";
    }
    // Reached only after one of the handlers has printed its message.
    return 1;
}
