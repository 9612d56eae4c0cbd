// Demo: counts key presses of Space and taps of its button, stores the count
// as the preference "demoCount" and, after `revealDelay` seconds of game time,
// shows the object named by `reveal`. It exists to show the platform's whole
// path (scene data, input, routines, preferences, the script runner) working.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

class DemoCounter : public eng::Behaviour {
public:
    int count = 0;
    float revealDelay = 1.0f;
    eng::Ref<eng::SceneObject> reveal;

    static void DescribeFields(eng::Fields<DemoCounter>& f) {
        f.Field("revealDelay", &DemoCounter::revealDelay, 1.0f);
        f.Field("reveal", &DemoCounter::reveal);
        f.Op("AddOne", &DemoCounter::AddOne);
        f.Op("AddMany", &DemoCounter::AddMany);
    }

    void OnCreate() override;
    void OnStart() override;
    void OnTick() override;
    void AddOne() { AddMany(1); }
    void AddMany(int n);

private:
    eng::Routine Reveal();
};

}  // namespace game
