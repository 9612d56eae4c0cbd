/*
 * Builds the shared dialogue chains on the first Get() call.
 */
#include "game/material_shop/Dialogue.h"

namespace game {

const Dialogue& Dialogue::Get() {
    static const Dialogue chains;
    return chains;
}

}  // namespace game
