/*
 * Turns a container's size and settings into child rectangles, working in offsets from the
 * container's centre with y up. RebuildIfDirty compares a fresh signature of the settings,
 * container size and children with the one saved by the last Rebuild, and lays out only if they
 * differ or the dirty flag is set. Rebuild gathers the children, measures them, places them and
 * then saves the new signature. The ReadValue overloads parse scene data and return an error text,
 * which is empty on success.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneObject.h"

namespace eng {

std::string ReadValue(const nlohmann::json& j, LayoutKind& out, const LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s == "horizontal")
            out = LayoutKind::Horizontal;
        else if (s == "vertical")
            out = LayoutKind::Vertical;
        else if (s == "grid")
            out = LayoutKind::Grid;
        else
            return "unknown layout \"" + s + "\" (horizontal, vertical or grid)";
        return {};
    }
    return "expected a layout: \"horizontal\", \"vertical\" or \"grid\"";
}

std::string ReadValue(const nlohmann::json& j, Padding& out, const LoadContext&) {
    if (j.is_number()) {
        float v = j.get<float>();
        out = {v, v, v, v};
        return {};
    }
    if (j.is_array() && j.size() == 4 &&
        std::all_of(j.begin(), j.end(), [](const auto& v) { return v.is_number(); })) {
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
        return {};
    }
    return "expected a padding: a number or [left, right, top, bottom]";
}

std::vector<SceneObject*> LayoutGroup::LaidOutChildren() const {
    std::vector<SceneObject*> out;
    // Inactive children and those awaiting destruction take no slot, so the ones after them close
    // the gap.
    for (const auto& c : object().children())
        if (c->activeSelf() && !c->destroyPending()) out.push_back(c.get());
    return out;
}

LayoutGroup::Signature LayoutGroup::CurrentSignature() const {
    Signature s{kind,
                spacing,
                padding,
                childAlignment,
                childControlWidth,
                childControlHeight,
                cellSize,
                object().RectSize(),
                columns,
                rows,
                {},
                {}};
    for (SceneObject* c : LaidOutChildren()) {
        s.children.push_back(c->handle());
        // Because sizes are compared too, a child resized from elsewhere triggers a new layout
        // even when the container and settings stay the same.
        s.childSizes.push_back(c->RectSize());
    }
    return s;
}

void LayoutGroup::RebuildIfDirty() {
    if (dirty_ || !(CurrentSignature() == last_)) Rebuild();
}

namespace {
// Places a child with its centre at `centre` (relative to the container's
// centre) and the given size.
void Place(SceneObject& child, Vec2 centre, Vec2 size) {
    if (!child.rect) child.rect = RectPlacement{};
    RectPlacement& r = *child.rect;
    r.anchorMin = r.anchorMax = {0.5f, 0.5f};
    r.sizeDelta = size;
    // anchoredPosition locates the pivot, not the centre: with pivot x 0 and width 100 it becomes
    // centre.x - 50, the left edge.
    r.anchoredPosition = centre + (r.pivot - Vec2{0.5f, 0.5f}) * size;
}
}  // namespace

void LayoutGroup::Rebuild() {
    dirty_ = false;
    if (!object().rect) {
        // There is no area to lay out in, but saving the signature still keeps RebuildIfDirty from
        // coming back here until something in it changes.
        last_ = CurrentSignature();
        return;
    }
    std::vector<SceneObject*> kids = LaidOutChildren();
    const Vec2 size = object().RectSize();
    const float left = -size.x / 2 + padding.left;
    const float top = size.y / 2 - padding.top;
    const float innerW = std::max(0.0f, size.x - padding.left - padding.right);
    const float innerH = std::max(0.0f, size.y - padding.top - padding.bottom);
    const float bottom = top - innerH;
    const float ax = AlignX(childAlignment), ay = AlignY(childAlignment);
    const size_t n = kids.size();

    // n is unsigned, so testing n > 0 first keeps n - 1 from wrapping around and the division
    // below from having a zero divisor.
    if (n > 0 && kind == LayoutKind::Horizontal) {
        // Inner width 320 with three children and spacing 10 gives (320 - 20) / 3 = 100 each; the
        // result stays at 0 when the spacing alone exceeds the width.
        float shared = std::max(0.0f, (innerW - spacing * float(n - 1)) / float(n));
        std::vector<Vec2> sizes;
        float total = spacing * float(n - 1);
        for (SceneObject* c : kids) {
            Vec2 s = c->RectSize();
            if (childControlWidth) s.x = shared;
            if (childControlHeight) s.y = innerH;
            sizes.push_back(s);
            total += s.x;
        }
        // Children wider than the space make innerW - total negative: with ax 0 they spill over on
        // the right, with 0.5 equally on both sides.
        float x = left + (innerW - total) * ax;
        for (size_t i = 0; i < n; ++i) {
            Vec2 s = sizes[i];
            Place(*kids[i], {x + s.x / 2, bottom + (innerH - s.y) * ay + s.y / 2}, s);
            x += s.x + spacing;
        }
    } else if (n > 0 && kind == LayoutKind::Vertical) {
        float shared = std::max(0.0f, (innerH - spacing * float(n - 1)) / float(n));
        std::vector<Vec2> sizes;
        float total = spacing * float(n - 1);
        for (SceneObject* c : kids) {
            Vec2 s = c->RectSize();
            if (childControlWidth) s.x = innerW;
            if (childControlHeight) s.y = shared;
            sizes.push_back(s);
            total += s.y;
        }
        // y runs down from the top, so the free space is weighted by 1 - ay: ay 1 starts at the
        // top edge, ay 0 rests the block on the bottom.
        float y = top - (innerH - total) * (1 - ay);
        for (size_t i = 0; i < n; ++i) {
            Vec2 s = sizes[i];
            Place(*kids[i], {left + (innerW - s.x) * ax + s.x / 2, y - s.y / 2}, s);
            y -= s.y + spacing;
        }
    } else if (n > 0) {
        float cw = cellSize.x, ch = cellSize.y;
        int cols = columns;
        // The last column has no gap after it, hence the extra spacing in the dividend: width 320,
        // cell 100 and spacing 10 give 330 / 110 = 3 columns.
        if (cols <= 0)
            cols = cw > 0 ? int(std::floor((innerW + spacing) / (cw + spacing)))
                          : int(std::ceil(std::sqrt(float(n))));
        // A cell wider than the container fits 0 times, and cols is a divisor below.
        cols = std::max(1, cols);
        // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        int usedRows = int((n + size_t(cols) - 1) / size_t(cols));
        // `rows` only decides how the height is shared when cellSize.y is 0; it does not limit how
        // many rows are placed.
        int fillRows = rows > 0 ? rows : usedRows;
        if (cw <= 0) cw = std::max(0.0f, (innerW - spacing * float(cols - 1)) / float(cols));
        if (ch <= 0) ch = std::max(0.0f, (innerH - spacing * float(fillRows - 1)) / float(fillRows));
        // With fewer children than columns, only the occupied columns count towards the width of
        // the block being aligned.
        int usedCols = std::min(cols, int(n));
        float blockW = float(usedCols) * cw + spacing * float(usedCols - 1);
        float blockH = float(usedRows) * ch + spacing * float(usedRows - 1);
        float x0 = left + (innerW - blockW) * ax;
        float y0 = top - (innerH - blockH) * (1 - ay);
        for (size_t i = 0; i < n; ++i) {
            float c = float(i % size_t(cols)), r = float(i / size_t(cols));
            Place(*kids[i], {x0 + c * (cw + spacing) + cw / 2, y0 - r * (ch + spacing) - ch / 2}, {cw, ch});
        }
    }
    // Taken after placing, because Place changes child sizes that the signature holds; an earlier
    // one could differ at the next check and cause a needless rebuild.
    last_ = CurrentSignature();
}

void LayoutGroup::DescribeFields(Fields<LayoutGroup>& f) {
    f.Field("kind", &LayoutGroup::kind);
    f.Field("spacing", &LayoutGroup::spacing);
    f.Field("padding", &LayoutGroup::padding);
    f.Field("childAlignment", &LayoutGroup::childAlignment);
    f.Field("childControlWidth", &LayoutGroup::childControlWidth);
    f.Field("childControlHeight", &LayoutGroup::childControlHeight);
    f.Field("cellSize", &LayoutGroup::cellSize);
    f.Field("columns", &LayoutGroup::columns);
    f.Field("rows", &LayoutGroup::rows);
    f.Op("Rebuild", &LayoutGroup::Rebuild);
}

}  // namespace eng
