// Lays out the active children of its object, in child order, by setting their
// rectangles: each laid-out child is anchored at the container's centre
// (anchorMin = anchorMax = 0.5), so its anchoredPosition is its pivot's offset
// from the container's centre (the cell centre when the pivot is 0.5), and
// its sizeDelta is its size. Children without a rectangle get one.
//   horizontal: left to right; vertical: top to bottom; grid: rows from the top
//   left, left to right.
// Rebuild() lays out at once; the UiSystem also rebuilds every dirty group in
// its Animate step, before drawing, so children added or shown during a frame
// are placed in that frame's picture. Scene data owns the fields.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/Alignment.h"

namespace eng {

class LoadContext;

// Scene data: "horizontal", "vertical", "grid".
enum class LayoutKind { Horizontal, Vertical, Grid };
std::string ReadValue(const nlohmann::json& j, LayoutKind& out, const LoadContext&);

// Space kept free inside the container's edges. Scene data: one number for all
// four sides, or [left, right, top, bottom].
struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Padding&) const = default;
};
std::string ReadValue(const nlohmann::json& j, Padding& out, const LoadContext&);

class LayoutGroup : public Behaviour {
  public:
    // --- Scene-data fields ---
    LayoutKind kind = LayoutKind::Horizontal;
    float spacing = 0;  // between neighbours (both axes in a grid)
    Padding padding;
    // Where the block of children sits when it does not fill the container,
    // and where each child sits across the line in a horizontal/vertical group.
    Alignment childAlignment = Alignment::TopLeft;
    // Horizontal/vertical: size the children along that axis to share (main
    // axis) or fill (cross axis) the space inside the padding; otherwise each
    // child keeps its own size.
    bool childControlWidth = false;
    bool childControlHeight = false;
    // Grid: a cell size component of 0 means "fill": the cells share the width
    // among `columns` (or the height among `rows`). Columns 0: as many as fit
    // at cellSize.x, or ceil(sqrt(n)) when the width is filled too.
    // Rows 0: as many as the children need.
    Vec2 cellSize{0, 0};
    int columns = 0;
    int rows = 0;

    // Lays the children out now.
    void Rebuild();
    // Forces the next RebuildIfDirty to lay out.
    void MarkDirty() { dirty_ = true; }
    // Rebuilds if a field, the container's size, or the set of active children
    // changed since the last rebuild (called by the UiSystem before drawing).
    void RebuildIfDirty();

    void OnEnable() override { MarkDirty(); }

    // Fields: kind ("horizontal"), spacing (0), padding (0), childAlignment
    // ("topLeft"), childControlWidth/Height (false), cellSize ([0, 0]),
    // columns (0), rows (0). Op: Rebuild.
    static void DescribeFields(Fields<LayoutGroup>& f);

  private:
    struct Signature {
        LayoutKind kind;
        float spacing;
        Padding padding;
        Alignment childAlignment;
        bool controlW, controlH;
        Vec2 cellSize, containerSize;
        int columns, rows;
        std::vector<Handle> children;  // active children, in order
        std::vector<Vec2> childSizes;  // their sizes where the layout keeps them
        bool operator==(const Signature&) const = default;
    };
    Signature CurrentSignature() const;
    std::vector<SceneObject*> LaidOutChildren() const;
    Signature last_{};
    bool dirty_ = true;
};

}  // namespace eng
