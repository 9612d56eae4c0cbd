// Puts the fair's stall in place when the scene opens: the counter picture,
// loaded from the resource "柜台", and a light grey tint on the background.
// It only logs what it did or could not do; play goes on either way.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace eng {
class Image;
}

namespace game {

class SceneBackground : public eng::Behaviour {
  public:
    eng::Ref<eng::Image> backgroundImage;  // optional
    eng::Ref<eng::Image> counterImage;     // expected; an unset one is logged as an error

    static constexpr const char* kCounterResource = "柜台";

    static void DescribeFields(eng::Fields<SceneBackground>& f);

    void OnStart() override;
};

}  // namespace game
