/*
 * Keeps a counter that survives restarts through the preferences and mirrors it in an optional
 * label. Space and the bound ops all go through AddMany, which stores, logs and shows each change.
 */
#include "game/demo/DemoCounter.h"

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"

namespace game {

void DemoCounter::OnCreate() {
    count = Prefs().GetInt("demoCount");
    if (auto* l = countLabel.Get()) l->SetText("点击 " + std::to_string(count) + " 次");
}

void DemoCounter::ShowSlider(float value) {
    // Adding 0.5 before the cut to int rounds to the nearest percent: 0.256 gives 26.1, shown as
    // 26%.
    if (auto* l = sliderLabel.Get()) l->SetText(std::to_string(int(value * 100 + 0.5f)) + "%");
}

void DemoCounter::OnStart() {
    StartRoutine(Reveal());
}

void DemoCounter::OnTick() {
    if (Input().GetKeyDown(eng::Key::Space)) AddOne();
}

void DemoCounter::AddMany(int n) {
    count += n;
    Prefs().SetInt("demoCount", count);
    Log().Info("demo count " + std::to_string(count));
    if (auto* l = countLabel.Get()) l->SetText("点击 " + std::to_string(count) + " 次");
}

eng::Routine DemoCounter::Reveal() {
    co_await eng::Seconds{revealDelay};
    if (auto* o = reveal.Get()) o->SetActive(true);
    Log().Info("demo revealed");
}

}  // namespace game
