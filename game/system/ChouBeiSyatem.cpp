/*
 * Keeps the preparation value in memory and in the preference store, and mirrors it on screen.
 * AddChouBei and ReduceChouBei change and store the value and show a tip, but leave the bar and
 * number to OnTick, which redraws them while needCheck_ holds. Reaching the failure threshold
 * clears that flag, so later changes are still stored but no longer displayed.
 */
#include "game/system/ChouBeiSyatem.h"

#include <charconv>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/system/PanelAnim.h"

namespace game {

std::string ShortestDecimal(float value) {
    // Fixed notation with no precision asked for is the shortest that round-trips.
    char buf[64];
    // Fixed notation of a float takes at most 39 digits before the point, so the buffer is ample.
    // to_chars writes no terminator, hence the string is built from the range.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "?";
    return std::string(buf, end);
}

eng::Slot<ChouBeiSyatem> ChouBeiSyatem::instance;

void ChouBeiSyatem::DescribeFields(eng::Fields<ChouBeiSyatem>& f) {
    f.Required("chouBeiValueSlider", &ChouBeiSyatem::chouBeiValueSlider);
    f.Required("sliderFill", &ChouBeiSyatem::sliderFill);
    f.Required("chouBeiValueText", &ChouBeiSyatem::chouBeiValueText);
    f.Required("chouBeiAddTip", &ChouBeiSyatem::chouBeiAddTip);
    f.Required("chouBeiReduceTip", &ChouBeiSyatem::chouBeiReduceTip);
    f.Required("failedPanel", &ChouBeiSyatem::failedPanel);
    f.Op("AddChouBei", &ChouBeiSyatem::AddChouBei);
    f.Op("ReduceChouBei", &ChouBeiSyatem::ReduceChouBei);
}

void ChouBeiSyatem::OnCreate() {
    // A second meter leaves the slot alone but still loads and displays the stored value.
    if (!instance.Get()) instance.Set(this);
    ChouBeiValue = Prefs().GetFloat(kChouBeiValueKey, kDefaultValue);
    needCheck_ = true;
}

void ChouBeiSyatem::OnTick() {
    if (!needCheck_) return;
    if (eng::Text* label = chouBeiValueText.Get()) {
        std::string shown = ShortestDecimal(ChouBeiValue);
        // The label is set only when its text differs, as this runs each frame.
        if (label->text() != shown) label->SetText(std::move(shown));
    }
    if (eng::Slider* bar = chouBeiValueSlider.Get()) bar->SetValue(ChouBeiValue / 100.0f);
    // Nothing here sets the colour back, so a value that falls to 30 and climbs to 40 still has a
    // red fill.
    if (ChouBeiValue <= kRedAt)
        if (eng::Image* fill = sliderFill.Get()) fill->color = eng::Color{1, 0, 0, 1};
    if (ChouBeiValue <= kFailedAt) {
        if (eng::SceneObject* panel = failedPanel.Get()) {
            panel->SetActive(true);
            if (PanelAnim* slide = panel->Get<PanelAnim>()) slide->PlayInAnim();
        }
        // Cleared last, so the bar and number have already taken the failing value, and the panel
        // is not slid in again on the next frame.
        needCheck_ = false;
    }
}

void ChouBeiSyatem::OnAppQuit() {
    Prefs().SetFloat(kChouBeiValueKey, ChouBeiValue);
    Prefs().Save();
}

void ChouBeiSyatem::ShowTip(const eng::Ref<eng::SceneObject>& tip) {
    eng::SceneObject* panel = tip.Get();
    if (!panel) return;
    panel->SetActive(true);
    if (PanelAnim* slide = panel->Get<PanelAnim>()) slide->PlayInAnim();
}

void ChouBeiSyatem::AddChouBei(float amount) {
    ChouBeiValue += amount;
    // Stored at each change; the explicit flush waits for OnAppQuit.
    Prefs().SetFloat(kChouBeiValueKey, ChouBeiValue);
    ShowTip(chouBeiAddTip);
}

void ChouBeiSyatem::ReduceChouBei(float amount) {
    ChouBeiValue -= amount;
    Prefs().SetFloat(kChouBeiValueKey, ChouBeiValue);
    ShowTip(chouBeiReduceTip);
}

}  // namespace game
