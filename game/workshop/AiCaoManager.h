// The mugwort hammer at the workbench, the craft without a mini-game: with 10
// mugwort, 5 redwood, 1 cotton and 1 woven cloth in the bag, the hammer button
// makes it at once ("aiCaoGet"), fades in the picture of the work over one
// second and uses the mugwort and the redwood (the cotton and the cloth are
// only required). Without them it shows the requirement tip. One per workshop
// scene; the cabinet reads `aiCaoFinish` through `instance`.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class CanvasGroup;
class Text;
}  // namespace eng

namespace game {

class AiCaoManager : public eng::Behaviour {
  public:
    static constexpr int kMugwortNeeded = 10, kRedwoodNeeded = 5, kCottonNeeded = 1, kClothNeeded = 1;
    static constexpr float kFadeSeconds = 1.0f;

    // The manager of the workshop scene; empty once its scene is gone.
    static eng::Slot<AiCaoManager> instance;

    bool aiCaoFinish = false;  // the hammer is made ("aiCaoGet" == 1)
    // --- Scene data ---
    eng::Ref<eng::SceneObject> aiCaoWorkCGPanel;  // the picture of the work, with a CanvasGroup
    eng::Ref<eng::SceneObject> workTipPanel;      // the requirement tip (sliding)
    eng::Ref<eng::Text> workTipTextUI;
    std::string workTipText = "制作艾草锤需要：\n艾草 x10\n红木 x5\n棉花 x1\n纺布 x1";

    // Fields: aiCaoWorkCGPanel, workTipPanel, workTipTextUI, workTipText. Op: AiCaoMake.
    static void DescribeFields(eng::Fields<AiCaoManager>& f);

    // Registers in `instance` (a second manager destroys its own object).
    void OnCreate() override;
    // Reads "aiCaoGet".
    void OnStart() override;

    // The workbench's mugwort-hammer button.
    void AiCaoMake();
    // Shows `panel` and fades its group alpha from 0 to 1 over one second.
    void PanelFadeIn(eng::SceneObject* panel);

  private:
    bool CheckMaterial() const;
    eng::Routine FadeIn(eng::Ref<eng::CanvasGroup> group);
    bool registered_ = false;
};

}  // namespace game
