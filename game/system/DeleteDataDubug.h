// The debug reset button: deletes every key of the preference store (progress,
// volumes, preparation value) and empties the bag's save file through the live
// inventory. The slots already on screen stay; the bag shows empty from the
// next scene. A debug scene binds a button to DeleteData.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class DeleteDataDubug : public eng::Behaviour {
  public:
    // Op: DeleteData.
    static void DescribeFields(eng::Fields<DeleteDataDubug>& f);

    void DeleteData();
};

}  // namespace game
