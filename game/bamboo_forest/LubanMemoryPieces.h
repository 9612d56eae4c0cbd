// The Luban memory panel of the bamboo forest, and the fade its pictures use.
// The panel holds the three pictures of the memory pieces; a found piece's
// picture fades from black to full colour over `duration` seconds. The piece
// points (MemoryPieceGet) run the same fade on the picture they give; the panel
// itself offers FadeToWhite for scene bindings and otherwise does nothing.
// The panel is opened and closed by the scene's menu (or a piece point) through
// its PanelAnim.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace eng {
class Image;
}

namespace game {

class PanelAnim;

inline constexpr float kMemoryFadeSeconds = 1.5f;

// Fades `image` from black (0, 0, 0, 1) to white (1, 1, 1, 1) over `duration`
// seconds of game time, a step per frame, then clears `running`. Runs as a
// routine of the behaviour that owns `running`; a picture that goes away
// mid-fade is simply no longer painted.
eng::Routine FadeFromBlack(eng::Ref<eng::Image> image, float duration, eng::RoutineHandle& running);

// Stops the fade `running` if it still runs and starts a new one on `image`.
void RestartFade(eng::Behaviour& owner, eng::Image* image, float duration, eng::RoutineHandle& running);

class LubanMemoryPieces : public eng::Behaviour {
  public:
    eng::Ref<eng::Image> piece1, piece2, piece3;  // the panel's pictures
    float duration = kMemoryFadeSeconds;
    eng::Ref<PanelAnim> memoryPanelAnim;  // this panel's own, taken on creation
    eng::RoutineHandle fadeCoroutine;     // the fade running, if any

    // Fields: piece1, piece2, piece3, duration (1.5). Op: FadeToWhite(int piece
    // number 1 to 3, for bindings).
    static void DescribeFields(eng::Fields<LubanMemoryPieces>& f);

    void OnCreate() override;

    // Fades one picture from black to full colour; a fade still running stops.
    void FadeToWhite(eng::Image* image);
    // The same for piece 1, 2 or 3 of this panel; other numbers do nothing.
    void FadeToWhitePiece(int pieceNumber);
};

}  // namespace game
