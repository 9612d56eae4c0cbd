// The size of an image file in its own pixels, read without decoding it: an
// SVG's from its root element (width and height, else the viewBox), a PNG's
// from its header. Game code that cuts pictures out of a picture's texture
// (the fish-lamp tiles) needs it and runs without SDL; the renderer uses the
// same reader for SVGs, so both agree on the size a picture rectangle is
// measured in.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace eng {

struct Picture;
class World;

// The document size of an SVG file; nothing when the file does not say.
std::optional<Vec2> SvgDocumentSize(const std::string& path);
// The size of an SVG or PNG file; nothing when it cannot be read or is neither.
std::optional<Vec2> ImageFileSize(const std::string& path);
// The size of the whole image `picture` is drawn from (its texture), found in
// the world's asset folders; nothing when the file is missing or unreadable.
std::optional<Vec2> PictureTextureSize(const World& world, const Picture& picture);

}  // namespace eng
