// Pictures loaded at run time by resource path ("柜台", "UI/顾客1"), for code
// that picks a picture by name instead of having scene data name its file.
// A resource path names a file under the asset folder "resources/": the path
// with ".svg" (tried first) or ".png" appended, so "UI/顾客1" is
// resources/UI/顾客1.svg. Paths that climb out of the folder find nothing.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/Values.h"

namespace eng {

class World;

// The picture of resource `path`, or nothing when no such file exists.
std::optional<Picture> LoadResourcePicture(const World& world, const std::string& path);

}  // namespace eng
