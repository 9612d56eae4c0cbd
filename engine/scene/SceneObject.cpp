/*
 * Places objects in the tree and works out where they stand. Positions, scales and rotations are
 * composed through the parents at each call and nothing is cached, so a change to an ancestor
 * shows at the next read. An object with a rect takes its place from its anchors and the nearest
 * ancestor that has a rect; the world and canvas getters and setters hand over to each other
 * depending on whether rect is set. Changes of activity and added behaviours are passed to the
 * World, which sends the events.
 */
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/World.h"

namespace eng {

namespace {
constexpr Vec2 kCanvasSize{1920, 1080};
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

// Left to the language, behaviours_ would go before children_, since members die in reverse order
// of declaration.
SceneObject::~SceneObject() {
    // Children first, then behaviours: a behaviour's destructor may still look at its object.
    children_.clear();
    behaviours_.clear();
}

int SceneObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

// Empty parts are skipped, so "" gives this object and "a//b" equals "a/b". The first child with a
// matching name is followed without going back: if two are named a and the second alone holds b,
// "a/b" gives null.
SceneObject* SceneObject::Find(const std::string& relativePath) const {
    const SceneObject* cur = this;
    size_t start = 0;
    while (cur && start <= relativePath.size()) {
        size_t slash = relativePath.find('/', start);
        std::string part =
            relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const SceneObject* next = nullptr;
            for (const auto& c : cur->children_)
                if (c->name == part && !c->destroyPending_) {
                    next = c.get();
                    break;
                }
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::Path() const {
    std::string p = "/" + name;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = "/" + o->name + p;
    return p;
}

// The root's attached_ flag has the last word, so a tree still being built counts as inactive
// throughout and gets no events.
bool SceneObject::activeInHierarchy() const {
    const SceneObject* o = this;
    for (; o; o = o->parent_) {
        if (!o->active_) return false;
        if (!o->parent_) return o->attached_;
    }
    return false;
}

void SceneObject::SetActive(bool active) {
    if (active_ == active) return;
    // Asked before active_ changes: an object under a hidden parent was not active, so hiding it
    // sends nothing.
    bool wasActive = activeInHierarchy();
    if (!active && wasActive) world_->Deactivated(*this);  // events while still active
    active_ = active;
    if (active && activeInHierarchy()) world_->Activated(*this);
}

Behaviour* SceneObject::AddBehaviour(std::unique_ptr<Behaviour> b) {
    b->object_ = this;
    Behaviour* raw = b.get();
    behaviours_.push_back(std::move(b));
    // Stored first, so that a creation event run from here already finds the behaviour on its
    // object.
    if (world_) world_->BehaviourAdded(*this, *raw);
    return raw;
}

static Vec2 Rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Scale first, then rotation, then the parent's position: a local (3, 0) under a parent at (10, 0)
// with scale 2 and rotation 90 becomes (6, 0), then (0, 6), then (10, 6). Depth is just added.
Vec3 SceneObject::WorldPosition() const {
    if (rect) {
        Vec2 p = CanvasPosition();
        return {p.x, p.y, localPosition.z};
    }
    if (!parent_) return localPosition;
    Vec3 pp = parent_->WorldPosition();
    Vec2 local = Rotate(localPosition.xy() * parent_->WorldScale(), parent_->WorldRotation());
    return {pp.x + local.x, pp.y + local.y, pp.z + localPosition.z};
}

void SceneObject::SetWorldPosition(Vec3 p) {
    if (rect) {
        SetCanvasPosition(p.xy());
        localPosition.z = p.z;
        return;
    }
    if (!parent_) {
        localPosition = p;
        return;
    }
    // The steps of WorldPosition undone in reverse order. An axis whose parent scale is 0 cannot
    // be solved and gets 0.
    Vec3 pp = parent_->WorldPosition();
    Vec2 d = Rotate(Vec2{p.x - pp.x, p.y - pp.y}, -parent_->WorldRotation());
    Vec2 s = parent_->WorldScale();
    localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, p.z - pp.z};
}

Vec2 SceneObject::WorldScale() const {
    Vec2 s = localScale;
    for (const SceneObject* o = parent_; o; o = o->parent_) s = s * o->localScale;
    return s;
}

float SceneObject::WorldRotation() const {
    float r = localRotation;
    for (const SceneObject* o = parent_; o; o = o->parent_) r += o->localRotation;
    return r;
}

Vec2 SceneObject::ParentRectSize() const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o->rect) return o->RectSize();
    return kCanvasSize;
}

// Anchors that coincide give sizeDelta itself. Anchors 0 to 1 with a sizeDelta of -20 across the
// canvas give 1920 - 20 = 1900.
Vec2 SceneObject::RectSize() const {
    if (!rect) return {0, 0};
    Vec2 ps = ParentRectSize();
    return rect->sizeDelta + (rect->anchorMax - rect->anchorMin) * ps;
}

Vec2 SceneObject::ParentPivotCanvas() const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o->rect) return o->CanvasPosition();
    return {0, 0};  // the canvas pivot is its centre
}

static const SceneObject* RectParent(const SceneObject* o) {
    for (const SceneObject* p = o->parent(); p; p = p->parent())
        if (p->rect) return p;
    return nullptr;
}

// Measured from the canvas centre, y up. A top-level object anchored at (1, 1) with
// anchoredPosition (-100, -50) starts from the corner (960, 540) and lands on (860, 490).
Vec2 SceneObject::CanvasPosition() const {
    if (!rect) return WorldPosition().xy();
    const SceneObject* rp = RectParent(this);
    Vec2 ps = rp ? rp->RectSize() : kCanvasSize;
    Vec2 ppivot = rp ? rp->rect->pivot : Vec2{0.5f, 0.5f};
    Vec2 pscale = rp ? rp->WorldScale() : Vec2{1, 1};
    Vec2 parentMin = Vec2{-ppivot.x * ps.x, -ppivot.y * ps.y};
    Vec2 anchorRef = parentMin + (rect->anchorMin + (rect->anchorMax - rect->anchorMin) * rect->pivot) * ps;
    Vec2 local = anchorRef + rect->anchoredPosition;
    return ParentPivotCanvas() + local * pscale;
}

void SceneObject::SetCanvasPosition(Vec2 p) {
    if (!rect) {
        SetWorldPosition({p.x, p.y, localPosition.z});
        return;
    }
    Vec2 cur = CanvasPosition();
    const SceneObject* rp = RectParent(this);
    Vec2 pscale = rp ? rp->WorldScale() : Vec2{1, 1};
    // Shifts by the difference instead of solving the anchors: under a parent scale of 2, a move
    // of 30 canvas units adds 15 to anchoredPosition.
    Vec2 d = p - cur;
    rect->anchoredPosition =
        rect->anchoredPosition + Vec2{pscale.x != 0 ? d.x / pscale.x : 0, pscale.y != 0 ? d.y / pscale.y : 0};
}

Rect SceneObject::CanvasRect() const {
    Vec2 size = RectSize() * WorldScale();
    Vec2 p = CanvasPosition();
    Vec2 pivot = rect ? rect->pivot : Vec2{0.5f, 0.5f};
    return {p.x - pivot.x * size.x, p.y - pivot.y * size.y, size.x, size.y};
}

}  // namespace eng
