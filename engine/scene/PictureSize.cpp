/*
 * Reads an image's size from the start of its file, without decoding the picture. A Picture's file
 * is looked up in the World's asset folders, then its extension picks the SVG or the PNG reader.
 * Both sides of a returned size are above zero; a file that gives no such size yields nothing.
 */
#include "engine/scene/PictureSize.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/scene/Values.h"
#include "engine/scene/World.h"

namespace eng {

namespace {

// Ignores case by lowering its own copy of `s`, so "Fish.PNG" ends with ".png"; `ext` must be
// given in lower case.
bool EndsWith(std::string s, const std::string& ext) {
    if (s.size() < ext.size()) return false;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s.compare(s.size() - ext.size(), ext.size(), ext) == 0;
}

// A PNG's width and height: the first chunk after the 8-byte signature is
// IHDR, whose data opens with the two sizes as big-endian 32-bit numbers.
std::optional<Vec2> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    // A file shorter than 24 bytes fails here: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then the two sizes at 16 and 20.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return std::nullopt;
    if (std::string(reinterpret_cast<const char*>(head.data()) + 12, 4) != "IHDR") return std::nullopt;
    // The bytes 00 00 01 40 give 256 + 64 = 320, whatever the machine's own byte order.
    auto be32 = [&](size_t at) {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
               uint32_t(head[at + 3]);
    };
    uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0) return std::nullopt;
    return Vec2{float(w), float(h)};
}

}  // namespace

std::optional<Vec2> SvgDocumentSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(4096, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file under 4096 bytes makes read() fail, yet gcount() still tells how much arrived. The
    // whole root tag has to lie within these bytes, otherwise no size is found.
    head.resize(size_t(in.gcount()));
    size_t open = head.find("<svg");
    if (open == std::string::npos) return std::nullopt;
    size_t close = head.find('>', open);
    if (close == std::string::npos) return std::nullopt;
    const std::string tag = head.substr(open, close - open);
    // The value of attribute `name` in the tag (quoted with " or '), if present.
    auto attr = [&](const std::string& name) -> std::optional<std::string> {
        for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
            // A match must follow white space, so the end of `stroke-width` is not taken for
            // `width`.
            if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
            size_t i = at + name.size();
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
            if (i >= tag.size() || tag[i] != '=') continue;
            ++i;
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
            size_t end = tag.find(tag[i], i + 1);
            if (end == std::string::npos) return std::nullopt;
            return tag.substr(i + 1, end - i - 1);
        }
        return std::nullopt;
    };
    auto number = [](const std::string& v) -> float {
        char* end = nullptr;
        float f = std::strtof(v.c_str(), &end);
        // Only plain numbers and px pass: "120px" gives 120, while "100%" and "10mm" give 0, which
        // sends the search on to the viewBox.
        if (end == v.c_str() || (*end && std::string(end) != "px")) return 0;
        return f;
    };
    auto w = attr("width"), h = attr("height");
    if (w && h && number(*w) > 0 && number(*h) > 0) return Vec2{number(*w), number(*h)};
    if (auto vb = attr("viewBox")) {
        std::istringstream ss(*vb);
        float x = 0, y = 0, vw = 0, vh = 0;
        if (ss >> x >> y >> vw >> vh && vw > 0 && vh > 0) return Vec2{vw, vh};
    }
    return std::nullopt;
}

std::optional<Vec2> ImageFileSize(const std::string& path) {
    if (EndsWith(path, ".svg")) return SvgDocumentSize(path);
    if (EndsWith(path, ".png")) return PngSize(path);
    return std::nullopt;
}

std::optional<Vec2> PictureTextureSize(const World& world, const Picture& picture) {
    if (picture.empty()) return std::nullopt;
    auto path = world.FindAsset(picture.file);
    if (!path) return std::nullopt;
    return ImageFileSize(path->string());
}

}  // namespace eng
