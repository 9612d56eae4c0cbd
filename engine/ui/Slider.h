// A slider: a value between minValue and maxValue (0 to 1 by default) shown by
// a fill object whose anchorMax.x follows the value (its anchorMin.x is left
// as the scene set it, normally 0), and an optional handle whose anchors
// follow it. Pressing or dragging on the slider sets the value from the
// pointer's x across the fill's parent rectangle (or the slider's own).
// Changes call the `onValueChanged` bindings (a binding without "arg" gets the
// new value) and the run-time listeners. Scene data owns the fields; the
// UiSystem delivers the pointer.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"
#include "engine/ui/PointerHandler.h"

namespace eng {

class Slider : public Behaviour, public PointerHandler {
  public:
    // --- Scene-data fields ---
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;
    Ref<SceneObject> fillRect;    // the fill; its anchorMax.x follows normalizedValue()
    Ref<SceneObject> handleRect;  // optional; its anchorMin.x and anchorMax.x follow it
    std::vector<Binding> onValueChanged;

    float value() const { return value_; }
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    // Clamps to [minValue, maxValue]; on a change moves the fill and calls the handlers.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

    int AddListener(std::function<void(float)> handler);
    void RemoveAllListeners();

    bool IsInteractable() const;

    // PointerHandler
    bool PointerInteractable() const override { return IsInteractable(); }
    void HandlePointerDown(const PointerEvent& e) override { DragTo(e.position); }
    void HandlePointerDrag(const PointerEvent& e) override { DragTo(e.position); }

    void OnCreate() override;

    // Fields: value (0), minValue (0), maxValue (1), interactable (true),
    // fillRect, handleRect, onValueChanged. Op: SetValue(float).
    static void DescribeFields(Fields<Slider>& f);

  private:
    void DragTo(Vec2 canvasPos);
    void UpdateVisuals();
    void Notify();
    float value_ = 0;
    struct Listener {
        int id;
        std::function<void(float)> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

}  // namespace eng
