// An animation controller definition: the boolean parameters, the states with
// their sprite clips and clip events, and the transitions between states. It is
// data, read once from a JSON file under assets/anim/ and shared (read-only) by
// every Animator that names it. The scene-data loader reads it for an Animator's
// `controller` field and reports every fault with file and place; Animator runs it.
//
// File format (assets/anim/NAME.json):
//     {
//       "parameters": {"running": false, "jumping": false},   // name: starting value
//       "initial": "idle",                                    // optional; else the first state
//       "states": [
//         {"name": "idle", "clip": {"frames": ["art/player/idle.svg"], "fps": 8, "loop": true}},
//         {"name": "prejump", "clip": {"frames": [...], "fps": 12, "loop": false,
//                                      "events": [{"time": 0.15, "call": "Jump"}]}}
//       ],
//       "transitions": [
//         {"from": "idle", "to": "run", "when": {"running": true}},
//         {"from": "land", "to": "idle", "exitTime": true},   // once the clip has played through
//         {"from": "*", "to": "dizzy", "when": {"dizzy": true}}  // from any other state
//       ]
//     }
// A clip's frames are pictures (as in scene data: a file or {"file", "rect", ...});
// frame i shows from i / fps seconds. Its length is frames / fps unless "length"
// (seconds) says otherwise; a clip may have no frames and only a length (events only).
// An event {"time", "call", "arg"?} calls the named public operation on every
// behaviour of the Animator's object that has it, once each time the clip passes
// that time. "exitTime" is true (the clip's end) or a fraction of the clip's
// length; with conditions, all must hold as well. Transitions are tried in file
// order, "*" ones first; at most one is taken per frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Values.h"

namespace eng {

class World;
class LoadContext;

struct AnimEvent {
    float time = 0;  // seconds from the clip's start
    std::string call;
    OpArg arg;
};

struct AnimClip {
    std::vector<Picture> frames;
    float fps = 12;
    float length = 0;  // seconds, > 0
    bool loop = true;
    std::vector<AnimEvent> events;  // in time order
    // The frame shown `t` seconds into the clip (t already wrapped for loops); -1 without frames.
    int FrameAt(float t) const;
};

struct AnimState {
    std::string name;
    AnimClip clip;
};

struct AnimTransition {
    int from = -1;  // state index; -1: from any other state
    int to = 0;
    std::vector<std::pair<std::string, bool>> when;  // every parameter must have its value
    std::optional<float> exitTime;                   // fraction of the clip's length
};

struct AnimController {
    std::string file;                                      // "anim/player.json", for messages
    std::vector<std::pair<std::string, bool>> parameters;  // in file order, with starting values
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int initial = 0;
    // Index of the named state, or -1.
    int StateIndex(const std::string& name) const;

    // Reads a controller from its JSON. Faults are appended to `errors` as
    // "FILE: place: what"; on any fault the result is null.
    static std::shared_ptr<const AnimController> Parse(const nlohmann::json& j, const std::string& file,
                                                       World& world, std::vector<std::string>& errors);
    // Finds `file` among the World's assets, reads and parses it.
    static std::shared_ptr<const AnimController> Load(const std::string& file, World& world,
                                                      std::vector<std::string>& errors);
};

// The value of an Animator's `controller` field: the file it names and what was read from it.
struct AnimControllerRef {
    std::string file;
    std::shared_ptr<const AnimController> def;
    bool empty() const { return !def; }
};

// Scene data names a controller by its asset path: "controller": "anim/player.json".
// Faults in the file, and clip events calling an operation that no behaviour
// on the object has, make the scene fail to load.
std::string ReadValue(const nlohmann::json& j, AnimControllerRef& out, const LoadContext& ctx);

}  // namespace eng
