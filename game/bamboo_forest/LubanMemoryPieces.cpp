/*
 * Fades a picture from black to white in a routine, with the owner's handle deciding which fade is
 * current. Both the panel and the piece points go through RestartFade, so each owner keeps one
 * fade at a time.
 */
#include "game/bamboo_forest/LubanMemoryPieces.h"

#include "engine/ui/Image.h"
#include "game/system/PanelAnim.h"

namespace game {

eng::Routine FadeFromBlack(eng::Ref<eng::Image> image, float duration, eng::RoutineHandle& running) {
    // The curve is linear: halfway through a 1.5 second fade, at 0.75 s, the colour is (0.5, 0.5,
    // 0.5, 1).
    co_await eng::Tween{duration, eng::Curve::Linear(), [&](float t) {
                            if (eng::Image* img = image.Get()) img->color = eng::Color{t, t, t, 1};
                        }};
    // `running` is a reference, so the handle must outlive the routine.
    running.Reset();
}

void RestartFade(eng::Behaviour& owner, eng::Image* image, float duration, eng::RoutineHandle& running) {
    // Without this stop, the older fade would go on and clear the handle that by then tracks the
    // newer one.
    if (running.Running()) owner.StopRoutine(running);
    running = owner.StartRoutine(FadeFromBlack(eng::Ref<eng::Image>(image), duration, running));
}

void LubanMemoryPieces::DescribeFields(eng::Fields<LubanMemoryPieces>& f) {
    f.Field("piece1", &LubanMemoryPieces::piece1);
    f.Field("piece2", &LubanMemoryPieces::piece2);
    f.Field("piece3", &LubanMemoryPieces::piece3);
    f.Field("duration", &LubanMemoryPieces::duration);
    f.Op("FadeToWhite", &LubanMemoryPieces::FadeToWhitePiece);
}

void LubanMemoryPieces::OnCreate() {
    memoryPanelAnim.Set(object().Get<PanelAnim>());
}

void LubanMemoryPieces::FadeToWhite(eng::Image* image) {
    RestartFade(*this, image, duration, fadeCoroutine);
}

void LubanMemoryPieces::FadeToWhitePiece(int pieceNumber) {
    eng::Ref<eng::Image>* pieces[] = {&piece1, &piece2, &piece3};
    if (pieceNumber < 1 || pieceNumber > 3) return;
    FadeToWhite(pieces[pieceNumber - 1]->Get());
}

}  // namespace game
