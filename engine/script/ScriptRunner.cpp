#include "engine/script/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/scene/Display.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

bool ParseInt(const std::string& s, int& out) {
    try {
        size_t n = 0;
        long v = std::stol(s, &n);
        if (n != s.size() || v < INT32_MIN || v > INT32_MAX) return false;
        out = int(v);
        return true;
    } catch (...) {
        return false;
    }
}

bool ParseFloat(const std::string& s, float& out) {
    try {
        size_t n = 0;
        out = std::stof(s, &n);
        return n == s.size();
    } catch (...) {
        return false;
    }
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

std::string Usage(const std::string& cmd) {
    return "usage: " + cmd;
}

}  // namespace

ScriptRunner::ScriptRunner(World& world, std::function<void()> frame)
    : world_(world), frame_(std::move(frame)) {}

void ScriptRunner::AddCommand(const std::string& name, Command fn) {
    commands_[name] = std::move(fn);
}

std::vector<std::string> ScriptRunner::Tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string w;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    w += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                } else
                    w += d;
            }
            if (!closed) {
                error = "unclosed quote";
                return {};
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
        }
        words.push_back(w);
    }
    return words;
}

int ScriptRunner::Run(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        failure_ = file.string() + ": cannot open the script";
        std::fprintf(stderr, "%s\n", failure_.c_str());
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return RunText(ss.str(), file.filename().string());
}

int ScriptRunner::RunText(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0, checks = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::string tokError;
        auto words = Tokenize(line, tokError);
        std::string err = tokError;
        if (err.empty() && words.empty()) continue;
        if (err.empty()) {
            err = Execute(words);
            if (words[0] == "expect" || commands_.count(words[0])) ++checks;
        }
        if (!err.empty()) {
            failure_ = name + ":" + std::to_string(lineNo) + ": " + err;
            std::fprintf(stderr, "FAILED %s\n", failure_.c_str());
            return 1;
        }
        if (world_.quitRequested()) break;
    }
    std::fprintf(stderr, "script %s: %d checks passed\n", name.c_str(), checks);
    return 0;
}

void ScriptRunner::Frames(int n) {
    for (int i = 0; i < n && !world_.quitRequested(); ++i) frame_();
}

std::string ScriptRunner::Tap(float x, float y, const std::string& expectPath) {
    UiSystem* ui = world_.Get<UiSystem>();
    if (!ui) return "no interface layer to tap on";
    if (!expectPath.empty()) {
        SceneObject* target = world_.Find(expectPath);
        SceneObject* hit = ui->HitTest({x, y});
        bool inside = false;
        for (SceneObject* o = hit; o; o = o->parent())
            if (o == target) inside = true;
        if (!inside)
            return "tap " + expectPath + ": the tap at (" + std::to_string(int(x)) + ", " +
                   std::to_string(int(y)) + ") lands on " +
                   (hit ? hit->Path() : std::string("nothing that takes taps")) + ", not on the object";
    }
    world_.input.PointerDown({x, y});
    Frames(1);
    world_.input.PointerUp({x, y});
    Frames(1);
    return {};
}

