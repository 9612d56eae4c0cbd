/*
 * Shows a purchase outcome as coloured text with a background, then clears both after a delay.
 * Both public calls go through ShowResult, which starts a HideAfter routine ending in HideResult;
 * OnStart uses the same HideResult to begin with nothing shown.
 */
#include "game/market/PurchaseResultUI.h"

#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void PurchaseResultUI::DescribeFields(eng::Fields<PurchaseResultUI>& f) {
    f.Field("resultText", &PurchaseResultUI::resultText);
    f.Field("resultBackground", &PurchaseResultUI::resultBackground);
    f.Field("displayTime", &PurchaseResultUI::displayTime);
    f.Field("successColor", &PurchaseResultUI::successColor);
    f.Field("failureColor", &PurchaseResultUI::failureColor);
}

void PurchaseResultUI::OnStart() {
    HideResult();
}

void PurchaseResultUI::HideResult() {
    // The text is emptied while its object stays active; only the background's object is switched
    // off.
    if (eng::Text* t = resultText.Get()) t->SetText("");
    if (eng::Image* bg = resultBackground.Get()) bg->object().SetActive(false);
}

void PurchaseResultUI::ShowResult(const std::string& message, eng::Color color) {
    if (eng::Text* t = resultText.Get()) {
        t->SetText(message);
        t->SetColor(color);
    }
    if (eng::Image* bg = resultBackground.Get()) bg->object().SetActive(true);
    StartRoutine(HideAfter(displayTime));
}

eng::Routine PurchaseResultUI::HideAfter(float seconds) {
    co_await eng::Seconds{seconds};
    HideResult();
}

void PurchaseResultUI::ShowPurchaseSuccess() {
    ShowResult(kSuccessText, successColor);
}

void PurchaseResultUI::ShowPurchaseFailure() {
    ShowResult(kFailureText, failureColor);
}

}  // namespace game
