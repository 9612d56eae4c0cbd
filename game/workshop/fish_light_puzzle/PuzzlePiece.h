// One tile of the fish-lamp puzzle: a copy of the manager's tile template
// inside the puzzle container, showing one cell of the lamp's picture. It
// remembers where its solved cell is (`targetPos`) and where it stands now
// (`currentPos`), both anchored positions in the container (origin at the
// container's centre, y up). A press while the puzzle runs selects it (group
// alpha 0.8) or swaps it with the selected tile; PuzzleManager owns the rest.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"
#include "engine/ui/PointerHandler.h"

namespace eng {
class CanvasGroup;
}

namespace game {

class PuzzlePiece : public eng::Behaviour, public eng::PointerHandler {
  public:
    static constexpr float kSelectedAlpha = 0.8f;

    eng::Vec2 targetPos{};    // the anchored position of the solved cell
    eng::Vec2 currentPos{};   // the anchored position now
    int gridSize = 3;         // copied from the manager
    eng::Vec2 originalPos{};  // the position read by the last Initialize or UpdatePos

    // No scene-data fields: everything is set by the manager at run time.
    static void DescribeFields(eng::Fields<PuzzlePiece>& f);

    // Looks up the tile's rectangle (made if the template has none) and group alpha.
    void OnCreate() override;

    // Stores the grid size; the present position becomes the solved one.
    void Initialize(int gridsize);
    // Shows `picture` on the tile's image, if it has one.
    void SetImage(const eng::Picture& picture);
    // Reads the present position into `currentPos`.
    void UpdatePos();
    // currentPos equals targetPos (within 1e-5).
    bool IsInCorrectPos() const;

    // The tile's anchored position and size inside the container.
    eng::Vec2 anchoredPosition() const;
    void SetAnchoredPosition(eng::Vec2 p);
    void SetSize(float width, float height);
    // The tile's group alpha; 1 when it has no group.
    float alpha() const;
    void SetAlpha(float a);

    // PointerHandler: tiles always take presses; the manager decides what they do.
    bool PointerInteractable() const override { return true; }
    void HandlePointerDown(const eng::PointerEvent& e) override;

  private:
    eng::RectPlacement& rectTransform();
    eng::Ref<eng::CanvasGroup> canvasGroup;
};

}  // namespace game