std::string ScriptRunner::Execute(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    size_t n = w.size();
    if (cmd == "scene") {
        if (n != 2) return Usage("scene NAME");
        if (!world_.LoadScene(w[1])) return "scene " + w[1] + " did not load (see the log above)";
        return {};
    }
    if (cmd == "frames") {
        int k;
        if (n != 2 || !ParseInt(w[1], k) || k < 0) return Usage("frames N");
        Frames(k);
        return {};
    }
    if (cmd == "seconds") {
        float s;
        if (n != 2 || !ParseFloat(w[1], s) || s < 0) return Usage("seconds S");
        Frames(int(std::ceil(s * 60.0f - 1e-4f)));
        return {};
    }
    if (cmd == "key") {
        if (n != 3 || (w[1] != "down" && w[1] != "up")) return Usage("key down|up KEY");
        Key k = KeyFromName(w[2]);
        if (k == Key::None) return "unknown key " + w[2];
        if (w[1] == "down")
            world_.input.KeyDown(k);
        else
            world_.input.KeyUp(k);
        return {};
    }
    if (cmd == "press" || cmd == "hold") {
        float s = 0;
        if ((cmd == "press" && n != 2) || (cmd == "hold" && (n != 3 || !ParseFloat(w[2], s))))
            return Usage("press KEY | hold KEY SECONDS");
        Key k = KeyFromName(w[1]);
        if (k == Key::None) return "unknown key " + w[1];
        world_.input.KeyDown(k);
        Frames(cmd == "press" ? 1 : std::max(1, int(std::ceil(s * 60.0f - 1e-4f))));
        world_.input.KeyUp(k);
        return {};
    }
    if (cmd == "tap") {
        if (n != 2) return Usage("tap PATH");
        SceneObject* o = world_.Find(w[1]);
        if (!o) return "tap " + w[1] + ": no such object";
        if (!o->activeInHierarchy()) return "tap " + w[1] + ": the object is hidden";
        Vec2 c = o->CanvasRect().Center();
        return Tap(c.x, c.y, w[1]);
    }
    if (cmd == "tapat") {
        float x, y;
        if (n != 3 || !ParseFloat(w[1], x) || !ParseFloat(w[2], y)) return Usage("tapat X Y");
        return Tap(x, y, "");
    }
    if (cmd == "app") {
        if (n != 2) return Usage("app pause|resume|blur|focus|quit");
        if (w[1] == "pause")
            world_.SendAppPause(true);
        else if (w[1] == "resume")
            world_.SendAppPause(false);
        else if (w[1] == "blur")
            world_.SendAppFocus(false);
        else if (w[1] == "focus")
            world_.SendAppFocus(true);
        else if (w[1] == "quit")
            world_.SendAppQuit();
        else
            return Usage("app pause|resume|blur|focus|quit");
        return {};
    }
    if (cmd == "set" && n >= 2 && w[1] == "active") {
        // Stands in for other code hiding or showing an object.
        if (n != 4 || (w[3] != "true" && w[3] != "false")) return Usage("set active PATH true|false");
        SceneObject* o = world_.Find(w[2]);
        if (!o) return "set active " + w[2] + ": no such object";
        o->SetActive(w[3] == "true");
        return {};
    }
    if (cmd == "set") {
        if (n == 5 && w[1] == "pref" && w[2] == "int") {
            int v;
            if (!ParseInt(w[4], v)) return Usage("set pref int KEY VALUE");
            world_.prefs().SetInt(w[3], v);
            return {};
        }
        if (n == 5 && w[1] == "pref" && w[2] == "float") {
            float v;
            if (!ParseFloat(w[4], v)) return Usage("set pref float KEY VALUE");
            world_.prefs().SetFloat(w[3], v);
            return {};
        }
        return Usage("set pref int|float KEY VALUE");
    }
    if (cmd == "screenshot") {
        if (n != 2) return Usage("screenshot FILE.png");
        Display* display = world_.Get<Display>();
        if (!display) return "screenshot: no renderer in this build";
        if (!display->SaveScreenshot(w[1])) return "screenshot: could not write " + w[1];
        return {};
    }
    if (cmd == "wait") {
        // wait until active PATH [true|false] MAXSECONDS
        float maxS;
        if (n < 5 || n > 6 || w[1] != "until" || w[2] != "active" || !ParseFloat(w.back(), maxS) ||
            maxS < 0 || (n == 6 && w[4] != "true" && w[4] != "false"))
            return Usage("wait until active PATH [true|false] MAXSECONDS");
        bool want = n == 6 ? w[4] == "true" : true;
        int limit = int(std::ceil(maxS * 60.0f));
        for (int i = 0; i <= limit; ++i) {
            SceneObject* o = world_.Find(w[3]);
            if ((o && o->activeInHierarchy()) == want) return {};
            Frames(1);
        }
        return "wait until active " + w[3] + ": still " + (want ? "not active" : "active") + " after " +
               w.back() + " s";
    }
    if (cmd == "expect") {
        if (n < 2) return Usage("expect WHAT ...");
        const std::string& what = w[1];
        if (what == "active") {
            if (n != 4 || (w[3] != "true" && w[3] != "false")) return Usage("expect active PATH true|false");
            SceneObject* o = world_.Find(w[2]);
            // A path that names nothing fails either way: a mistyped path must not
            // pass as "not active" (`expect missing` checks that an object is gone).
            if (!o) return "expect active " + w[2] + ": expected " + w[3] + ", found no such object";
            bool found = o->activeInHierarchy();
            bool want = w[3] == "true";
            if (found != want)
                return "expect active " + w[2] + ": expected " + w[3] + ", found " +
                       (found ? "true" : "false");
            return {};
        }
        if (what == "exists" || what == "missing") {
            if (n != 3) return Usage("expect exists|missing PATH");
            bool exists = world_.Find(w[2]) != nullptr;
            if (exists != (what == "exists"))
                return "expect " + what + " " + w[2] + ": the object " +
                       (exists ? "exists" : "does not exist");
            return {};
        }
        if (what == "count") {
            int k;
            if (n != 4 || !ParseInt(w[3], k)) return Usage("expect count PATH N  (children of PATH)");
            SceneObject* o = world_.Find(w[2]);
            if (!o) return "expect count " + w[2] + ": no such object";
            int live = 0;
            for (const auto& c : o->children())
                if (!c->destroyPending()) ++live;
            if (live != k)
                return "expect count " + w[2] + ": expected " + w[3] + " children, found " +
                       std::to_string(live);
            return {};
        }
        if (what == "child") {
            // expect child PATH INDEX NAME
            int k;
            if (n != 5 || !ParseInt(w[3], k)) return Usage("expect child PATH INDEX NAME");
            SceneObject* o = world_.Find(w[2]);
            if (!o) return "expect child " + w[2] + ": no such object";
            std::vector<SceneObject*> live;
            for (const auto& c : o->children())
                if (!c->destroyPending()) live.push_back(c.get());
            if (k < 0 || size_t(k) >= live.size())
                return "expect child " + w[2] + " " + w[3] + ": only " + std::to_string(live.size()) +
                       " children";
            if (live[size_t(k)]->name != w[4])
                return "expect child " + w[2] + " " + w[3] + ": expected " + Quote(w[4]) + ", found " +
                       Quote(live[size_t(k)]->name);
            return {};
        }
        if (what == "text") {
            if (n != 4) return Usage("expect text PATH \"TEXT\"");
            SceneObject* o = world_.Find(w[2]);
            if (!o) return "expect text " + w[2] + ": no such object";
            auto text = UiSystem::LabelText(*o);
            if (!text) return "expect text " + w[2] + ": the object has no text label";
            if (*text != w[3])
                return "expect text " + w[2] + ": expected " + Quote(w[3]) + ", found " + Quote(*text);
            return {};
        }
        if (what == "pref") {
            if (n == 4 && w[2] == "missing") {
                if (world_.prefs().HasKey(w[3])) return "expect pref missing " + w[3] + ": the key is set";
                return {};
            }
            if (n != 5 || (w[2] != "int" && w[2] != "float"))
                return Usage("expect pref int|float KEY VALUE | expect pref missing KEY");
            if (!world_.prefs().HasKey(w[3]))
                return "expect pref " + w[2] + " " + w[3] + ": expected " + w[4] + ", found no such key";
            if (w[2] == "int") {
                int want;
                if (!ParseInt(w[4], want)) return Usage("expect pref int KEY VALUE");
                int got = world_.prefs().GetInt(w[3], INT32_MIN);
                if (got != want)
                    return "expect pref int " + w[3] + ": expected " + w[4] + ", found " +
                           std::to_string(got);
            } else {
                float want;
                if (!ParseFloat(w[4], want)) return Usage("expect pref float KEY VALUE");
                float got = world_.prefs().GetFloat(w[3], NAN);
                if (!(std::fabs(got - want) <= 1e-6f * std::max(1.0f, std::fabs(want)))) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%.9g", double(got));
                    return "expect pref float " + w[3] + ": expected " + w[4] + ", found " + buf;
                }
            }
            return {};
        }
        if (what == "log" || what == "nolog") {
            if (n != 3) return Usage("expect log|nolog \"TEXT\"");
            bool has = world_.log.Contains(w[2]);
            if (what == "log" && !has) return "expect log: no log line contains " + Quote(w[2]);
            if (what == "nolog" && has) return "expect nolog: a log line contains " + Quote(w[2]);
            return {};
        }
        if (what == "logcount") {
            int k;
            if (n != 4 || !ParseInt(w[3], k)) return Usage("expect logcount \"TEXT\" N");
            int c = world_.log.Count(w[2]);
            if (c != k)
                return "expect logcount " + Quote(w[2]) + ": expected " + w[3] + ", found " +
                       std::to_string(c);
            return {};
        }
        if (what == "scene") {
            if (n != 3) return Usage("expect scene NAME");
            if (world_.sceneName() != w[2])
                return "expect scene: expected " + w[2] + ", found " + world_.sceneName();
            return {};
        }
        if (what == "position") {
            // expect position PATH x|y VALUE TOLERANCE  (world units, or canvas units for interface objects)
            float v, tol;
            if (n != 6 || (w[3] != "x" && w[3] != "y") || !ParseFloat(w[4], v) || !ParseFloat(w[5], tol))
                return Usage("expect position PATH x|y VALUE TOLERANCE");
            SceneObject* o = world_.Find(w[2]);
            if (!o) return "expect position " + w[2] + ": no such object";
            Vec3 p = o->WorldPosition();
            float got = w[3] == "x" ? p.x : p.y;
            if (std::fabs(got - v) > tol) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.4f", double(got));
                return "expect position " + w[2] + " " + w[3] + ": expected " + w[4] + " ± " + w[5] +
                       ", found " + buf;
            }
            return {};
        }
        if (what == "anim") {
            // expect anim PATH PARAMETER true|false
            if (n != 5 || (w[4] != "true" && w[4] != "false"))
                return Usage("expect anim PATH PARAMETER true|false");
            SceneObject* o = world_.Find(w[2]);
            Animator* a = o ? o->Get<Animator>() : nullptr;
            if (!a)
                return "expect anim " + w[2] + ": " +
                       (o ? "the object has no animation controller" : "no such object");
            if (!a->HasParameter(w[3])) return "expect anim " + w[2] + ": no parameter " + Quote(w[3]);
            bool got = a->GetBool(w[3]);
            if (got != (w[4] == "true"))
                return "expect anim " + w[2] + " " + w[3] + ": expected " + w[4] + ", found " +
                       (got ? "true" : "false");
            return {};
        }
        if (what == "state") {
            if (n != 4) return Usage("expect state PATH STATE");
            SceneObject* o = world_.Find(w[2]);
            Animator* a = o ? o->Get<Animator>() : nullptr;
            if (!a)
                return "expect state " + w[2] + ": " +
                       (o ? "the object has no animation controller" : "no such object");
            if (a->CurrentStateName() != w[3])
                return "expect state " + w[2] + ": expected " + Quote(w[3]) + ", found " +
                       Quote(a->CurrentStateName());
            return {};
        }
        auto it = commands_.find(what);
        if (it != commands_.end()) return it->second(std::vector<std::string>(w.begin() + 2, w.end()));
        return "unknown check \"" + what + "\"";
    }
    auto it = commands_.find(cmd);
    if (it != commands_.end()) return it->second(std::vector<std::string>(w.begin() + 1, w.end()));
    return "unknown command \"" + cmd + "\"";
}

}  // namespace eng
