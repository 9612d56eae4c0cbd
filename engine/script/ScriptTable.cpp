/*
 * Turns the words of one script line into a call of the matching row's function. Execute finds the
 * longest row name the line starts with, picks the row of that name whose argument count fits, and
 * has Parse convert the remaining words by the row's ArgSpecs before the function runs. The
 * builders at the top make those specs, and the usage messages are put together from the same
 * rows. A returned error text is empty on success.
 */
#include "engine/script/ScriptTable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/scene/World.h"
#include "engine/script/ScriptRunner.h"

namespace eng {

ArgSpec PathArg(std::string name) {
    ArgSpec a;
    a.kind = ArgKind::Object;
    a.name = std::move(name);
    return a;
}

ArgSpec TextArg(std::string name) {
    ArgSpec a;
    a.kind = ArgKind::Text;
    a.name = std::move(name);
    return a;
}

ArgSpec IntArg(std::string name, double lo, double hi) {
    ArgSpec a;
    a.kind = ArgKind::Int;
    a.name = std::move(name);
    a.lo = lo;
    a.hi = hi;
    return a;
}

ArgSpec FloatArg(std::string name, double lo, double hi) {
    ArgSpec a = IntArg(std::move(name), lo, hi);
    a.kind = ArgKind::Float;
    return a;
}

ArgSpec KeyArg(std::string name) {
    ArgSpec a;
    a.kind = ArgKind::Key;
    a.name = std::move(name);
    return a;
}

ArgSpec BoolArg() {
    ArgSpec a;
    a.kind = ArgKind::Bool;
    a.name = "true|false";
    return a;
}

ArgSpec WordArg(std::vector<std::string> words) {
    ArgSpec a;
    a.kind = ArgKind::Word;
    // The usage name is the choices joined by bars, so on and off give on|off; it must be built
    // before words is moved from.
    for (const auto& w : words) a.name += (a.name.empty() ? "" : "|") + w;
    a.words = std::move(words);
    return a;
}

ArgSpec Optional(ArgSpec a) {
    a.optional = true;
    return a;
}

namespace {

std::vector<std::string> SplitName(const std::string& name) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < name.size()) {
        size_t j = name.find(' ', i);
        if (j == std::string::npos) j = name.size();
        if (j > i) out.push_back(name.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

bool StartsWith(const std::vector<std::string>& words, const std::vector<std::string>& prefix, size_t from) {
    if (words.size() < from + prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (words[from + i] != prefix[i]) return false;
    return true;
}

// Ten significant digits print the int limits whole, as 2147483647, and add no trailing zeros, so
// 3600 stays 3600 where std::to_string would give 3600.000000.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A whole word that strtod/strtoll read to its end, with no leading space.
bool ReadDouble(const std::string& s, double& out) {
    if (s.empty() || s[0] == ' ' || s[0] == '\t') return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod accepts inf and nan as whole words. The finite test matters most for nan, which would
    // pass Parse's range check because both comparisons are false.
    return end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(out);
}

bool ReadInt(const std::string& s, long long& out) {
    if (s.empty() || s[0] == ' ' || s[0] == '\t') return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return end == s.c_str() + s.size() && errno != ERANGE;
}

std::string RangeText(const ArgSpec& a) {
    return "from " + Number(a.lo) + " to " + Number(a.hi);
}

}  // namespace

void ScriptTable::Add(ScriptCommand row) {
    // Execute holds references into rows_ while a row's function runs, and growing the vector may
    // move the rows, so add them between lines, not from within a command.
    rows_.push_back(std::move(row));
}

std::string ScriptTable::Usage(const std::string& name) const {
    std::string out;
    for (const auto& r : rows_) {
        if (r.name != name) continue;
        std::string form = r.name;
        for (const auto& a : r.args) form += a.optional ? " [" + a.name + "]" : " " + a.name;
        out += (out.empty() ? "" : " | ") + form;
    }
    return "usage: " + out;
}

// Relies on Execute having checked the word count, since row.args[k] is not bounds-checked. Values
// are pushed in argument order, so a left-off optional argument leaves the list shorter, which is
// what ScriptArgs::Has tests.
std::string ScriptTable::Parse(ScriptRunner& runner, const ScriptCommand& row,
                               const std::vector<std::string>& words, ScriptArgs& out) const {
    out.values_.clear();
    const size_t nameWords = SplitName(row.name).size();
    for (size_t k = 0; nameWords + k < words.size(); ++k) {
        const ArgSpec& a = row.args[k];
        const std::string& w = words[nameWords + k];
        ArgValue v;
        v.text = w;
        auto bad = [&](const std::string& what) {
            return row.name + ": " + a.name + " must be " + what + ", not \"" + w + "\"; " + Usage(row.name);
        };
        switch (a.kind) {
            case ArgKind::Text:
                break;
            case ArgKind::Object: {
                // The line up to this path names the failure: "expect alpha /A/B: no such object".
                std::string where;
                for (size_t i = 0; i <= nameWords + k; ++i) where += (i > 0 ? " " : "") + words[i];
                v.object = runner.world().Find(w);
                if (!v.object) return where + ": no such object";
                if (a.find) {
                    // Kept as a Behaviour pointer; ScriptArgs::Get casts it back unchecked, so a
                    // row's function must ask for the same type that was given to PathWith.
                    v.behaviour = a.find(*v.object);
                    if (!v.behaviour) return where + ": the object has no " + a.behaviourName;
                }
                break;
            }
            case ArgKind::Int:
                // ScriptArgs::Int narrows to int, so a row's bounds must stay within its range, as
                // IntArg's defaults do. The value is also stored in f, so Float and Double work on
                // a whole number.
                if (!ReadInt(w, v.i) || double(v.i) < a.lo || double(v.i) > a.hi)
                    return bad("a whole number " + RangeText(a));
                v.f = double(v.i);
                break;
            case ArgKind::Float:
                if (!ReadDouble(w, v.f) || v.f < a.lo || v.f > a.hi) return bad("a number " + RangeText(a));
                break;
            case ArgKind::Key:
                v.key = KeyFromName(w);
                if (v.key == Key::None) return "unknown key " + w;
                break;
            case ArgKind::Bool:
                if (w != "true" && w != "false")
                    return row.name + ": expected true|false, not \"" + w + "\"; " + Usage(row.name);
                v.b = w == "true";
                break;
            case ArgKind::Word: {
                bool found = false;
                for (const auto& choice : a.words) found = found || choice == w;
                if (!found)
                    return row.name + ": expected " + a.name + ", not \"" + w + "\"; " + Usage(row.name);
                break;
            }
        }
        out.values_.push_back(std::move(v));
    }
    return {};
}

// words must hold at least one entry, as w[0] is read unchecked. counted stays false until a row's
// arguments have parsed, so a line refused earlier is not taken for a check.
std::string ScriptTable::Execute(ScriptRunner& runner, const std::vector<std::string>& words,
                                 bool& counted) const {
    counted = false;
    // The rows with the longest name the line starts with; `onlyChecks` for a
    // check written without its "expect".
    auto longest = [&](const std::vector<std::string>& w, bool onlyChecks) -> const std::string* {
        const std::string* best = nullptr;
        size_t bestWords = 0;
        for (const auto& r : rows_) {
            if (onlyChecks && !r.check) continue;
            std::vector<std::string> name = SplitName(r.name);
            // The strict comparison keeps the first of several equal names, which is enough
            // because the argument count picks among those rows later.
            if (name.size() > bestWords && StartsWith(w, name, 0)) {
                best = &r.name;
                bestWords = name.size();
            }
        }
        return best;
    };
    std::vector<std::string> w = words;
    const std::string* name = longest(w, false);
    // For example, alpha /A 1 is retried as expect alpha /A 1. A row that matches as written wins,
    // and w is replaced only when the retry succeeds, so the messages below quote the line as
    // typed.
    if (!name && w[0] != "expect") {
        std::vector<std::string> withExpect = {"expect"};
        withExpect.insert(withExpect.end(), w.begin(), w.end());
        if ((name = longest(withExpect, true))) w = std::move(withExpect);
    }
    if (!name) {
        // No row's whole name: the usage of the rows that share the most leading words.
        size_t shared = 0;
        for (const auto& r : rows_) {
            std::vector<std::string> n = SplitName(r.name);
            size_t k = 0;
            while (k < n.size() && k < w.size() && n[k] == w[k]) ++k;
            shared = std::max(shared, k);
        }
        if (w.size() == 1 && w[0] == "expect") return "usage: expect WHAT ...";
        if (w[0] == "expect" && shared < 2) return "unknown check \"" + w[1] + "\"";
        if (shared == 0) return "unknown command \"" + w[0] + "\"";
        // With a row named set pref int, the line set pref x shares two words with it, so the
        // prefix is set pref and the rows beginning with that are listed.
        std::vector<std::string> prefix(w.begin(), w.begin() + long(shared));
        std::string out, last;
        for (const auto& r : rows_)
            if (r.name != last && StartsWith(SplitName(r.name), prefix, 0)) {
                std::string u = Usage(r.name).substr(7);  // without "usage: "
                if (out.find(u) == std::string::npos) out += (out.empty() ? "" : " | ") + u;
                last = r.name;
            }
        return "usage: " + out;
    }
    const size_t nameWords = SplitName(*name).size();
    const size_t given = w.size() - nameWords;
    for (const auto& r : rows_) {
        if (r.name != *name) continue;
        size_t required = 0;
        for (const auto& a : r.args) required += a.optional ? 0 : 1;
        // A row with one required and one optional argument takes one or two words. The first row
        // that fits is final: if its arguments fail to parse, no other row is tried.
        if (given < required || given > r.args.size()) continue;
        ScriptArgs args;
        if (std::string err = Parse(runner, r, w, args); !err.empty()) return err;
        counted = r.check;
        return r.run(runner, args);
    }
    return Usage(*name);
}

}  // namespace eng
