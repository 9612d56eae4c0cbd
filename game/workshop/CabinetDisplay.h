// The display cabinet in the workshop: the fish lamp, the extra fish lamps, the
// Luban lock and the mugwort hammer, each shown from the start of every visit
// after it was made (read from the progress keys) and, during the visit in
// which it is made, from the first frame in which its craft's manager says so.
// Nothing is ever hidden again. Reads the three craft managers through their
// `instance` every frame, so all four live in the workshop scene together.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace game {

class CabinetDisplay : public eng::Behaviour {
  public:
    // --- Scene data: the pieces in the cabinet, hidden until shown ---
    eng::Ref<eng::SceneObject> fishLight;
    eng::Ref<eng::SceneObject> moreFishLight;
    eng::Ref<eng::SceneObject> luBan;
    eng::Ref<eng::SceneObject> aiCao;

    // --- Run-time state: the piece is shown ---
    bool fishLightGet = false;
    bool moreFishLightGet = false;
    bool luBanGet = false;
    bool aiCaoGet = false;

    // Fields: fishLight, moreFishLight, luBan, aiCao.
    static void DescribeFields(eng::Fields<CabinetDisplay>& f);

    // Reads the four keys and shows what was made before.
    void OnStart() override;
    // Shows a piece in the first frame its manager reports it made.
    void OnTick() override;
};

}  // namespace game
