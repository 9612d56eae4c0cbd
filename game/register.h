// The game's entry points for the app: the one list of behaviour names the
// scene data may use, the script checks the game adds, and the first scene.
#pragma once

namespace eng {
class BehaviourRegistry;
class ScriptRunner;
class World;
}  // namespace eng

namespace game {

inline constexpr const char* kFirstScene = "WorkshopScene";

void RegisterBehaviours(eng::BehaviourRegistry& registry);
void AddScriptCommands(eng::ScriptRunner& runner, eng::World& world);

}  // namespace game
