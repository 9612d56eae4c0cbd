// One step card of the Luban-lock ordering: a copy of one of the manager's
// eight card templates, laid out in the sequence container. `stepIndex` (set
// in the template) is its right place, `curIndex` its present place, both
// counted from 1. A press while the sequence is open selects the card (its
// image's alpha 0.8, its description shown) or, with a card selected, swaps
// the two and clears the selection; LuBanSequenceManager owns the rest.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/PointerHandler.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace game {

class StepSequence : public eng::Behaviour, public eng::PointerHandler {
  public:
    static constexpr float kSelectedAlpha = 0.8f;

    int stepIndex = 0;                    // the right place, from 1 (scene data)
    int curIndex = 0;                     // the present place, from 1
    eng::Ref<eng::Text> stepDescription;  // the manager's description label
    std::string description;              // the step's text (scene data)
    eng::Ref<eng::Image> image;           // its colour's alpha marks the selection

    // Fields: stepIndex, description.
    static void DescribeFields(eng::Fields<StepSequence>& f);

    // Finds the card's image and the manager's description label.
    void OnCreate() override;

    // The alpha of the image's colour (1 without an image).
    float alpha() const;
    void SetAlpha(float a);

    bool PointerInteractable() const override { return true; }
    void HandlePointerDown(const eng::PointerEvent& e) override;
};

}  // namespace game
