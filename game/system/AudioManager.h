// The scene's music and effects (being written).
#pragma once

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

class AudioManager : public eng::Behaviour {
public:
    static void PlaySFXOn(eng::World&, const std::string&) {}
};

}  // namespace game
