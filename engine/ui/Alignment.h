// Nine-way alignment shared by text labels (where the lines sit in their
// rectangle) and layout groups (where the laid-out block sits in the
// container). Scene data names it by string: "topLeft", "top", "topRight",
// "left", "center", "right", "bottomLeft", "bottom", "bottomRight" (the same
// words as the rectangle anchor shorthands). Read by the renderer and by
// LayoutGroup; the scene-data loader reads it through the ReadValue below.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class LoadContext;

enum class Alignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Horizontal fraction: 0 left, 0.5 centre, 1 right.
float AlignX(Alignment a);
// Vertical fraction measured from the bottom: 0 bottom, 0.5 middle, 1 top.
float AlignY(Alignment a);
// "topLeft" ... "bottomRight"; false for an unknown name.
bool AlignmentFromName(const std::string& name, Alignment& out);
const char* AlignmentName(Alignment a);

// Scene-data reader: one of the nine names.
std::string ReadValue(const nlohmann::json& j, Alignment& out, const LoadContext&);

}  // namespace eng
