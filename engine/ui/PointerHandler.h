// The interface a behaviour implements to receive pointer events from the
// UiSystem (Button and Slider do). The UiSystem hit-tests the topmost element
// that catches pointers, then walks up from it to the first enabled behaviour
// that implements this interface: that behaviour gets the press, the drags
// while held, the release, and the click when the release lands on it again.
// Each pointer does so on its own: two fingers on one element give it two
// presses and two releases.
#pragma once

#include "engine/core/Math.h"

namespace eng {

class SceneObject;

struct PointerEvent {
    Vec2 position;               // canvas units, origin at the canvas centre, y up
    SceneObject* hit = nullptr;  // the element under the pointer (may be null); valid this frame only
    int pointer = 0;             // which pointer: 0 the mouse, 1 and up the fingers (Input)
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    // False while the element must not react (a non-interactable button, or a
    // non-interactable group above it). It still catches the pointer, so
    // nothing below it gets the press.
    virtual bool PointerInteractable() const = 0;
    // Sent only while interactable, except HandlePointerUp, which always follows
    // a HandlePointerDown so a hold-button is never left held.
    virtual void HandlePointerDown(const PointerEvent&) {}
    virtual void HandlePointerDrag(const PointerEvent&) {}
    virtual void HandlePointerUp(const PointerEvent&) {}
    virtual void HandlePointerClick(const PointerEvent&) {}
};

}  // namespace eng
