// A Luban memory piece point of the bamboo forest, beside that point's
// WorkshopInteract. It exists for the player only at stage `luBan`; opening the
// point (WorkshopInteract calls GetPiece) fades the piece's picture in the
// memory panel from black and records the find: "luBanMemSecondPiece" or
// "luBanMemThirdPiece" becomes 1 and "luBanMemPieces" goes up by one. A point
// whose piece was found in an earlier visit is inert from creation and its
// picture shows white at once. The point must be one of the one-shot points
// ("oldTree_0", "WoodChips") so that one visit counts one piece.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "game/bamboo_forest/LubanMemoryPieces.h"

namespace eng {
class Image;
}

namespace game {

class PanelAnim;

inline constexpr const char* kLuBanMemSecondPieceKey = "luBanMemSecondPiece";
inline constexpr const char* kLuBanMemThirdPieceKey = "luBanMemThirdPiece";
inline constexpr const char* kLuBanMemPiecesKey = "luBanMemPieces";

class MemoryPieceGet : public eng::Behaviour {
  public:
    // --- Scene data ---
    eng::Ref<eng::Image> piece;              // this point's picture in the memory panel
    eng::Ref<eng::SceneObject> memoryPanel;  // held for the scene
    int pieceIndex = 2;                      // 2 or 3
    eng::Ref<eng::Image> piece2, piece3;     // the panel's pictures of pieces 2 and 3
    float duration = kMemoryFadeSeconds;

    // --- Run-time state ---
    eng::Ref<PanelAnim> memoryPanelAnim;  // the memory panel's, taken on creation
    eng::RoutineHandle fadeCoroutine;     // the fade running, if any

    // Fields: piece, memoryPanel, pieceIndex (2), piece2, piece3, duration (1.5).
    // Op: GetPiece.
    static void DescribeFields(eng::Fields<MemoryPieceGet>& f);

    // On creation: hides the point outside stage `luBan`; a piece found before
    // switches the point's WorkshopInteract off and shows its picture white.
    void OnCreate() override;

    // The player opened this point: fade the picture in and record the piece.
    void GetPiece();
    void FadeToWhite(eng::Image* image);
};

}  // namespace game
