/*
 * Plays a script by splitting its text into lines and each line into words, which go to the
 * command table; the table's functions call back into the runner to advance frames, tap or play a
 * further script. Errors travel as strings, empty meaning success, and the first one ends the run.
 * RunText resets the check count and the folder stack before calling Play; RunNested enters Play
 * again without that reset, so one run's scripts share both.
 */
#include "engine/script/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/scene/World.h"
#include "engine/script/ScriptCommands.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {
// How deep `run` may nest: far more than any real use, and a script that runs
// itself stops with a clear message instead of overflowing the stack.
constexpr size_t kMaxNesting = 16;
}  // namespace

ScriptRunner::ScriptRunner(World& world, std::function<void()> frame)
    : world_(world), frame_(std::move(frame)) {
    AddSceneCommands(table_);
    AddPrefsCommands(table_);
    AddInputCommands(table_);
    AddUiChecks(table_);
    AddAnimChecks(table_);
}

// Splits at blanks. A quote or # is special only where a word begins, so a#b is one word, while
// "a"b gives two, a and b. A quoted "" is kept as an empty word. On success error is left
// untouched, so the caller must pass it in empty.
std::vector<std::string> ScriptRunner::Tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Files are read in binary, so a CRLF line still ends in \r here; counting it as a blank
        // keeps it out of the last word.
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

std::string ScriptRunner::Read(const std::filesystem::path& file, std::string& text) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return "is a folder, not a script";
    // A device or a pipe ("run /dev/zero") may never end, and would be read into memory whole.
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
        return "is not a file, not a script";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot open the script";
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return "cannot read the script";
    text = ss.str();
    return {};
}

int ScriptRunner::Run(const std::filesystem::path& file) {
    std::string text;
    if (std::string err = Read(file, text); !err.empty()) {
        failure_ = file.string() + ": " + err;
        std::fprintf(stderr, "FAILED %s\n", failure_.c_str());
        return 1;
    }
    return RunText(text, file.filename().string(), file.parent_path());
}

int ScriptRunner::RunText(const std::string& text, const std::string& name,
                          const std::filesystem::path& dir) {
    checks_ = 0;
    dirs_.clear();
    failure_ = Play(text, name, dir);
    if (!failure_.empty()) {
        std::fprintf(stderr, "FAILED %s\n", failure_.c_str());
        return 1;
    }
    std::fprintf(stderr, "script %s: %d checks passed\n", name.c_str(), checks_);
    return 0;
}

std::string ScriptRunner::Play(const std::string& text, const std::string& name,
                               const std::filesystem::path& dir) {
    // RunNested resolves relative names against the last entry and takes the size as the nesting
    // depth, so this push must be matched by the pop below; leave the loop by break, not return.
    dirs_.push_back(dir);
    std::istringstream lines(text);
    std::string line, failure;
    int lineNo = 0;
    while (failure.empty() && std::getline(lines, line)) {
        ++lineNo;
        std::string err;
        auto words = Tokenize(line, err);
        // Execute reads the first word unchecked, so blank and comment lines must stop here; they
        // have already been counted in lineNo.
        if (err.empty() && words.empty()) continue;
        bool counted = false;
        if (err.empty()) err = table_.Execute(*this, words, counted);
        if (counted && err.empty()) ++checks_;
        if (!err.empty()) {
            // A failure inside a `run` already says where: chain the two places.
            bool nested = std::exchange(nestedFailed_, false);
            failure = name + ":" + std::to_string(lineNo) + (nested ? " > " : ": ") + err;
        }
        // Tested after the failure is recorded, so an error on the quitting line still counts.
        // Otherwise the remaining lines are skipped without failing, and an enclosing script stops
        // at its own test here.
        if (world_.quitRequested()) break;
    }
    dirs_.pop_back();
    return failure;
}

std::filesystem::path ScriptRunner::ScreenshotPath(const std::string& file) const {
    std::filesystem::path path(file);
    if (screenshotDir_.empty() || path.is_absolute()) return path;
    return screenshotDir_ / path;
}

std::string ScriptRunner::RunNested(const std::string& file) {
    std::filesystem::path path = file;
    if (path.is_relative() && !dirs_.empty()) path = dirs_.back() / path;
    if (dirs_.size() >= kMaxNesting)
        return "run " + file + ": scripts nest more than " + std::to_string(kMaxNesting) +
               " deep (does a script run itself?)";
    std::string text;
    if (std::string err = Read(path, text); !err.empty())
        return "run " + file + ": " + path.string() + " " + err;
    std::string failure = Play(text, path.filename().string(), path.parent_path());
    // Tells the enclosing Play that the text already begins with a place. The early returns above
    // do not set it, since their text carries none.
    nestedFailed_ = !failure.empty();
    return failure;
}

void ScriptRunner::Frames(int n) {
    for (int i = 0; i < n && !world_.quitRequested(); ++i) frame_();
}

int ScriptRunner::SecondsToFrames(double seconds) {
    // The small slack keeps a rounded decimal from costing a frame: 0.016667 s is 1.00002 frames
    // and gives 1, not 2. 0.51 s is 30.6 frames and gives 31; 0 gives 0.
    return int(std::ceil(seconds * 60.0 - 1e-4));
}

std::string ScriptRunner::MissesObject(Vec2 p, const std::string& path, const std::string& what) {
    UiSystem* ui = world_.Get<UiSystem>();
    if (!ui) return "no interface layer to tap on";
    SceneObject* target = world_.Find(path);
    SceneObject* hit = ui->HitTest(p);
    // Climbing from the hit object lets a child, such as a label on a button, count as its parent.
    // A null target matches nothing, as o is non-null inside the loop.
    for (SceneObject* o = hit; o; o = o->parent())
        if (o == target) return {};
    return what + ": the tap at (" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) +
           ") lands on " + (hit ? hit->Path() : std::string("nothing that takes taps")) +
           ", not on the object";
}

std::string ScriptRunner::Tap(Vec2 p, const std::string& expectPath) {
    if (!world_.Get<UiSystem>()) return "no interface layer to tap on";
    if (!expectPath.empty())
        if (std::string err = MissesObject(p, expectPath, "tap " + expectPath); !err.empty()) return err;
    // Press and release get a frame each, so the game can see the pointer down before it goes up.
    // If it quits in between, the release is still sent.
    world_.input.PointerDown(Input::kMouse, p);
    Frames(1);
    world_.input.PointerUp(Input::kMouse, p);
    Frames(1);
    return {};
}

}  // namespace eng
