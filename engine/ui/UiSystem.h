// The interface toolkit's part of the frame for one World: pointer events in
// the interface phase (press, drag, release, click to the topmost element that
// catches pointers), for each pointer on its own, so one finger can hold a
// button while another taps a second one; layout rebuilds before drawing; and
// the hit test the script runner taps through. The canvas walk it uses is public so the
// renderer draws exactly what the pointer sees.
//
// It is a World service, added by the one function that builds a game world
// (app/GameWorld.h) or by a test, and found with world.Get<UiSystem>():
//     world.Add<eng::UiSystem>();
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/World.h"

namespace eng {

class Image;
class Text;
class Behaviour;
class PointerHandler;

// One drawable interface object, as the canvas walk finds it. Pointers are
// valid for the current frame only.
struct CanvasElement {
    SceneObject* object = nullptr;
    Image* image = nullptr;      // enabled Image on the object, or null
    Text* text = nullptr;        // enabled Text on the object, or null (drawn after the image)
    Rect rect;                   // object->CanvasRect()
    float alpha = 1;             // product of the CanvasGroup alphas on it and above
    bool interactable = true;    // no non-interactable group on it or above
    bool blocksRaycasts = true;  // no non-blocking group on it or above
    bool inGroup = false;        // an enabled CanvasGroup on it or above (it may fade)
    // Whether this element catches pointers (raycastTarget of its image or label,
    // and blocksRaycasts).
    bool CatchesPointer() const;
};

class UiSystem : public System {
  public:
    explicit UiSystem(World& world) : world_(world) {}
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // --- Frame ---
    void PointerEvents() override;
    void Animate(float dt) override;  // rebuilds dirty layout groups
    void SceneSwitched() override;    // forgets the presses in progress

    // The topmost pointer-catching element at a canvas point, or null.
    SceneObject* HitTest(Vec2 canvasPos);
    // The object whose handler got pointer `pointer`'s current press (null when none).
    SceneObject* pressedObject(int pointer = Input::kMouse) const;

    // Every active interface object (one with a rectangle, not being destroyed)
    // carrying an enabled Image or Text, in drawing order: depth first, parents
    // before children, children in child order. Inactive objects hide their
    // whole subtree; objects without a rectangle are skipped but their children walked.
    // `hiddenToPrepare`, when given, receives the inactive objects whose own
    // Image is marked prepareHidden, at the rectangles they would have.
    static std::vector<CanvasElement> CanvasElements(World& world,
                                                     std::vector<CanvasElement>* hiddenToPrepare = nullptr);
    // The text of the object's label (its own Text, else the first below it).
    static std::optional<std::string> LabelText(const SceneObject& obj);

  private:
    struct Target {
        Behaviour* behaviour = nullptr;
        PointerHandler* handler = nullptr;
    };
    static Target HandlerFor(SceneObject* hit);
    // One pointer's press in progress.
    struct Press {
        bool pressing = false;   // the pointer went down and has not come up yet
        Ref<Behaviour> pressed;  // the handler that got the press
        bool delivered = false;  // it got HandlePointerDown (so owes a HandlePointerUp)
        Vec2 lastDrag{};
    };
    void PointerEventsOf(int id);
    void Down(int id, Vec2 pos);
    void Release(int id, Vec2 pos);
    void Drag(int id, Vec2 pos);

    World& world_;
    std::array<Press, Input::kPointers> presses_{};
};

}  // namespace eng
