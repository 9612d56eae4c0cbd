// Value types that scene data can set on a behaviour's fields besides numbers,
// strings and vectors: pictures, sound clips, easing curves, button bindings
// and template objects. The scene-data loader fills them and checks that what
// they name exists; the presentation layer draws and plays them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Curve.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace eng {

class Behaviour;

// A picture: an image asset (PNG or SVG, path relative to the asset folder),
// optionally a pixel rectangle cut out of it, with a pivot and pixels per unit
// for drawing in the world.
struct Picture {
    std::string file;  // empty: no picture
    bool hasRect = false;
    Rect pixelRect{};  // in the image's pixels, y down from the top-left
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    bool empty() const { return file.empty(); }
    bool operator==(const Picture& o) const {
        return file == o.file && hasRect == o.hasRect && pixelRect.x == o.pixelRect.x &&
               pixelRect.y == o.pixelRect.y && pixelRect.w == o.pixelRect.w && pixelRect.h == o.pixelRect.h;
    }
};

// A sound clip, named after its file without the extension.
struct AudioClip {
    std::string name;
    std::string path;  // absolute path of the file found at load
    bool empty() const { return name.empty(); }
};

// The argument a binding passes to its operation.
using OpArg = std::variant<std::monostate, int, float, std::string, bool>;
using OpFn = std::function<void(Behaviour&, const OpArg&)>;

// A button or animation-event binding: which operation of which behaviour to call.
class SceneObject;
struct Binding {
    Ref<SceneObject> object;  // the target object
    Ref<Behaviour> target;    // the behaviour whose operation is called (unless objectOp)
    std::string operation;
    OpArg arg;
    OpFn fn;
    std::string where;      // for messages: "file: /path"
    bool objectOp = false;  // "SetActive": shows or hides the target object itself
    // Calls the operation; false when the target is gone.
    bool Invoke() const;
};

// A template object: an object definition from scene data, copied at run time.
struct Template {
    std::shared_ptr<const nlohmann::json> def;
    std::string file;  // where it came from, for messages
    bool empty() const { return !def; }
};

}  // namespace eng
