#include "game/market/CoroutineRunner.h"

#include "engine/scene/World.h"

namespace game {

eng::Slot<CoroutineRunner> CoroutineRunner::Instance;

void CoroutineRunner::OnCreate() {
    if (Instance.Get() && Instance.Get() != this) {
        world().Destroy(&object());
        return;
    }
    Instance.Set(this);
    // Only a root object can be kept through a scene switch.
    if (object().parent()) world().SetParent(&object(), nullptr);
    world().DontDestroyOnLoad(&object());
}

}  // namespace game
