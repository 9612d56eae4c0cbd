// The engine's rows of the script command table, one function per subsystem.
// ScriptRunner's constructor adds them all; the game adds its own rows after.
#pragma once

namespace eng {

class ScriptTable;

// frames, seconds, wait until, run, scene, app, screenshot, set active, call,
// and the checks on objects, the scene and the log.
void AddSceneCommands(ScriptTable& table);
// set pref and expect pref.
void AddPrefsCommands(ScriptTable& table);
// key, press, hold, tap, tapat, finger.
void AddInputCommands(ScriptTable& table);
// expect text, alpha, interactable, color.
void AddUiChecks(ScriptTable& table);
// expect anim, expect state.
void AddAnimChecks(ScriptTable& table);

}  // namespace eng
