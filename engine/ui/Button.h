// A button: calls its handlers when clicked (a press and release on it while it
// is interactable). Handlers come from scene data (`onClick` bindings, which
// stay for the button's life) and from game code at run time (AddListener;
// RemoveAllListeners drops only those). Hold-buttons (on-screen left/right)
// use the press and release callbacks instead. The UiSystem delivers the
// pointer; `targetGraphic` (by default the Image on the same object) shows the
// pressed and disabled looks through Image::stateTint.
//
// A game behaviour may derive from Button and override OnPressed/OnReleased;
// its DescribeFields can call Button::DescribeFields(f) to keep these fields.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"

namespace eng {

class Button : public Behaviour, public PointerHandler {
  public:
    // --- Scene-data fields ---
    std::vector<Binding> onClick;  // scene-data handlers, called in order on a click
    bool interactable = true;
    Ref<Image> targetGraphic;  // unset: the Image on this object, if any
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // --- Run-time handlers ---
    // Called on every click after the scene-data bindings. Returns an id for RemoveListener.
    int AddListener(std::function<void()> handler);
    void RemoveListener(int id);
    // Removes every run-time handler; the scene-data `onClick` bindings stay.
    void RemoveAllListeners();
    size_t listenerCount() const { return listeners_.size(); }
    // Press and release callbacks, for buttons held down (sent while interactable;
    // a release always follows a press). Held by several pointers at once, the
    // button is pressed by the first and released by the last.
    std::vector<std::function<void()>> onPointerDown;
    std::vector<std::function<void()>> onPointerUp;

    // Calls the scene-data bindings, then the run-time handlers. Called by the
    // pointer path only while interactable; from code it always runs.
    void Click();

    // interactable, enabled, and no non-interactable CanvasGroup above.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    // --- Hooks for derived buttons ---
    virtual void OnPressed() {}
    virtual void OnReleased() {}

    // PointerHandler
    bool PointerInteractable() const override { return IsInteractable(); }
    void HandlePointerDown(const PointerEvent&) override;
    void HandlePointerUp(const PointerEvent&) override;
    void HandlePointerClick(const PointerEvent&) override;

    void OnCreate() override;
    void OnTick() override;
    void OnDisable() override;

    // Fields: onClick, interactable (true), targetGraphic, normalColor,
    // pressedColor, disabledColor. Op: Click.
    template <class T>
    static void DescribeFields(Fields<T>& f) {
        f.Field("onClick", &Button::onClick);
        f.Field("interactable", &Button::interactable);
        f.Field("targetGraphic", &Button::targetGraphic);
        f.Field("normalColor", &Button::normalColor);
        f.Field("pressedColor", &Button::pressedColor);
        f.Field("disabledColor", &Button::disabledColor);
        f.Op("Click", &Button::Click);
    }

  private:
    void ApplyTint();
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
    bool pressed_ = false;
    int pointersDown_ = 0;  // pointers holding it now
};

}  // namespace eng
