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
// Adds the game's rows to the script command table (the bag, the typewriter's count).
void AddScriptCommands(eng::ScriptRunner& runner);

}  // namespace game
