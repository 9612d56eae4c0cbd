/*
 * Turns controller JSON into a shared, read-only AnimController and answers the two lookups made
 * on the result: state name to index, and clip time to frame. Load finds and reads the file, then
 * hands the JSON to Parse, which runs a Reader over it. The Reader takes parameters first, then
 * states with their clips, then the initial state and transitions, because the later parts are
 * checked against the names gathered earlier. It mostly carries on past a fault so that one load
 * reports many, and a single new fault makes the result null. ReadValue connects this to scene
 * loading and postpones the check of event operations.
 */
#include "engine/anim/AnimController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

using nlohmann::json;

// Rounds down to a frame index and clamps it to the list, so negative times show frame 0 and times
// past the last frame hold it. With 4 frames at 8 fps, 0.3 s gives floor(2.4) = 2, while 5 s gives
// 40, clamped to 3.
int AnimClip::FrameAt(float t) const {
    if (frames.empty()) return -1;
    int i = int(std::floor(std::max(0.0f, t) * fps));
    return std::clamp(i, 0, int(frames.size()) - 1);
}

// Returns the first match. The Reader relies on -1 both to detect duplicate names before adding a
// state and to reject unknown names in transitions.
int AnimController::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

namespace {

// The type test has to come first, since get<double>() throws on a value that is not a number.
bool Finite(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// Reads one file's worth of controller; every fault goes to `err` with its place.
class Reader {
  public:
    // `errors` is held by reference and belongs to the caller, so it must outlive the Reader.
    // Faults already in it are left in place.
    Reader(const std::string& file, World& world, std::vector<std::string>& errors)
        : file_(file), errors_(errors), builder_(world, file), ctx_{world, builder_, file, nullptr, ""} {}

    void Error(const std::string& place, const std::string& what) {
        errors_.push_back(file_ + ": " + (place.empty() ? "" : place + ": ") + what);
    }

    // Misspelt keys become faults instead of being silently ignored. A "comment" key is accepted
    // in any object checked here, because JSON has no comment syntax. Callers may ignore the
    // result, as the recorded error is enough to reject the controller.
    bool CheckKeys(const json& obj, const std::string& place, std::initializer_list<const char*> allowed) {
        bool ok = true;
        for (const auto& [k, _] : obj.items()) {
            bool known = k == "comment";
            for (const char* a : allowed) known = known || k == a;
            if (!known) {
                Error(place, "unknown key \"" + k + "\"");
                ok = false;
            }
        }
        return ok;
    }

    // Fills `clip` in a fixed order: frames and fps give the default length, "length" may override
    // it, and events are then checked against the final length. A bad value leaves the field's
    // default in place so that reading can go on.
    void Clip(const json& j, const std::string& place, AnimClip& clip) {
        if (!j.is_object())
            return Error(place, "expected a clip {\"frames\", \"fps\", \"loop\", \"events\"}");
        CheckKeys(j, place, {"frames", "fps", "length", "loop", "events"});
        if (j.contains("frames")) {
            // An empty string from ReadValue means success; other text is the fault, reported here
            // with its place.
            std::string e = ReadValue(j["frames"], clip.frames, ctx_);
            if (!e.empty()) Error(place + ".frames", e);
        }
        if (j.contains("fps")) {
            if (Finite(j["fps"]) && j["fps"].get<float>() > 0)
                clip.fps = j["fps"].get<float>();
            else
                Error(place + ".fps", "expected a positive number of frames per second");
        }
        if (j.contains("loop")) {
            if (j["loop"].is_boolean())
                clip.loop = j["loop"].get<bool>();
            else
                Error(place + ".loop", "expected true or false");
        }
        // fps is positive here even after a bad value, because a rejected one leaves the default
        // of 12. Six frames at 12 fps give 0.5 s.
        clip.length = float(clip.frames.size()) / clip.fps;
        if (j.contains("length")) {
            if (Finite(j["length"]) && j["length"].get<float>() > 0)
                clip.length = j["length"].get<float>();
            else
                Error(place + ".length", "expected a positive number of seconds");
        } else if (clip.frames.empty()) {
            // Without this fault a clip could keep a length of 0, and Animator divides by the
            // length and takes time modulo it for looping clips.
            Error(place, "a clip needs frames or a length");
        }
        if (j.contains("events")) {
            const json& evs = j["events"];
            if (!evs.is_array()) return Error(place + ".events", "expected a list");
            for (size_t i = 0; i < evs.size(); ++i) {
                std::string at = place + ".events[" + std::to_string(i) + "]";
                const json& ev = evs[i];
                if (!ev.is_object()) {
                    Error(at, "expected {\"time\": seconds, \"call\": operation}");
                    continue;
                }
                CheckKeys(ev, at, {"time", "call", "arg"});
                // An event with faults is still filled in and appended, so its other fields get
                // checked too. It never reaches an Animator, because the recorded error discards
                // the whole controller.
                AnimEvent out;
                if (!ev.contains("time") || !Finite(ev["time"]) || ev["time"].get<float>() < 0)
                    Error(at + ".time", "expected a time in seconds from 0");
                else if (ev["time"].get<float>() > clip.length + 1e-6f)
                    Error(at + ".time", "the clip is only " + std::to_string(clip.length) + " s long");
                else
                    out.time = std::min(ev["time"].get<float>(), clip.length);
                if (!ev.contains("call") || !ev["call"].is_string() || ev["call"].get<std::string>().empty())
                    Error(at + ".call", "expected the name of an operation");
                else
                    out.call = ev["call"].get<std::string>();
                if (ev.contains("arg") && !ReadOpArg(ev["arg"], out.arg))
                    Error(at + ".arg", "expected a number, string or true/false");
                clip.events.push_back(std::move(out));
            }
            // Animator stops scanning at the first event beyond its time window, so the list must
            // be in time order. The stable sort keeps events with equal times in file order.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        }
    }

    // Builds the controller in dependency order and returns null if anything was reported. Only a
    // root that is not an object, or a missing, malformed or empty state list, ends the reading
    // early.
    std::shared_ptr<const AnimController> Controller(const json& j) {
        auto c = std::make_shared<AnimController>();
        c->file = file_;
        // The caller's list may already hold faults from elsewhere, so success is judged by
        // whether it grew, not by whether it is empty.
        size_t before = errors_.size();
        if (!j.is_object()) {
            Error("", "a controller must be a JSON object with \"states\"");
            return nullptr;
        }
        CheckKeys(j, "", {"parameters", "initial", "states", "transitions"});
        std::set<std::string> params;
        if (j.contains("parameters")) {
            if (!j["parameters"].is_object())
                Error("parameters", "expected {\"name\": true/false, ...}");
            else
                for (const auto& [name, v] : j["parameters"].items()) {
                    if (!v.is_boolean())
                        Error("parameters." + name, "expected true or false");
                    else {
                        c->parameters.push_back({name, v.get<bool>()});
                        // Only correctly declared parameters enter the set, so a condition on one
                        // with a bad starting value is reported as unknown as well.
                        params.insert(name);
                    }
                }
        }
        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
            Error("states", "expected a list of at least one state");
            return nullptr;
        }
        for (size_t i = 0; i < j["states"].size(); ++i) {
            const json& s = j["states"][i];
            std::string at = "states[" + std::to_string(i) + "]";
            AnimState st;
            if (!s.is_object()) {
                Error(at, "expected {\"name\", \"clip\"}");
                continue;
            }
            CheckKeys(s, at, {"name", "clip"});
            // "*" is reserved because a transition's "from" uses it for any state, so a state with
            // that name could not be told apart there.
            if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty() ||
                s["name"].get<std::string>() == "*")
                Error(at + ".name", "every state needs a name (not \"*\")");
            else
                st.name = s["name"].get<std::string>();
            if (!st.name.empty()) {
                // From here on the place carries the name too, as in "states[2] (run).clip.fps".
                at += " (" + st.name + ")";
                // The lookup runs before this state is appended, so a hit is always an earlier
                // state and never the state itself.
                if (c->StateIndex(st.name) >= 0) Error(at + ".name", "two states are named " + st.name);
            }
            if (!s.contains("clip"))
                Error(at, "a state needs a clip");
            else
                Clip(s["clip"], at + ".clip", st.clip);
            c->states.push_back(std::move(st));
        }
        if (j.contains("initial")) {
            const json& init = j["initial"];
            // A value that is not a string takes the same -1 path as an unknown name. When the key
            // is absent, `initial` stays 0, the first state.
            int i = init.is_string() ? c->StateIndex(init.get<std::string>()) : -1;
            if (i < 0)
                Error("initial", "expected the name of a state");
            else
                c->initial = i;
        }
        if (j.contains("transitions")) {
            const json& ts = j["transitions"];
            if (!ts.is_array())
                Error("transitions", "expected a list");
            else
                for (size_t i = 0; i < ts.size(); ++i)
                    Transition(ts[i], "transitions[" + std::to_string(i) + "]", *c, params);
        }
        // Any-state transitions are tried first; keep file order within each group.
        std::stable_partition(c->transitions.begin(), c->transitions.end(),
                              [](const AnimTransition& t) { return t.from < 0; });
        // Checked last so that faults from the states, the initial state and the transitions all
        // count.
        if (errors_.size() != before) return nullptr;
        return c;
    }

    // Resolves state names to indices, so the state list must be complete before this runs and
    // must not be reordered afterwards.
    void Transition(const json& t, const std::string& at, AnimController& c,
                    const std::set<std::string>& params) {
        if (!t.is_object()) return Error(at, "expected {\"from\", \"to\", \"when\", \"exitTime\"}");
        CheckKeys(t, at, {"from", "to", "when", "exitTime"});
        AnimTransition out;
        if (!t.contains("from") || !t["from"].is_string())
            Error(at + ".from", "expected a state name or \"*\"");
        else if (t["from"].get<std::string>() != "*") {
            // "*" skips this branch and leaves `from` at -1, the any-state marker. A failed lookup
            // also yields -1, so the error below is what stops a misspelt name from acting as an
            // any-state transition.
            out.from = c.StateIndex(t["from"].get<std::string>());
            if (out.from < 0) Error(at + ".from", "no state named " + t["from"].get<std::string>());
        }
        if (!t.contains("to") || !t["to"].is_string())
            Error(at + ".to", "expected a state name");
        else {
            out.to = c.StateIndex(t["to"].get<std::string>());
            if (out.to < 0) Error(at + ".to", "no state named " + t["to"].get<std::string>());
        }
        if (t.contains("when")) {
            if (!t["when"].is_object())
                Error(at + ".when", "expected {\"parameter\": true/false, ...}");
            else
                for (const auto& [name, v] : t["when"].items()) {
                    if (!params.count(name))
                        Error(at + ".when." + name, "no parameter named " + name);
                    else if (!v.is_boolean())
                        Error(at + ".when." + name, "expected true or false");
                    else
                        out.when.push_back({name, v.get<bool>()});
                }
        }
        if (t.contains("exitTime")) {
            const json& e = t["exitTime"];
            if (e.is_boolean()) {
                // true means one full clip length. false leaves exitTime unset, exactly as if the
                // key were absent.
                if (e.get<bool>()) out.exitTime = 1.0f;
            } else if (Finite(e) && e.get<float>() >= 0) {
                out.exitTime = e.get<float>();
            } else {
                Error(at + ".exitTime", "expected true/false or a fraction of the clip from 0");
            }
        }
        c.transitions.push_back(std::move(out));
    }

  private:
    std::string file_;
    std::vector<std::string>& errors_;
    // Members are initialised in declaration order, and ctx_ is built from builder_, so builder_
    // must stay declared before it.
    SceneBuilder builder_;  // only to give picture readers their context
    LoadContext ctx_;
};

}  // namespace

