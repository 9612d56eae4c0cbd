#include "game/workshop/PrologueStart.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "game/system/AudioManager.h"
#include "game/workshop/Plots.h"

namespace game {

// --- Text in 16-bit units ---

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes the code point at `i` and moves past it; a malformed sequence gives
// U+FFFD and moves past its first byte only, so the next character survives.
char32_t DecodeOne(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0, min = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + size_t(extra) >= s.size()) {  // cut off by the end of the text
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
        if (!IsContinuation(b)) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogate halves and values past U+10FFFF are not text.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return kReplacement;
    }
    i += size_t(extra) + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = DecodeOne(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

int Utf16Length(std::string_view utf8) {
    return int(ToUtf16(utf8).size());
}

std::string Utf16Prefix(std::u16string_view text, int units) {
    size_t n = units <= 0 ? 0 : std::min(size_t(units), text.size());
    if (n > 0 && n < text.size() && IsHighSurrogate(text[n - 1]) && IsLowSurrogate(text[n])) --n;
    return ToUtf8(text.substr(0, n));
}

// --- PrologueStart ---

void PrologueStart::DescribeFields(eng::Fields<PrologueStart>& f) {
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
    curPlotUnits_ = ToUtf16(curPlotText);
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
    // One unit at most per frame, and the interval starts again from zero,
    // so a slow frame never types two units at once.
    timer += Time().deltaTime();
    if (timer >= 1.0f / typeSpeed) {
        ++currentCharIndex;
        prologueText->SetText(Utf16Prefix(curPlotUnits_, currentCharIndex));
        timer = 0;
    }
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
