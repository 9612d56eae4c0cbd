// The script runner: plays a script of input and checks against the real game,
// frame by frame on the fixed clock, as a player would (docs/scripting.md has
// the language). Each line is read against the command table (ScriptTable),
// whose rows come from the engine's subsystems (engine/script/*Commands.cpp)
// and from the game. Taps and fingers are hit-tested like real ones, so a
// hidden or covered button does not get them. A script may play another with
// `run FILE`. The first failed check stops the run with "file:line: what was
// expected, what was found" ("outer.jxs:3 > inner.jxs:7: ..." inside a `run`).
//
// Owned by app/main.cpp for a `--script` run, or by a test.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/script/ScriptTable.h"

namespace eng {

class World;

class ScriptRunner {
  public:
    // `frame` advances the game by one frame (the app's full frame, drawing included).
    // The engine's rows are in the table from the start.
    ScriptRunner(World& world, std::function<void()> frame);

    // The command table; the game adds its own rows here.
    ScriptTable& table() { return table_; }

    // Runs the whole script; 0 when every check passed, 1 at the first failure.
    int Run(const std::filesystem::path& file);
    // Runs script text (for tests); `name` is used in messages, `dir` is where
    // `run FILE` looks (the working folder when empty).
    int RunText(const std::string& text, const std::string& name, const std::filesystem::path& dir = {});
    const std::string& failure() const { return failure_; }

    static std::vector<std::string> Tokenize(const std::string& line, std::string& error);

    // --- For the rows of the table ---
    World& world() { return world_; }
    // Runs n frames (fewer if the game asks to quit).
    void Frames(int n);
    // Whole frames for S seconds of the fixed clock, rounded up (S within the table's bounds).
    static int SecondsToFrames(double seconds);
    // Why a pointer at `p` would not land on the object at `path`, or empty when it would.
    std::string MissesObject(Vec2 p, const std::string& path, const std::string& what);
    // A tap of the mouse pointer: down, one frame, up, one frame. With a path,
    // it must land on that object (or inside it).
    std::string Tap(Vec2 p, const std::string& expectPath);
    // Plays another script file, relative to the folder of the one playing now.
    std::string RunNested(const std::string& file);

    // Where `screenshot FILE` writes a relative FILE (the working folder when
    // empty); the folder is made when the first picture goes into it.
    void SetScreenshotDir(const std::filesystem::path& dir) { screenshotDir_ = dir; }
    std::filesystem::path ScreenshotPath(const std::string& file) const;

  private:
    // Plays the lines of one script; "" or its failure "name:line: ...".
    std::string Play(const std::string& text, const std::string& name, const std::filesystem::path& dir);
    // Reads a script file into `text`; an error text when it cannot.
    static std::string Read(const std::filesystem::path& file, std::string& text);

    World& world_;
    std::function<void()> frame_;
    ScriptTable table_;
    std::string failure_;
    int checks_ = 0;
    std::vector<std::filesystem::path> dirs_;  // the folders of the scripts playing, outermost first
    bool nestedFailed_ = false;                // the last `run` failed inside the other script
    std::filesystem::path screenshotDir_;      // for relative screenshot names; empty: the working folder
};

}  // namespace eng
