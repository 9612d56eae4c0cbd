// The script runner: plays a script of input and checks against the real game,
// frame by frame on the fixed clock, as a player would (docs/scripting.md has
// the language). Taps are hit-tested like real ones, so a hidden or covered
// button does not get them. The first failed check stops the run with
// "file:line: what was expected, what was found".
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

class World;

class ScriptRunner {
  public:
    // `frame` advances the game by one frame (the app's full frame, drawing included).
    ScriptRunner(World& world, std::function<void()> frame);

    // A command of the game's own (for example "bag"): gets the words after its
    // name; returns an error text, empty when it passed.
    using Command = std::function<std::string(const std::vector<std::string>& args)>;
    void AddCommand(const std::string& name, Command fn);

    // Runs the whole script; 0 when every check passed, 1 at the first failure.
    int Run(const std::filesystem::path& file);
    // Runs script text (for tests); `name` is used in messages.
    int RunText(const std::string& text, const std::string& name);
    const std::string& failure() const { return failure_; }

    static std::vector<std::string> Tokenize(const std::string& line, std::string& error);

  private:
    std::string Execute(const std::vector<std::string>& words);
    std::string Tap(float x, float y, const std::string& expectPath);
    void Frames(int n);

    World& world_;
    std::function<void()> frame_;
    std::map<std::string, Command> commands_;
    std::string failure_;
};

}  // namespace eng
