#include "game/workshop/ZhangBoDialogue.h"

namespace game {

const ZhangBoDialogue& ZhangBoDialogue::Get() {
    // Built on the first call, on the main thread, and never changed.
    static const ZhangBoDialogue chains;
    return chains;
}

}  // namespace game
