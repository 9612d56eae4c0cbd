/*
 * Keeps a tile's solved and present positions and turns presses into swaps. The manager places the
 * tile, then calls Initialize and UpdatePos; later swaps change only the present position. The
 * selection is shared through the manager's puzzleToSwap, so the first press marks a tile and the
 * second completes the exchange.
 */
#include "game/workshop/fish_light_puzzle/PuzzlePiece.h"

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/workshop/fish_light_puzzle/PuzzleManager.h"

namespace game {

void PuzzlePiece::DescribeFields(eng::Fields<PuzzlePiece>& /*f*/) {}

void PuzzlePiece::OnCreate() {
    if (!object().rect) object().rect.emplace();
    canvasGroup.Set(object().Get<eng::CanvasGroup>());
    if (!canvasGroup.Get())
        Log().Warning("PuzzlePiece: " + object().Path() + " has no CanvasGroup to show selection");
}

eng::RectPlacement& PuzzlePiece::rectTransform() {
    if (!object().rect) object().rect.emplace();
    return *object().rect;
}

eng::Vec2 PuzzlePiece::anchoredPosition() const {
    return object().rect ? object().rect->anchoredPosition : eng::Vec2{};
}

void PuzzlePiece::SetAnchoredPosition(eng::Vec2 p) {
    rectTransform().anchoredPosition = p;
}

void PuzzlePiece::SetSize(float width, float height) {
    rectTransform().sizeDelta = {width, height};
}

float PuzzlePiece::alpha() const {
    const eng::CanvasGroup* g = canvasGroup.Get();
    return g ? g->alpha : 1.0f;
}

void PuzzlePiece::SetAlpha(float a) {
    if (eng::CanvasGroup* g = canvasGroup.Get()) g->alpha = a;
}

void PuzzlePiece::Initialize(int gridsize) {
    gridSize = gridsize;
    // Reads the live position, so the tile must already stand in its solved cell; calling this
    // after a shuffle would make the shuffled place count as solved.
    originalPos = anchoredPosition();
    targetPos = originalPos;
}

void PuzzlePiece::SetImage(const eng::Picture& picture) {
    if (eng::Image* image = object().Get<eng::Image>()) image->picture = picture;
}

void PuzzlePiece::UpdatePos() {
    originalPos = anchoredPosition();
    currentPos = originalPos;
}

bool PuzzlePiece::IsInCorrectPos() const {
    eng::Vec2 d = currentPos - targetPos;
    // Compares the squared distance, so no root is needed. Swaps hand over exact positions, so
    // this tiny tolerance is enough.
    return d.x * d.x + d.y * d.y < 1e-10f;
}

void PuzzlePiece::HandlePointerDown(const eng::PointerEvent& /*e*/) {
    PuzzleManager* manager = PuzzleManager::instance.Get();
    if (!manager || !manager->isPuzzling) return;
    PuzzlePiece* selected = manager->puzzleToSwap.Get();
    if (selected && selected->object().destroyPending()) selected = nullptr;  // the tiles were rebuilt
    if (selected) {
        // Pressing the selected tile again swaps it with itself: nothing moves, and it is simply
        // deselected.
        manager->SwapPieces(this, selected);
        SetAlpha(1);
        selected->SetAlpha(1);
        manager->puzzleToSwap.Reset();
        manager->CheckPuzzleCompleted();
    } else {
        SetAlpha(kSelectedAlpha);
        manager->puzzleToSwap.Set(this);
    }
}

}  // namespace game
