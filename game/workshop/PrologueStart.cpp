#include "game/workshop/PrologueStart.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/system/AudioManager.h"
#include "game/workshop/Plots.h"

namespace game {

void PrologueStart::DescribeFields(eng::Fields<PrologueStart>& f) {
    f.PlaysEffect("flip");  // a plot node that changes the picture
    f.Field("typeSpeed", &PrologueStart::typeSpeed);
    f.Required("prologueText", &PrologueStart::prologueText);
    f.Required("nextPlot", &PrologueStart::nextPlot);
    f.Required("nextTip", &PrologueStart::nextTip);
    f.Required("prologuePanel", &PrologueStart::prologuePanel);
    f.Required("startCGImage", &PrologueStart::startCGImage);
    f.Required("plot1Image", &PrologueStart::plot1Image);
    f.Required("plot3Image", &PrologueStart::plot3Image);
    f.Required("plot4Image", &PrologueStart::plot4Image);
    f.Required("plot5Image", &PrologueStart::plot5Image);
    f.Required("plot7Image", &PrologueStart::plot7Image);
    f.Required("plot8Image", &PrologueStart::plot8Image);
    f.Required("plot9Image", &PrologueStart::plot9Image);
    f.Op("SkipContent", &PrologueStart::SkipContent);
    f.Op("OnNextPlotButtonClick", &PrologueStart::OnNextPlotButtonClick);
    f.Op("PanelFadeIn", &PrologueStart::PanelFadeInAt);
    f.Op("PanelFadeOut", &PrologueStart::PanelFadeOutAt);
}

void PrologueStart::OnCreate() {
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
    // Read per paragraph, so a choice made in the settings meanwhile applies from the next one.
    textSpeed_ = ReadTextSpeed(Prefs(), Log());
    currentCharIndex = 0;
    isSkipped = false;
    prologueText->SetText({});
    nextTip->SetActive(false);
    nextPlot->interactable = false;
}

void PrologueStart::ShowComplete() {
    nextTip->SetActive(true);
    nextPlot->interactable = true;
}

void PrologueStart::OnTick() {
    if (!prologuePanel->activeInHierarchy()) return;
    if (isSkipped || currentCharIndex >= plotLength()) {
        ShowComplete();
        return;
    }
    if (textSpeed_ == TextSpeed::instant) {
        // The whole paragraph in its first frame.
        currentCharIndex = plotLength();
        prologueText->SetText(curPlotText);
        ShowComplete();
        return;
    }
    // One unit at most per frame, and the interval starts again from zero,
    // so a slow frame never types two units at once.
    timer += Time().deltaTime();
    if (timer >= 1.0f / TypeRate(textSpeed_, typeSpeed)) {
        ++currentCharIndex;
        prologueText->SetText(eng::utf8::Utf16Prefix(curPlotUnits_, currentCharIndex));
        timer = 0;
    }
}

bool PrologueStart::LineTyping() const {
    return prologuePanel->activeInHierarchy() && !isSkipped && currentCharIndex < plotLength();
}

void PrologueStart::SkipContent() {
    isSkipped = true;
    prologueText->SetText(curPlotText);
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
    closing_ = StartRoutine(Fade(prologuePanel, true));
    startCGImage->SetActive(true);
    PrepareStartPicture(false);  // once it is put away, it is not kept ready
}

// The start picture shows at once after the last paragraph, so it is made
// ready while the prologue is read; once shown, and when the prologue goes, it
// is not kept ready.
void PrologueStart::OnEnable() {
    PrepareStartPicture(!closing_.Running());
}

void PrologueStart::OnDisable() {
    PrepareStartPicture(false);
}

void PrologueStart::PrepareStartPicture(bool ready) {
    if (eng::SceneObject* picture = startCGImage.Get())
        if (auto* image = picture->Get<eng::Image>()) image->prepareHidden = ready;
}

void PrologueStart::SetGroupAlpha(eng::SceneObject& panel, float alpha) {
    if (auto* group = panel.Get<eng::CanvasGroup>()) group->alpha = alpha;
}

void PrologueStart::PanelFadeOut(eng::SceneObject& panel) {
    StartRoutine(Fade(&panel, true));
}

void PrologueStart::PanelFadeIn(eng::SceneObject& panel) {
    panel.SetActive(true);
    StartRoutine(Fade(&panel, false));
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

// The prologue's fades count the frame the press came in as already gone by:
// their first step, taken at once, stands one frame into the fade, and a fade
// out hides its panel on the frame after the one that brings it to 0. The
// story pictures and the closing fade have always run to these frames, so the
// tween here runs for what is left of the second after that first frame.
eng::Routine PrologueStart::Fade(eng::Ref<eng::SceneObject> panel, bool out) {
    const float lead = Time().deltaTime();
    const float from = eng::Clamp01(lead / kFadeDuration);
    co_await eng::Tween{kFadeDuration - lead, eng::Curve::Linear(), [&](float t) {
                            const float shown = eng::Lerp(from, 1.0f, t);
                            if (auto* p = panel.Get()) SetGroupAlpha(*p, out ? 1 - shown : shown);
                        }};
    if (!out) co_return;
    co_await eng::NextFrame{};
    if (auto* p = panel.Get()) p->SetActive(false);
}

}  // namespace game
