#include "engine/scene/Resources.h"

#include "engine/scene/World.h"

namespace eng {

std::optional<Picture> LoadResourcePicture(const World& world, const std::string& path) {
    if (path.empty()) return std::nullopt;
    for (const char* ext : {".svg", ".png"}) {
        std::string file = "resources/" + path + ext;
        // FindAsset refuses ".." and absolute paths, so nothing outside the folder is read.
        if (world.FindAsset(file)) {
            Picture p;
            p.file = file;
            return p;
        }
    }
    return std::nullopt;
}

}  // namespace eng
