#include "game/register.h"

#include "engine/scene/Registry.h"
#include "engine/script/ScriptRunner.h"
#include "game/demo/DemoCounter.h"
#include "game/demo/DemoMover.h"

namespace game {

void RegisterBehaviours(eng::BehaviourRegistry& r) {
    r.Register<DemoCounter>("DemoCounter");
    r.Register<DemoMover>("DemoMover");
}

void AddScriptCommands(eng::ScriptRunner& /*runner*/, eng::World& /*world*/) {}

}  // namespace game
