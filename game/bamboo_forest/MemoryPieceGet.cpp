/*
 * Ties a piece point to the stored story progress. Creation reads the stage and the piece keys to
 * decide whether the point shows and whether its picture is already white. GetPiece later writes
 * those same keys, which the next creation then reads.
 */
#include "game/bamboo_forest/MemoryPieceGet.h"

#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "game/system/GameStage.h"
#include "game/system/PanelAnim.h"
#include "game/workshop/WorkshopInteract.h"

namespace game {

void MemoryPieceGet::DescribeFields(eng::Fields<MemoryPieceGet>& f) {
    f.Field("piece", &MemoryPieceGet::piece);
    f.Field("memoryPanel", &MemoryPieceGet::memoryPanel);
    f.Field("pieceIndex", &MemoryPieceGet::pieceIndex);
    f.Field("piece2", &MemoryPieceGet::piece2);
    f.Field("piece3", &MemoryPieceGet::piece3);
    f.Field("duration", &MemoryPieceGet::duration);
    f.Op("GetPiece", &MemoryPieceGet::GetPiece);
}

void MemoryPieceGet::OnCreate() {
    if (eng::SceneObject* panel = memoryPanel.Get()) memoryPanelAnim.Set(panel->Get<PanelAnim>());

    // A missing stage key reads as 0, so what a fresh store shows depends on whether luBan has
    // that value.
    if (Prefs().GetInt(kGameStageKey, 0) != int(GameStage::luBan)) object().SetActive(false);

    // Runs whether or not the point was just hidden, so the panel shows every
    // piece found so far in full colour.
    auto markFound = [this](const eng::Ref<eng::Image>& picture) {
        if (WorkshopInteract* point = object().Get<WorkshopInteract>()) point->SetEnabled(false);
        if (eng::Image* img = picture.Get()) img->color = eng::Color{1, 1, 1, 1};
    };
    // Each point restores its own picture alone: one with pieceIndex 3 ignores a stored second
    // piece.
    if (Prefs().GetInt(kLuBanMemSecondPieceKey, 0) == 1 && pieceIndex == 2) markFound(piece2);
    if (Prefs().GetInt(kLuBanMemThirdPieceKey, 0) == 1 && pieceIndex == 3) markFound(piece3);
}

void MemoryPieceGet::GetPiece() {
    FadeToWhite(piece.Get());
    // Another index still gets its fade, but nothing is recorded for it.
    if (pieceIndex != 2 && pieceIndex != 3) return;
    Prefs().SetInt(pieceIndex == 2 ? kLuBanMemSecondPieceKey : kLuBanMemThirdPieceKey, 1);
    // Adds one per call, for example 1 to 2, whether or not the piece's key was set before, so the
    // caller must open each point once.
    Prefs().SetInt(kLuBanMemPiecesKey, Prefs().GetInt(kLuBanMemPiecesKey, 0) + 1);
}

void MemoryPieceGet::FadeToWhite(eng::Image* image) {
    RestartFade(*this, image, duration, fadeCoroutine);
}

}  // namespace game
