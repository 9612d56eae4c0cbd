// Button handlers that eat the apple, the egg and the orange: each logs what it
// uses and takes one from the bag. Placed on any object of a scene that holds an
// inventory; the scene binds its buttons to UseApple, UseEgg and UseOrange.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class ItemUse : public eng::Behaviour {
  public:
    // Ops: UseApple, UseEgg, UseOrange.
    static void DescribeFields(eng::Fields<ItemUse>& f);

    void UseApple();   // "Use apple", id 0
    void UseOrange();  // "Use orange", id 2
    void UseEgg();     // "Use egg", id 1

  private:
    void Use(const char* text, int id);
};

}  // namespace game
