// Rows for the keyboard and the pointers: keys, taps of the mouse pointer, and
// fingers held and lifted one by one, as a player's hands would.
#include "engine/scene/World.h"
#include "engine/script/ScriptCommands.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

const ArgSpec kCanvasX = FloatArg("X", -kMaxCanvasCoordinate, kMaxCanvasCoordinate);
const ArgSpec kCanvasY = FloatArg("Y", -kMaxCanvasCoordinate, kMaxCanvasCoordinate);
const ArgSpec kFinger = IntArg("FINGER", 1, Input::kMaxFingers);

// The centre of a shown object's rectangle on the canvas; an error when hidden.
std::string CentreOf(const ScriptArgs& a, size_t i, const std::string& what, Vec2& out) {
    SceneObject& o = a.Object(i);
    if (!o.activeInHierarchy()) return what + ": the object is hidden";
    out = o.CanvasRect().Center();
    return {};
}

std::string FingerDown(ScriptRunner& r, int finger, Vec2 p, const std::string& path,
                       const std::string& what) {
    Input& in = r.world().input;
    if (in.Pointer(finger).held) return what + ": finger " + std::to_string(finger) + " is down already";
    if (!r.world().Get<UiSystem>()) return "no interface layer to tap on";
    if (!path.empty())
        if (std::string err = r.MissesObject(p, path, what); !err.empty()) return err;
    in.PointerDown(finger, p);
    return {};
}

}  // namespace

void AddInputCommands(ScriptTable& t) {
    // --- Keys ---
    // Leaves the key so and runs no frame: the next frame sees the change.
    t.Add({"key", {WordArg({"down", "up"}), KeyArg()}, [](ScriptRunner& r, const ScriptArgs& a) {
               if (a.Text(0) == "down")
                   r.world().input.KeyDown(a.Key(1));
               else
                   r.world().input.KeyUp(a.Key(1));
               return std::string();
           }});
    t.Add({"press", {KeyArg()}, [](ScriptRunner& r, const ScriptArgs& a) {
               r.world().input.KeyDown(a.Key(0));
               r.Frames(1);
               r.world().input.KeyUp(a.Key(0));
               return std::string();
           }});
    // At least one frame, so `hold KEY 0` is a press.
    t.Add({"hold",
           {KeyArg(), FloatArg("SECONDS", 0, kMaxScriptSeconds)},
           [](ScriptRunner& r, const ScriptArgs& a) {
               r.world().input.KeyDown(a.Key(0));
               r.Frames(std::max(1, ScriptRunner::SecondsToFrames(a.Double(1))));
               r.world().input.KeyUp(a.Key(0));
               return std::string();
           }});

    // --- Taps (the mouse pointer) ---
    t.Add({"tap", {PathArg()}, [](ScriptRunner& r, const ScriptArgs& a) {
               Vec2 c;
               if (std::string err = CentreOf(a, 0, "tap " + a.Text(0), c); !err.empty()) return err;
               return r.Tap(c, a.Text(0));
           }});
    t.Add({"tapat", {kCanvasX, kCanvasY}, [](ScriptRunner& r, const ScriptArgs& a) {
               return r.Tap({a.Float(0), a.Float(1)}, "");
           }});

    // --- Fingers: each a pointer of its own, held until lifted; no frame runs ---
    t.Add({"finger down", {kFinger, PathArg()}, [](ScriptRunner& r, const ScriptArgs& a) {
               const std::string what = "finger down " + a.Text(0) + " " + a.Text(1);
               Vec2 c;
               if (std::string err = CentreOf(a, 1, what, c); !err.empty()) return err;
               return FingerDown(r, a.Int(0), c, a.Text(1), what);
           }});
    t.Add({"finger down",
           {kFinger, WordArg({"at"}), kCanvasX, kCanvasY},
           [](ScriptRunner& r, const ScriptArgs& a) {
               return FingerDown(r, a.Int(0), {a.Float(2), a.Float(3)}, "", "finger down " + a.Text(0));
           }});
    t.Add({"finger move",
           {kFinger, WordArg({"at"}), kCanvasX, kCanvasY},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               Input& in = r.world().input;
               if (!in.Pointer(a.Int(0)).held) return "finger move " + a.Text(0) + ": the finger is not down";
               in.PointerMove(a.Int(0), {a.Float(2), a.Float(3)});
               return {};
           }});
    t.Add({"finger up", {kFinger}, [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               Input& in = r.world().input;
               const PointerState& p = in.Pointer(a.Int(0));
               if (!p.held) return "finger up " + a.Text(0) + ": the finger is not down";
               in.PointerUp(a.Int(0), p.position);
               return {};
           }});
}

}  // namespace eng
