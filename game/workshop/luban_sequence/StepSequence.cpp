/*
 * Turns presses on cards into a two-press swap. The selection lives in the manager's
 * sequenceToSwep, which the cards share, so a press on one card completes what a press on another
 * began.
 */
#include "game/workshop/luban_sequence/StepSequence.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/workshop/luban_sequence/LuBanSequenceManager.h"

namespace game {

void StepSequence::DescribeFields(eng::Fields<StepSequence>& f) {
    f.Required("stepIndex", &StepSequence::stepIndex);
    f.Required("description", &StepSequence::description);
}

void StepSequence::OnCreate() {
    image.Set(object().Get<eng::Image>());
    if (!image.Get()) Log().Warning("StepSequence: " + object().Path() + " has no Image to show selection");
    // The label is fetched once, here: with no manager registered yet, selecting this card later
    // shows no text.
    if (LuBanSequenceManager* manager = LuBanSequenceManager::instance.Get())
        stepDescription = manager->stepDescriptionText;
}

float StepSequence::alpha() const {
    const eng::Image* img = image.Get();
    return img ? img->color.a : 1.0f;
}

void StepSequence::SetAlpha(float a) {
    if (eng::Image* img = image.Get()) img->color.a = a;
}

void StepSequence::HandlePointerDown(const eng::PointerEvent& /*e*/) {
    LuBanSequenceManager* manager = LuBanSequenceManager::instance.Get();
    if (!manager || !manager->isSequencing) return;
    StepSequence* selected = manager->sequenceToSwep.Get();
    // Counting such a card as no selection makes this press select afresh instead of swapping with
    // a card being removed.
    if (selected && selected->object().destroyPending()) selected = nullptr;  // its cards were cleared
    if (!selected) {
        SetAlpha(kSelectedAlpha);
        manager->sequenceToSwep.Set(this);
        if (eng::Text* label = stepDescription.Get()) label->SetText(description);
        return;
    }
    // Pressing the selected card again ends here: its alpha returns to 1 and nothing is swapped.
    SetAlpha(1);
    if (selected != this) {
        selected->SetAlpha(1);
        manager->SwapSteps(selected, this);
    }
    manager->sequenceToSwep.Reset();
}

}  // namespace game
