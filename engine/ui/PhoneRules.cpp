#include "engine/ui/PhoneRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

// The reference canvas, origin at the centre, y up.
constexpr float kW = 1920, kH = 1080;
constexpr Rect kCanvas{-kW / 2, -kH / 2, kW, kH};
// Overlaps thinner than this are a shared edge, not an overlap.
constexpr float kTouch = 2;

Rect Normalised(Rect r) {
    if (r.w < 0) r = {r.x + r.w, r.y, -r.w, r.h};
    if (r.h < 0) r = {r.x, r.y + r.h, r.w, -r.h};
    return r;
}

Rect Intersection(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Covers(Rect outer, Rect inner) {
    return outer.x <= inner.x + 1 && outer.y <= inner.y + 1 && outer.x + outer.w >= inner.x + inner.w - 1 &&
           outer.y + outer.h >= inner.y + inner.h - 1;
}

bool IsUnder(const SceneObject* obj, const SceneObject* ancestor) {
    for (; obj; obj = obj->parent())
        if (obj == ancestor) return true;
    return false;
}

// The button the object belongs to (itself or the nearest above it), or null.
const SceneObject* ButtonOf(const SceneObject* obj) {
    for (; obj; obj = obj->parent())
        if (const Button* b = obj->Get<Button>(); b && b->enabled()) return obj;
    return nullptr;
}

std::string Size(Rect r) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f × %.0f", double(r.w), double(r.h));
    return buf;
}

struct Piece {
    const SceneObject* object;
    Rect rect;
    bool button;
};

}  // namespace

std::vector<PhoneRuleFault> CheckPhoneRules(World& world) {
    std::vector<CanvasElement> elements = UiSystem::CanvasElements(world);
    // The top layer starts at the last full-canvas element that takes taps.
    size_t first = 0;
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].CatchesPointer() && elements[i].alpha > 0.01f &&
            Covers(Normalised(elements[i].rect), kCanvas))
            first = i;

    std::vector<Piece> pieces;
    std::vector<PhoneRuleFault> faults;
    for (size_t i = first; i < elements.size(); ++i) {
        const CanvasElement& e = elements[i];
        Rect r = Normalised(e.rect);
        if (e.alpha <= 0.01f || Intersection(r, kCanvas).w <= kTouch || Intersection(r, kCanvas).h <= kTouch)
            continue;
        const Button* button = e.object->Get<Button>();
        bool isButton = button && button->enabled() && e.interactable && e.CatchesPointer();
        bool isLabel = e.text && !e.text->text().empty();
        // A full-canvas button (a picture that a tap anywhere puts away) is a backdrop, not a target.
        if (isButton && Covers(r, kCanvas)) isButton = false;
        if (isButton && std::min(r.w, r.h) < kMinButtonSide)
            faults.push_back(
                {"button " + e.object->Path() + " is " + Size(r) + ", under 110 in its smaller side"});
        if (isButton || isLabel) pieces.push_back({e.object, r, isButton});
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& a = pieces[i];
            const Piece& b = pieces[j];
            // A button's own label, or labels inside the same button, lie there by design.
            if (IsUnder(a.object, b.object) || IsUnder(b.object, a.object)) continue;
            const SceneObject* ba = ButtonOf(a.object);
            if (ba && ba == ButtonOf(b.object)) continue;
            Rect o = Intersection(a.rect, b.rect);
            if (o.w <= kTouch || o.h <= kTouch) continue;
            faults.push_back(
                {"overlap: " + a.object->Path() + " and " + b.object->Path() + " by " + Size(o)});
        }
    }
    return faults;
}

}  // namespace eng
