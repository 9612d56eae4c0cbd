// The table of script commands and checks: each row names its words
// ("expect alpha"), the kinds of its arguments (an object path, a whole number
// in a range, a number, a text, a key, true|false, one of some words) and the
// function that runs it. The table reads a line's words against the rows, turns
// the arguments into values and writes every usage, "no such object" and
// "has no X" message, so a row's function only does its own work.
//
// Sections: argument kinds · parsed arguments · rows · the table.
// The runner fills the engine's rows (engine/script/*Commands.cpp); the game
// adds its own rows through ScriptRunner::table().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"

namespace eng {

class ScriptRunner;

// --- Argument kinds ---

enum class ArgKind {
    Object,  // a path that must name an object of the live scene (optionally carrying a behaviour)
    Text,    // any word, kept as written (paths that may name nothing, keys, labels, file names)
    Int,     // a whole number within [lo, hi]
    Float,   // a finite number within [lo, hi]
    Key,     // a key name (Input's KeyFromName)
    Bool,    // true or false
    Word,    // one of a fixed set of words
};

struct ArgSpec {
    ArgKind kind = ArgKind::Text;
    std::string name;  // as the usage shows it: PATH, N, "TEXT"
    double lo = 0, hi = 0;
    std::vector<std::string> words;  // Word: the choices
    // Object with a behaviour: its name for "the object has no X", and how to find it.
    std::string behaviourName;
    std::function<Behaviour*(SceneObject&)> find;
    bool optional = false;  // may be left off (only at the end of a row)
};

// The largest seconds a script may wait or hold in one command, and its frame
// count (an hour of the fixed 1/60 s clock, 216,000 frames): far beyond any
// scene's longest wait, small enough that a mistyped `seconds 1e9` is refused
// instead of running for days, and well inside a 32-bit frame count.
inline constexpr double kMaxScriptSeconds = 3600;
inline constexpr int kMaxScriptFrames = int(kMaxScriptSeconds) * 60;
// Canvas points a tap may name: the canvas is ±960 × ±540, so this reaches far
// into the letterbox bars on any screen while refusing nonsense.
inline constexpr double kMaxCanvasCoordinate = 10000;

ArgSpec PathArg(std::string name = "PATH");
// A path to an object that carries a T, found as `o.Get<T>()`; `what` names T in messages.
template <class T>
ArgSpec PathWith(std::string what, std::string name = "PATH");
ArgSpec TextArg(std::string name);
ArgSpec IntArg(std::string name, double lo = -2147483648.0, double hi = 2147483647.0);
ArgSpec FloatArg(std::string name, double lo = -3.4e38, double hi = 3.4e38);
ArgSpec KeyArg(std::string name = "KEY");
ArgSpec BoolArg();
ArgSpec WordArg(std::vector<std::string> words);
ArgSpec Optional(ArgSpec a);

// --- Parsed arguments ---

struct ArgValue {
    std::string text;  // the word as written
    SceneObject* object = nullptr;
    Behaviour* behaviour = nullptr;
    long long i = 0;
    double f = 0;
    Key key = Key::None;
    bool b = false;
};

class ScriptArgs {
  public:
    size_t size() const { return values_.size(); }
    bool Has(size_t i) const { return i < values_.size(); }
    const std::string& Text(size_t i) const { return values_.at(i).text; }
    SceneObject& Object(size_t i) const { return *values_.at(i).object; }
    template <class T>
    T& Get(size_t i) const {
        return *static_cast<T*>(values_.at(i).behaviour);
    }
    int Int(size_t i) const { return int(values_.at(i).i); }
    float Float(size_t i) const { return float(values_.at(i).f); }
    double Double(size_t i) const { return values_.at(i).f; }
    eng::Key Key(size_t i) const { return values_.at(i).key; }
    bool Bool(size_t i) const { return values_.at(i).b; }

  private:
    friend class ScriptTable;
    std::vector<ArgValue> values_;
};

// --- Rows ---

// Returns an error text, empty when the command ran or the check held.
using ScriptFn = std::function<std::string(ScriptRunner&, const ScriptArgs&)>;

struct ScriptCommand {
    std::string name;  // its words: "frames", "expect alpha", "set pref int"
    std::vector<ArgSpec> args;
    ScriptFn run;
    // A check counts towards "N checks passed"; one named "expect X" may also
    // be written without its "expect".
    bool check = false;
};

// --- The table ---

class ScriptTable {
  public:
    // Adds a row. Several rows may share a name if their argument counts differ.
    void Add(ScriptCommand row);
    // Reads a line's words against the rows and runs the one that fits.
    // `counted` is set when the row is a check.
    std::string Execute(ScriptRunner& runner, const std::vector<std::string>& words, bool& counted) const;
    // "usage: frames N" for every row named `name`, joined with " | ".
    std::string Usage(const std::string& name) const;
    const std::vector<ScriptCommand>& rows() const { return rows_; }

  private:
    // Reads the words after the row's name into `out`; an error text when one does not fit.
    std::string Parse(ScriptRunner& runner, const ScriptCommand& row, const std::vector<std::string>& words,
                      ScriptArgs& out) const;
    std::vector<ScriptCommand> rows_;
};

template <class T>
ArgSpec PathWith(std::string what, std::string name) {
    ArgSpec a = PathArg(std::move(name));
    a.behaviourName = std::move(what);
    a.find = [](SceneObject& o) -> Behaviour* { return o.Get<T>(); };
    return a;
}

}  // namespace eng
