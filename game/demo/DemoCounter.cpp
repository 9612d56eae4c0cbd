#include "game/demo/DemoCounter.h"

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"

namespace game {

void DemoCounter::OnCreate() { count = Prefs().GetInt("demoCount"); }

void DemoCounter::OnStart() { StartRoutine(Reveal()); }

void DemoCounter::OnTick() {
    if (Input().GetKeyDown(eng::Key::Space)) AddOne();
}

void DemoCounter::AddMany(int n) {
    count += n;
    Prefs().SetInt("demoCount", count);
    Log().Info("demo count " + std::to_string(count));
}

eng::Routine DemoCounter::Reveal() {
    co_await eng::Seconds{revealDelay};
    if (auto* o = reveal.Get()) o->SetActive(true);
    Log().Info("demo revealed");
}

}  // namespace game
