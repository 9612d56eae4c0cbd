// A scene object: name, tag, physics layer, parent and ordered children, an
// active-self flag, a placement, and the behaviours it carries (which it owns).
// Objects are owned by their parent, roots by the World; they are created and
// destroyed only through the World, so destruction can be deferred to the end
// of the frame and every reference to them can be a weak handle.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace eng {

class Behaviour;
class World;

// Interface rectangle placement, relative to the parent's rectangle (or the
// canvas for a top-level interface object). Positions are in canvas units, y up.
struct RectPlacement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
};

class SceneObject : public Object {
  public:
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // Placement relative to the parent (world units for field objects).
    Vec3 localPosition{};
    float localRotation = 0;  // degrees, counter-clockwise
    Vec2 localScale{1, 1};
    // Present on interface objects.
    std::optional<RectPlacement> rect;

    World& world() const { return *world_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    size_t ChildCount() const { return children_.size(); }
    int SiblingIndex() const;
    // The child named `name`, or the object at a relative path "a/b/c".
    SceneObject* Find(const std::string& relativePath) const;
    // "/Root/Child/Grandchild"
    std::string Path() const;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Shows or hides the object. Showing runs the creation event of behaviours
    // that were never created, inside this call; hiding stops their routines.
    void SetActive(bool active);
    bool destroyPending() const { return destroyPending_; }
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

    // Behaviours, in the order they were added.
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    template <class T>
    T* Get() const;
    template <class T>
    std::vector<T*> GetAll() const;
    template <class T>
    T* GetInChildren() const;  // this object first, then depth first
    // Adds a behaviour at run time; it is created at once if the object is active.
    template <class T, class... Args>
    T* Add(Args&&... args);
    Behaviour* AddBehaviour(std::unique_ptr<Behaviour> b);

    // World placement, composed through the parents.
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    Vec2 WorldScale() const;
    float WorldRotation() const;

    // Interface placement: size of the rectangle, the pivot's position in canvas
    // units, and the rectangle in canvas units.
    Vec2 RectSize() const;
    Vec2 CanvasPosition() const;
    Rect CanvasRect() const;
    void SetCanvasPosition(Vec2 p);

    // The data this object was built from, kept so that copies can be made.
    const std::shared_ptr<const nlohmann::json>& definition() const { return definition_; }

  private:
    friend class World;
    friend class SceneBuilder;
    SceneObject() = default;
    Vec2 ParentRectSize() const;
    Vec2 ParentPivotCanvas() const;

    World* world_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::shared_ptr<const nlohmann::json> definition_;
    bool active_ = true;
    bool destroyPending_ = false;
    bool dontDestroyOnLoad_ = false;
    bool attached_ = false;  // part of the live scene (not a staging copy)
};

}  // namespace eng

#include "engine/scene/Behaviour.h"

namespace eng {

template <class T>
T* SceneObject::Get() const {
    for (const auto& b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetAll() const {
    std::vector<T*> out;
    for (const auto& b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetInChildren() const {
    if (auto* t = Get<T>()) return t;
    for (const auto& c : children_)
        if (auto* t = c->GetInChildren<T>()) return t;
    return nullptr;
}

template <class T, class... Args>
T* SceneObject::Add(Args&&... args) {
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T*>(AddBehaviour(std::move(b)));
}

}  // namespace eng
