// Demo: counts key presses of Space and taps of its button, stores the count
// as the preference "demoCount" and, after `revealDelay` seconds of game time,
// shows the object named by `reveal`; an optional label shows the count and a
// second one a slider's value. It exists to show the platform's whole path
// (scene data, input, routines, preferences, interface, the script runner) working.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"

namespace game {

class DemoCounter : public eng::Behaviour {
  public:
    int count = 0;
    float revealDelay = 1.0f;
    eng::Ref<eng::SceneObject> reveal;
    eng::Ref<eng::Text> countLabel;   // optional: "点击 N 次"
    eng::Ref<eng::Text> sliderLabel;  // optional: the slider's value in percent

    static void DescribeFields(eng::Fields<DemoCounter>& f) {
        f.Field("revealDelay", &DemoCounter::revealDelay);
        f.Field("reveal", &DemoCounter::reveal);
        f.Field("countLabel", &DemoCounter::countLabel);
        f.Field("sliderLabel", &DemoCounter::sliderLabel);
        f.Op("ShowSlider", &DemoCounter::ShowSlider);
        f.Op("AddOne", &DemoCounter::AddOne);
        f.Op("AddMany", &DemoCounter::AddMany);
    }

    void OnCreate() override;
    void OnStart() override;
    void OnTick() override;
    void AddOne() { AddMany(1); }
    void AddMany(int n);
    void ShowSlider(float value);

  private:
    eng::Routine Reveal();
};

}  // namespace game
