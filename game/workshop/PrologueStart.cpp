#include "game/workshop/PrologueStart.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "game/system/AudioManager.h"
#include "game/workshop/Plots.h"

namespace game {

void PrologueStart::DescribeFields(eng::Fields<PrologueStart>& f) {
    f.Field("typeSpeed", &PrologueStart::typeSpeed, kDefaultTypeSpeed);
    f.Field("prologueText", &PrologueStart::prologueText);
    f.Field("nextPlot", &PrologueStart::nextPlot);
    f.Field("nextTip", &PrologueStart::nextTip);
    f.Field("prologuePanel", &PrologueStart::prologuePanel);
    f.Field("startCGImage", &PrologueStart::startCGImage);
    f.Field("plot1Image", &PrologueStart::plot1Image);
    f.Field("plot3Image", &PrologueStart::plot3Image);
    f.Field("plot4Image", &PrologueStart::plot4Image);
    f.Field("plot5Image", &PrologueStart::plot5Image);
    f.Field("plot7Image", &PrologueStart::plot7Image);
    f.Field("plot8Image", &PrologueStart::plot8Image);
    f.Field("plot9Image", &PrologueStart::plot9Image);
    f.Op("SkipContent", &PrologueStart::SkipContent);
    f.Op("OnNextPlotButtonClick", &PrologueStart::OnNextPlotButtonClick);
    f.Op("PanelFadeIn", &PrologueStart::PanelFadeInAt);
    f.Op("PanelFadeOut", &PrologueStart::PanelFadeOutAt);
}

void PrologueStart::OnCreate() {
    struct Named {
        const char* name;
        bool set;
    } refs[] = {
        {"prologueText", prologueText.Get() != nullptr}, {"nextPlot", nextPlot.Get() != nullptr},
        {"nextTip", nextTip.Get() != nullptr},           {"prologuePanel", prologuePanel.Get() != nullptr},
        {"startCGImage", startCGImage.Get() != nullptr}, {"plot1Image", plot1Image.Get() != nullptr},
        {"plot3Image", plot3Image.Get() != nullptr},     {"plot4Image", plot4Image.Get() != nullptr},
        {"plot5Image", plot5Image.Get() != nullptr},     {"plot7Image", plot7Image.Get() != nullptr},
        {"plot8Image", plot8Image.Get() != nullptr},     {"plot9Image", plot9Image.Get() != nullptr}};
    for (const Named& r : refs)
        if (!r.set)
            Log().Warning(std::string("PrologueStart on ") + object().Path() + ": " + r.name + " is not set");
    // A speed of zero or less would never type a unit; the prologue must still be readable.
    if (!(typeSpeed > 0)) {
        Log().Warning("PrologueStart: typeSpeed " + std::to_string(typeSpeed) + " is not positive; using 10");
        typeSpeed = kDefaultTypeSpeed;
    }

    timer = 0;
    SetPlot(&Plots::Get().plot1);
}

// A new paragraph starts from nothing; `timer` goes on from where it was.
void PrologueStart::SetPlot(const PlotMsg* plot) {
    curPlot = plot;
    curPlotText = plot->content;
    curPlotUnits_ = eng::utf8::ToUtf16(curPlotText);
    currentCharIndex = 0;
    isSkipped = false;
    if (auto* label = prologueText.Get()) label->SetText({});
    if (auto* tip = nextTip.Get()) tip->SetActive(false);
    if (auto* next = nextPlot.Get()) next->interactable = false;
}

void PrologueStart::ShowComplete() {
    if (auto* tip = nextTip.Get()) tip->SetActive(true);
    if (auto* next = nextPlot.Get()) next->interactable = true;
}

void PrologueStart::OnTick() {
    const eng::SceneObject* panel = prologuePanel.Get();
    if (!panel || !panel->activeInHierarchy()) return;
    if (isSkipped || currentCharIndex >= plotLength()) {
        ShowComplete();
        return;
    }
    // One unit at most per frame, and the interval starts again from zero,
    // so a slow frame never types two units at once.
    timer += Time().deltaTime();
    if (timer >= 1.0f / typeSpeed) {
        ++currentCharIndex;
        if (auto* label = prologueText.Get())
            label->SetText(eng::utf8::Utf16Prefix(curPlotUnits_, currentCharIndex));
        timer = 0;
    }
}

void PrologueStart::SkipContent() {
    isSkipped = true;
    if (auto* label = prologueText.Get()) label->SetText(curPlotText);
    currentCharIndex = plotLength();
    ShowComplete();
}

eng::SceneObject* PrologueStart::PictureLeavingFor(const PlotMsg* plot) const {
    const Plots& p = Plots::Get();
    if (plot == &p.plot3) return plot1Image.Get();
    if (plot == &p.plot4) return plot3Image.Get();
    if (plot == &p.plot5) return plot4Image.Get();
    if (plot == &p.plot7) return plot5Image.Get();
    if (plot == &p.plot8) return plot7Image.Get();
    if (plot == &p.plot9) return plot8Image.Get();
    return nullptr;
}

void PrologueStart::OnNextPlotButtonClick() {
    // The closing fade has begun: the prologue is over, a late press does nothing.
    if (closing_.Running()) return;
    if (!curPlot) return;
    if (curPlot->nextMsg) {
        SetPlot(curPlot->nextMsg);
        if (eng::SceneObject* leaving = PictureLeavingFor(curPlot)) {
            PanelFadeOut(*leaving);
            AudioManager::PlaySFXOn(world(), "flip");
        }
        return;
    }
    if (auto* panel = prologuePanel.Get()) closing_ = StartRoutine(FadeOut(panel));
    if (auto* start = startCGImage.Get()) start->SetActive(true);
}

void PrologueStart::SetGroupAlpha(eng::SceneObject& panel, float alpha) {
    if (auto* group = panel.Get<eng::CanvasGroup>()) group->alpha = alpha;
}

void PrologueStart::PanelFadeOut(eng::SceneObject& panel) {
    StartRoutine(FadeOut(&panel));
}

void PrologueStart::PanelFadeIn(eng::SceneObject& panel) {
    panel.SetActive(true);
    StartRoutine(FadeIn(&panel));
}

void PrologueStart::PanelFadeOutAt(const std::string& path) {
    if (eng::SceneObject* panel = world().Find(path))
        PanelFadeOut(*panel);
    else
        Log().Warning("PrologueStart.PanelFadeOut: no object at " + path);
}

void PrologueStart::PanelFadeInAt(const std::string& path) {
    if (eng::SceneObject* panel = world().Find(path))
        PanelFadeIn(*panel);
    else
        Log().Warning("PrologueStart.PanelFadeIn: no object at " + path);
}

eng::Routine PrologueStart::FadeOut(eng::Ref<eng::SceneObject> panel) {
    float elapsed = 0;
    do {
        elapsed += Time().deltaTime();
        if (auto* p = panel.Get()) SetGroupAlpha(*p, 1 - eng::Clamp01(elapsed / kFadeDuration));
        co_await eng::NextFrame{};
    } while (elapsed < kFadeDuration);
    if (auto* p = panel.Get()) p->SetActive(false);
}

eng::Routine PrologueStart::FadeIn(eng::Ref<eng::SceneObject> panel) {
    if (auto* p = panel.Get()) SetGroupAlpha(*p, 0);
    float elapsed = 0;
    while (elapsed < kFadeDuration) {
        elapsed += Time().deltaTime();
        if (auto* p = panel.Get()) SetGroupAlpha(*p, eng::Clamp01(elapsed / kFadeDuration));
        co_await eng::NextFrame{};
    }
}

}  // namespace game
