// A scene-independent object that the fair's panel animations run on
// (PanelAnim1), so that they keep going whatever happens to the behaviour that
// asked for them. The first runner takes the static slot and survives scene
// loads; a later one destroys itself. The animations it runs must hold what
// they move by weak handles: the runner outlives any panel.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

class CoroutineRunner : public eng::Behaviour {
  public:
    static eng::Slot<CoroutineRunner> Instance;

    void OnCreate() override;
};

}  // namespace game
