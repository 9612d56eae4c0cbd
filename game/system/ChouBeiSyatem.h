// The preparation meter: a persisted score ("ChouBeiValue", 50 at first) of
// how well the player prepares. Failures lower it a few points, the fish lamp
// and the Luban lock raise it by 10. The meter shows it on a bar (value ÷ 100)
// with its number, slides in a rise or drop tip at each change, turns the fill
// red once the value is 30 or below (for the rest of the scene), and at 10 or
// below slides in the failure panel once, after which the bar and the number
// stay as they are in this scene. The thresholds are read by the frame tick,
// so a change acts one frame later; a value already at 10 or below shows the
// failure panel on the first frame of every scene with a meter.
//
// One per scene whose events change the value; callers (the material shop,
// the wetland's hazards, the crafts) go through `instance`. The value has no
// bounds: it may pass 100 (the bar stays full) or go below 0.
#pragma once

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class Image;
class Slider;
class Text;
}  // namespace eng

namespace game {

inline constexpr const char* kChouBeiValueKey = "ChouBeiValue";

// The shortest decimal text that reads back as the same float, never in
// exponent form: 50 → "50", 45.5 → "45.5", 0.1 → "0.1", 110 → "110".
std::string ShortestDecimal(float value);

class ChouBeiSyatem : public eng::Behaviour {
  public:
    static constexpr float kDefaultValue = 50.0f;
    static constexpr float kRedAt = 30.0f;     // at or below: the fill turns red
    static constexpr float kFailedAt = 10.0f;  // at or below: the failure panel

    // The meter of the current scene; empty once its scene is gone.
    static eng::Slot<ChouBeiSyatem> instance;

    // --- Scene data ---
    eng::Ref<eng::Slider> chouBeiValueSlider;
    eng::Ref<eng::Image> sliderFill;
    float ChouBeiValue = kDefaultValue;  // NOLINT(readability-identifier-naming): the stored key's name
    eng::Ref<eng::Text> chouBeiValueText;
    eng::Ref<eng::SceneObject> chouBeiAddTip;     // carries a PanelAnim
    eng::Ref<eng::SceneObject> chouBeiReduceTip;  // carries a PanelAnim
    eng::Ref<eng::SceneObject> failedPanel;       // carries a PanelAnim

    // Fields: chouBeiValueSlider, sliderFill, chouBeiValueText, chouBeiAddTip,
    // chouBeiReduceTip, failedPanel. Ops: AddChouBei(float), ReduceChouBei(float).
    static void DescribeFields(eng::Fields<ChouBeiSyatem>& f);

    // Registers in `instance` unless a live meter already has; reads the stored value.
    void OnCreate() override;
    // While the display is live: number, bar, red fill, failure panel.
    void OnTick() override;
    // Stores the value once more and flushes the store.
    void OnAppQuit() override;

    // value += amount, stored, the rise tip slides in. The display follows next frame.
    void AddChouBei(float amount);
    // value −= amount, stored, the drop tip slides in.
    void ReduceChouBei(float amount);

    bool needCheck() const { return needCheck_; }

  private:
    void ShowTip(const eng::Ref<eng::SceneObject>& tip);

    bool needCheck_ = true;  // the display is live; cleared once the failure panel showed
};

}  // namespace game