std::shared_ptr<const AnimController> AnimController::Parse(const json& j, const std::string& file,
                                                            World& world, std::vector<std::string>& errors) {
    Reader r(file, world, errors);
    return r.Controller(j);
}

std::shared_ptr<const AnimController> AnimController::Load(const std::string& file, World& world,
                                                           std::vector<std::string>& errors) {
    auto path = world.FindAsset(file);
    if (!path) {
        errors.push_back("animation controller not found: " + file);
        return nullptr;
    }
    std::string error;
    std::optional<json> j = ReadJsonFile(*path, file, error);
    if (!j) {
        errors.push_back(error);
        return nullptr;
    }
    return Parse(*j, file, world, errors);
}

std::string ReadValue(const json& j, AnimControllerRef& out, const LoadContext& ctx) {
    // Clearing first means a failed or null read cannot leave an earlier controller behind. JSON
    // null is valid and gives an empty reference.
    out = AnimControllerRef{};
    if (j.is_null()) return {};
    if (!j.is_string() || j.get<std::string>().empty())
        return "expected a controller file (\"anim/NAME.json\")";
    out.file = j.get<std::string>();
    std::vector<std::string> errors;
    out.def = AnimController::Load(out.file, ctx.world, errors);
    if (!out.def) {
        // One string can be returned but there may be several faults, so all but the last go
        // through ctx and the last is the return value. With three faults, two are reported here
        // and the third is returned.
        for (size_t i = 0; i + 1 < errors.size(); ++i) ctx.Error(errors[i]);
        return errors.empty() ? "the controller cannot be read" : errors.back();
    }
    // Clip events name operations; check them once the object has all its behaviours.
    std::shared_ptr<const AnimController> def = out.def;
    World* world = &ctx.world;
    // The lambda holds its own shared_ptr to the controller, so the definition lives until the
    // check has run. It reports just the first event whose operation is found on no behaviour of
    // the object.
    ctx.DeferPath(".", [def, world](SceneObject* self) -> std::string {
        std::string missing;
        for (const auto& st : def->states)
            for (const auto& ev : st.clip.events) {
                bool found = false;
                for (const auto& b : self->behaviours()) found = found || world->registry.FindOp(*b, ev.call);
                if (!found && missing.empty())
                    missing = def->file + ": state " + st.name + ": the event at " + std::to_string(ev.time) +
                              " s calls " + ev.call + ", which no behaviour on " + self->Path() + " has";
            }
        return missing;
    });
    return {};
}

}  // namespace eng
