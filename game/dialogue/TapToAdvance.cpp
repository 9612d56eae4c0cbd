#include "game/dialogue/TapToAdvance.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/system/PanelAnim.h"

namespace game {

void TapToAdvance::DescribeFields(eng::Fields<TapToAdvance>& f) {
    f.Required("nextButton", &TapToAdvance::nextButton);
    f.Field("keys", &TapToAdvance::keys);
    f.Op("Advance", &TapToAdvance::AdvanceOp);
}

bool TapToAdvance::Sliding() const {
    for (PanelAnim* anim : object().GetAll<PanelAnim>())
        if (anim->isInAnimating || anim->isOutAnimating) return true;
    return false;
}

TypingLine* TapToAdvance::Typewriter() const {
    for (const auto& b : object().behaviours())
        if (auto* t = dynamic_cast<TypingLine*>(b.get())) return t;
    return nullptr;
}

TapToAdvance::Result TapToAdvance::Advance() {
    if (!object().activeInHierarchy() || Sliding()) return Result::nothing;
    if (TypingLine* line = Typewriter(); line && line->LineTyping()) {
        line->CompleteLine();
        return Result::completed;
    }
    eng::Button* next = nextButton.Get();
    // Hidden while answer buttons show; not interactable while the panel's own
    // rules say no. The click runs the button's scene bindings, as a tap would.
    if (!next || !next->object().activeInHierarchy() || !next->IsInteractable()) return Result::nothing;
    next->Click();
    return Result::pressed;
}

bool TapToAdvance::NextButtonOnTop() const {
    eng::Button* next = nextButton.Get();
    if (!next || !next->object().activeInHierarchy() || !next->object().rect) return false;
    auto* ui = world().Get<eng::UiSystem>();
    if (!ui) return true;  // a world without an interface layer has nothing drawn over the panel
    for (eng::SceneObject* hit = ui->HitTest(next->object().CanvasRect().Center()); hit; hit = hit->parent())
        if (hit == &next->object()) return true;
    return false;
}

void TapToAdvance::OnTick() {
    if (!keys) return;
    const eng::Input& in = Input();
    if (!in.GetKeyDown(eng::Key::Space) && !in.GetKeyDown(eng::Key::Return)) return;
    if (NextButtonOnTop()) Advance();
}

}  // namespace game
