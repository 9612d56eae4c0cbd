// Rows for time, scripts, scenes, the app, objects and the log.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/scene/Display.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/script/ScriptCommands.h"
#include "engine/script/ScriptRunner.h"

namespace eng {

namespace {

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// World::Destroy only marks an object until the frame ends, so a destroyed child can still be in
// children(). Skipping it keeps the order of the rest: with A, B and C where B is marked, the
// result is A, C and index 1 means C. The pointers are borrowed from the tree and must not be kept
// across a frame.
std::vector<SceneObject*> LiveChildren(const SceneObject& o) {
    std::vector<SceneObject*> live;
    for (const auto& c : o.children())
        if (!c->destroyPending()) live.push_back(c.get());
    return live;
}

// Runs frames until the object at `path` is (or is not) active, at most `maxS` seconds.
std::string WaitUntilActive(ScriptRunner& r, const std::string& path, bool want, const ScriptArgs& a,
                            size_t maxArg) {
    // The limit counts frames, and the loop makes one more check than that. With a limit of 3 it
    // checks at 0, 1, 2 and 3 and runs a frame after the first three only, so the last frame's
    // effect is still seen and a limit of 0 checks once without running any.
    const int limit = ScriptRunner::SecondsToFrames(a.Double(maxArg));
    for (int i = 0; i <= limit; ++i) {
        // Looked up again on each pass, because a frame may destroy the object, create it or
        // switch the scene; a pointer kept from the pass before could dangle.
        SceneObject* o = r.world().Find(path);
        // An object that is not there counts as not active. Waiting for false therefore ends at
        // once on a path that names nothing, while waiting for true goes on until the object is
        // created and shown.
        if ((o && o->activeInHierarchy()) == want) return {};
        if (i < limit) r.Frames(1);
    }
    return "wait until active " + path + ": still " + (want ? "not active" : "active") + " after " +
           a.Text(maxArg) + " s";
}

// The word after `call PATH OPERATION` as the argument the operation takes.
std::string ReadOpArgWord(OpArgKind kind, const std::string* word, OpArg& out) {
    // A null word means that no argument was given, which is not the same as an empty one. The
    // copy lets the cases below test the text without touching a null pointer; the String case
    // accepts an empty word, the number cases refuse it.
    const std::string w = word ? *word : std::string();
    switch (kind) {
        case OpArgKind::None:
            if (word) return "the operation takes no argument, not \"" + w + "\"";
            return {};
        case OpArgKind::Int: {
            // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE
            // from an earlier call would refuse a good number.
            errno = 0;
            char* end = nullptr;
            long long v = word && !w.empty() ? std::strtoll(w.c_str(), &end, 10) : 0;
            // The whole word has to be used up: "12abc" and "3.5" stop the parse early and are
            // refused. 3000000000 fits a long long without ERANGE, so the 32-bit limits are tested
            // separately, before the value is narrowed. The tests for a missing or empty word come
            // first because end is still null then.
            if (!word || w.empty() || end != w.c_str() + w.size() || errno == ERANGE || v < INT32_MIN ||
                v > INT32_MAX)
                return "the operation takes a whole number from -2147483648 to 2147483647, " +
                       (word ? "not \"" + w + "\"" : std::string("and none was given"));
            out = int(v);
            return {};
        }
        case OpArgKind::Float: {
            errno = 0;
            char* end = nullptr;
            double v = word && !w.empty() ? std::strtod(w.c_str(), &end) : 0;
            // strtod also reads "inf" and "nan", and turns 1e999 into infinity; isfinite refuses
            // all three. The 3.4e38 bound lies just under the largest float, so the narrowing
            // below cannot overflow. A tiny value such as 1e-50 is accepted and becomes 0.
            if (!word || w.empty() || end != w.c_str() + w.size() || !std::isfinite(v) ||
                std::fabs(v) > 3.4e38)
                return "the operation takes a number, " +
                       (word ? "not \"" + w + "\"" : std::string("and none was given"));
            out = float(v);
            return {};
        }
        case OpArgKind::Bool:
            // Only these two exact spellings count, so "True" and "1" are refused. A missing word
            // arrives as empty text and fails here too.
            if (w != "true" && w != "false")
                return "the operation takes true or false, " +
                       (word ? "not \"" + w + "\"" : std::string("and none was given"));
            out = w == "true";
            return {};
        case OpArgKind::String:
            if (!word) return "the operation takes a word, and none was given";
            out = w;
            return {};
    }
    // Each case above returns, so this is reached only for a kind the switch does not name; it
    // leaves the output as it was and reports no error.
    return {};
}

}  // namespace

// Each row's lambda works on the runner and arguments it is handed and answers with text: empty
// when it succeeded, otherwise the message for the script's author. A new row must keep to that,
// since returning any text means failure.
void AddSceneCommands(ScriptTable& t) {
    const ArgSpec seconds = FloatArg("S", 0, kMaxScriptSeconds);

    // --- Time ---
    t.Add({"frames", {IntArg("N", 0, kMaxScriptFrames)}, [](ScriptRunner& r, const ScriptArgs& a) {
               r.Frames(a.Int(0));
               return std::string();
           }});
    t.Add({"seconds", {seconds}, [](ScriptRunner& r, const ScriptArgs& a) {
               r.Frames(ScriptRunner::SecondsToFrames(a.Double(0)));
               return std::string();
           }});
    // The condition is checked before each frame, so one that holds costs no frame.
    t.Add({"wait until active",
           {TextArg("PATH"), FloatArg("MAXSECONDS", 0, kMaxScriptSeconds)},
           [](ScriptRunner& r, const ScriptArgs& a) { return WaitUntilActive(r, a.Text(0), true, a, 1); }});
    // Shares its name with the row above but has a true or false word in the middle, so the time
    // limit moves from argument 1 to argument 2. The last number passed on must follow it, as it
    // is used both for the limit and in the message.
    t.Add({"wait until active",
           {TextArg("PATH"), BoolArg(), FloatArg("MAXSECONDS", 0, kMaxScriptSeconds)},
           [](ScriptRunner& r, const ScriptArgs& a) {
               return WaitUntilActive(r, a.Text(0), a.Bool(1), a, 2);
           }});

    // --- Scripts, scenes and the app ---
    t.Add({"run", {TextArg("FILE")}, [](ScriptRunner& r, const ScriptArgs& a) {
               return r.RunNested(a.Text(0));
           }});
    t.Add({"scene", {TextArg("NAME")}, [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               // On failure nothing switches and the old scene stays live. Called between frames,
               // a successful load has already switched on return, so objects found in the old
               // scene must not be used afterwards.
               if (!r.world().LoadScene(a.Text(0)))
                   return "scene " + a.Text(0) + " did not load (see the log above)";
               return {};
           }});
    t.Add({"app",
           {WordArg({"pause", "resume", "blur", "focus", "quit"})},
           [](ScriptRunner& r, const ScriptArgs& a) {
               // The two calls have opposite senses: "pause" sends true and "resume" false, while
               // "blur" sends false and "focus" true. The argument's word list leaves "quit" as
               // the only word for the last branch, so a word added to the list needs its own test
               // before it.
               const std::string& w = a.Text(0);
               World& world = r.world();
               if (w == "pause" || w == "resume")
                   world.SendAppPause(w == "pause");
               else if (w == "blur" || w == "focus")
                   world.SendAppFocus(w == "focus");
               else
                   world.SendAppQuit();
               return std::string();
           }});
    t.Add({"screenshot", {TextArg("FILE.png")}, [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               Display* display = r.world().Get<Display>();
               if (!display) return "screenshot: no renderer in this build";
               const std::filesystem::path file = r.ScreenshotPath(a.Text(0));
               // A folder given for the pictures is made on the first one.
               std::error_code ec;
               // A bare file name has an empty parent path, and there is no folder to make. The
               // error-code overload does not throw on a file system error; a folder that could
               // not be made is left to show up as a failed save.
               if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
               if (!display->SaveScreenshot(file.string()))
                   return "screenshot: could not write " + file.string();
               return {};
           }});

    // --- Objects ---
    // Stands in for other code hiding or showing an object.
    t.Add({"set active", {PathArg(), BoolArg()}, [](ScriptRunner&, const ScriptArgs& a) {
               a.Object(0).SetActive(a.Bool(1));
               return std::string();
           }});
    // A path that names nothing fails either way: a mistyped path must not
    // pass as "not active" (`expect missing` checks that an object is gone).
    t.Add({"expect active",
           {TextArg("PATH"), BoolArg()},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               // The path is taken as plain text and looked up here, so that a missing object gets
               // a message naming the expected value.
               SceneObject* o = r.world().Find(a.Text(0));
               if (!o)
                   return "expect active " + a.Text(0) + ": expected " + a.Text(1) + ", found no such object";
               bool found = o->activeInHierarchy();
               if (found != a.Bool(1))
                   return "expect active " + a.Text(0) + ": expected " + a.Text(1) + ", found " +
                          (found ? "true" : "false");
               return {};
           },
           true});
    // The lambda keeps the pointer `what` by copy. That holds after the loop ends because it
    // points at a string literal, which lives as long as the program; text built inside the loop
    // would have to be captured as a std::string.
    for (const char* what : {"exists", "missing"}) {
        const bool wantExists = std::string(what) == "exists";
        t.Add({std::string("expect ") + what,
               {TextArg("PATH")},
               [what, wantExists](ScriptRunner& r, const ScriptArgs& a) -> std::string {
                   bool exists = r.world().Find(a.Text(0)) != nullptr;
                   if (exists != wantExists)
                       return std::string("expect ") + what + " " + a.Text(0) + ": the object " +
                              (exists ? "exists" : "does not exist");
                   return {};
               },
               true});
    }
    // Children being destroyed at the end of the frame do not count; hidden ones do.
    t.Add({"expect count",
           {PathArg(), IntArg("N", 0)},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               size_t live = LiveChildren(a.Object(0)).size();
               // The lower bound of 0 on N matters to the cast, as a negative number would become
               // a huge count.
               if (live != size_t(a.Int(1)))
                   return "expect count " + a.Text(0) + ": expected " + a.Text(1) + " children, found " +
                          std::to_string(live);
               return {};
           },
           true});
    t.Add({"expect child",
           {PathArg(), IntArg("INDEX", 0), TextArg("NAME")},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               std::vector<SceneObject*> live = LiveChildren(a.Object(0));
               size_t k = size_t(a.Int(1));
               // Indexes start at 0 among the live children, so with two of them index 2 already
               // fails. This must stay ahead of the name test, which reads live[k] unchecked.
               if (k >= live.size())
                   return "expect child " + a.Text(0) + " " + a.Text(1) + ": only " +
                          std::to_string(live.size()) + " children";
               if (live[k]->name != a.Text(2))
                   return "expect child " + a.Text(0) + " " + a.Text(1) + ": expected " + Quote(a.Text(2)) +
                          ", found " + Quote(live[k]->name);
               return {};
           },
           true});
    // World units for field objects, canvas units for interface objects.
    t.Add({"expect position",
           {PathArg(), WordArg({"x", "y"}), FloatArg("VALUE"), FloatArg("TOLERANCE", 0)},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               Vec3 p = a.Object(0).WorldPosition();
               float got = a.Text(1) == "x" ? p.x : p.y;
               // The difference is taken in double and may equal the tolerance. A coordinate is a
               // float, so a position of 0.1 is really about 0.1000000015, and expecting 0.1 with
               // a tolerance of 0 fails; 0.5 is exact and passes.
               if (std::fabs(double(got) - a.Double(2)) > a.Double(3)) {
                   char buf[64];
                   // The largest float prints as 39 digits, a dot and four decimals, which fits
                   // the buffer with a sign and the terminator.
                   std::snprintf(buf, sizeof buf, "%.4f", double(got));
                   return "expect position " + a.Text(0) + " " + a.Text(1) + ": expected " + a.Text(2) +
                          " ± " + a.Text(3) + ", found " + buf;
               }
               return {};
           },
           true});
    t.Add({"expect scene",
           {TextArg("NAME")},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               if (r.world().sceneName() != a.Text(0))
                   return "expect scene: expected " + a.Text(0) + ", found " + r.world().sceneName();
               return {};
           },
           true});

    // call PATH OPERATION [ARG]: runs an operation of a behaviour on PATH, as a
    // button or event binding of the scene would (a stage-start hook of the hub,
    // which a finished craft calls). ARG must fit what the operation takes.
    t.Add({"call",
           {PathArg(), TextArg("OPERATION"), Optional(TextArg("ARG"))},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               const std::string where = "call " + a.Text(0) + " " + a.Text(1);
               const BehaviourRegistry& registry = r.world().registry;
               // Behaviours are tried in the object's own order and the first one with the
               // operation takes the call. If two of them have it, the second is not run.
               for (const auto& b : a.Object(0).behaviours()) {
                   const OpFn* fn = registry.FindOp(*b, a.Text(1));
                   if (!fn) continue;
                   OpArg arg;
                   // The argument kind is asked of the same behaviour that supplied the operation.
                   // Argument 2 is read only when present; a null pointer tells the reader that
                   // none was given.
                   std::string err =
                       ReadOpArgWord(registry.FindOpArg(*b, a.Text(1)), a.Has(2) ? &a.Text(2) : nullptr, arg);
                   // A word that does not fit ends the command before the operation runs; later
                   // behaviours are not tried with it.
                   if (!err.empty()) return where + ": " + err + "; usage: call PATH OPERATION [ARG]";
                   (*fn)(*b, arg);
                   // Returning straight away also means the loop does not step on after the
                   // operation, which may have changed the object's list of behaviours.
                   return {};
               }
               return "call " + a.Text(0) + ": no behaviour there has the operation " + a.Text(1);
           }});

    // --- The log ---
    t.Add({"expect log",
           {TextArg("\"TEXT\"")},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               if (!r.world().log.Contains(a.Text(0)))
                   return "expect log: no log line contains " + Quote(a.Text(0));
               return {};
           },
           true});
    t.Add({"expect nolog",
           {TextArg("\"TEXT\"")},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               if (r.world().log.Contains(a.Text(0)))
                   return "expect nolog: a log line contains " + Quote(a.Text(0));
               return {};
           },
           true});
    t.Add({"expect logcount",
           {TextArg("\"TEXT\""), IntArg("N", 0)},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               int c = r.world().log.Count(a.Text(0));
               // The count must match exactly, so extra lines fail as well as missing ones, and N
               // of 0 asks for the same as `expect nolog`.
               if (c != a.Int(1))
                   return "expect logcount " + Quote(a.Text(0)) + ": expected " + a.Text(1) + ", found " +
                          std::to_string(c);
               return {};
           },
           true});
}

}  // namespace eng
