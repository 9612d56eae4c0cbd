/*
 * Keeps a value within its range, mirrors it in the fill and handle anchors, and reports changes.
 * A press or drag reaches DragTo, which turns the pointer's x into a fraction from 0 to 1 and
 * passes it on to SetValue. That clamps the value, updates the visuals and calls Notify only if
 * the stored value has changed.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    // A reversed range works too: min 10, max 0 and value 5 give -5 / -10 = 0.5. An empty range
    // gives 0.
    return span != 0 ? Clamp01((value_ - minValue) / span) : 0.0f;
}

void Slider::SetValueWithoutNotify(float v) {
    // std::clamp requires lo <= hi, so a reversed range is put in order first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value_ = std::clamp(v, lo, hi);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) Notify();
}

int Slider::AddListener(std::function<void(float)> handler) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(handler)});
    return id;
}

void Slider::RemoveAllListeners() {
    listeners_.clear();
}

bool Slider::IsInteractable() const {
    return interactable && enabled() && CanvasGroup::InteractableAt(object());
}

void Slider::OnCreate() {
    // The scene field writes value_ directly, so it is clamped and shown here, without calling
    // handlers.
    SetValueWithoutNotify(value_);
}

void Slider::DragTo(Vec2 canvasPos) {
    // Across the fill's parent (the fill area) when there is one, else the slider itself.
    const SceneObject* area = &object();
    if (SceneObject* fill = fillRect.Get())
        if (fill->parent() && fill->parent()->rect) area = fill->parent();
    Rect r = area->CanvasRect();
    if (r.w <= 0) return;
    SetNormalizedValue(Clamp01((canvasPos.x - r.x) / r.w));
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (SceneObject* fill = fillRect.Get()) {
        if (!fill->rect) fill->rect = RectPlacement{};
        fill->rect->anchorMax.x = t;
    }
    if (SceneObject* handle = handleRect.Get()) {
        if (!handle->rect) handle->rect = RectPlacement{};
        // Both anchors move together, so the handle travels without stretching, while the fill
        // moves only its right anchor and grows.
        handle->rect->anchorMin.x = handle->rect->anchorMax.x = t;
    }
}

void Slider::Notify() {
    // A binding may destroy this slider, so the reference is checked after each one before members
    // are read again. The value is copied so that later handlers get the same one even if an
    // earlier handler sets the slider.
    Ref<Slider> self(this);
    float v = value_;
    for (size_t i = 0; i < onValueChanged.size(); ++i) {
        const Binding& b = onValueChanged[i];
        bool ok;
        if (!b.objectOp && std::holds_alternative<std::monostate>(b.arg)) {
            // No argument in the data: the operation gets the new value.
            Behaviour* target = b.target.Get();
            ok = target && b.fn;
            if (ok) b.fn(*target, OpArg(v));
        } else {
            ok = b.Invoke();
        }
        if (!ok)
            Log().Warning(object().Path() + ": onValueChanged[" + std::to_string(i) + "] (" + b.operation +
                          "): its target is gone");
        if (!self.Get()) return;
    }
    // Iterating over a copy lets a listener add or remove listeners; such changes count from the
    // next notification.
    std::vector<Listener> now = listeners_;
    for (const auto& l : now)
        if (l.fn) l.fn(v);
}

void Slider::DescribeFields(Fields<Slider>& f) {
    f.Field("value", &Slider::value_);
    f.Field("minValue", &Slider::minValue);
    f.Field("maxValue", &Slider::maxValue);
    f.Field("interactable", &Slider::interactable);
    f.Field("fillRect", &Slider::fillRect);
    f.Field("handleRect", &Slider::handleRect);
    f.Field("onValueChanged", &Slider::onValueChanged);
    f.Op("SetValue", &Slider::SetValue);
}

}  // namespace eng
