/*
 * Converts an alignment to rectangle fractions and to and from its scene-data name, relying on the
 * enum listing the cells row by row from the top left.
 */
#include "engine/ui/Alignment.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

namespace eng {

namespace {
// Indexed by the enum's value.
constexpr std::array<const char*, 9> kNames = {"topLeft", "top",        "topRight", "left",       "center",
                                               "right",   "bottomLeft", "bottom",   "bottomRight"};
}  // namespace

float AlignX(Alignment a) {
    return float(int(a) % 3) * 0.5f;
}

float AlignY(Alignment a) {
    // Rows count downwards, hence the subtraction: BottomLeft is 6, row 2, so 0.
    return 1.0f - float(int(a) / 3) * 0.5f;
}

bool AlignmentFromName(const std::string& name, Alignment& out) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            out = Alignment(int(i));
            return true;
        }
    }
    return false;
}

const char* AlignmentName(Alignment a) {
    size_t i = size_t(a);
    // A negative value wraps to a huge index and also gives "?".
    return i < kNames.size() ? kNames[i] : "?";
}

std::string ReadValue(const nlohmann::json& j, Alignment& out, const LoadContext&) {
    // The type test comes first because get would throw on a non-string; an empty result means
    // success.
    if (j.is_string() && AlignmentFromName(j.get<std::string>(), out)) return {};
    std::string all;
    for (const char* n : kNames) all += std::string(all.empty() ? "" : ", ") + n;
    return "expected an alignment: one of " + all;
}

}  // namespace eng
