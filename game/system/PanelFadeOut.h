// Fades panels in and out through their group alpha instead of sliding them.
// A panel carrying it with `autoFadeOut` fades itself out once, a little over
// a second after it is first active (gone at 1.0 s of the fade, hidden at
// 1.5 s); and code or scene bindings can fade any panel in (over 1 s) or out
// through it. The fades run on this behaviour, so its object must be active
// when one starts. Used by the ending (EndManager) for its closing panel.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

class PanelFadeOut : public eng::Behaviour {
  public:
    bool autoFadeOut = true;

    static void DescribeFields(eng::Fields<PanelFadeOut>& f);

    void OnTick() override;

    // Alpha 0, shown, then up to 1 over one second.
    void PanelFadeIn(eng::SceneObject* panel);
    // Down to 0 over one second, hidden half a second later.
    void PanelFadeOutF(eng::SceneObject* panel);

    float timer() const { return timer_; }
    bool faded() const { return faded_; }

  private:
    // For scene bindings, which name the panel by its path.
    void PanelFadeInAt(const std::string& path);
    void PanelFadeOutFAt(const std::string& path);
    eng::Routine FadeIn(eng::Ref<eng::SceneObject> panel);
    eng::Routine FadeOut(eng::Ref<eng::SceneObject> panel);

    float timer_ = 0;
    bool faded_ = false;
};

}  // namespace game
