/*
 * Holds the one dialogue instance, so node addresses stay comparable between callers.
 */
#include "game/bamboo_forest/GirlDialogue.h"

namespace game {

const GirlDialogue& GirlDialogue::Get() {
    static const GirlDialogue dialogue;
    return dialogue;
}

}  // namespace game
