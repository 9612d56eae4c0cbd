// The script runner against a small scene of its own: a script that uses every
// command passes; each kind of failed check, bad command and bad line stops the
// run at its line with "file:line:" and what was expected and found; the
// tokenizer's quoting. The fixture adds the World's interface layer, so taps
// are hit-tested for real and text checks read real labels.
#include "tests/engine/core_fixture.h"

#include "engine/script/ScriptRunner.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/UiBehaviours.h"
#include "engine/ui/UiSystem.h"

namespace {

using coretest::CoreTest;
using Strings = std::vector<std::string>;

// Counts releases of the pointer over it in the preference "taps_NAME" (its
// object's Image takes the pointer).
class TapButton : public eng::Behaviour {
  public:
    // The hit test uses the pointer's position in the frame of release, so where the press began
    // plays no part. When another object lies on top, HitTest gives that object and the count
    // stays untouched. That is how a covered button ends up with no key at all rather than a zero.
    void OnTick() override {
        // Looked up on each tick and checked for null because ATapNeedsAnInterfaceLayer removes
        // the UiSystem while scenes holding this behaviour still run.
        eng::UiSystem* ui = world().Get<eng::UiSystem>();
        if (!Input().PointerReleasedThisFrame() || !ui) return;
        if (ui->HitTest(Input().PointerPosition()) != &object()) return;
        std::string key = "taps_" + object().name;
        Prefs().SetInt(key, Prefs().GetInt(key, 0) + 1);
    }
};

// Walks with the horizontal axis at 5 units a second; counts Space presses.
class KeyMover : public eng::Behaviour {
  public:
    // Movement is scaled by the frame time, so distance depends on how long a key is held. One
    // second of Right gives +5, and 30 frames of Left then take back 2.5, which the script checks
    // as x 2.5, so a frame is 1/60 s.
    void OnTick() override {
        auto& p = object().localPosition;
        p.x += Input().GetAxisRawHorizontal() * 5 * Time().deltaTime();
        if (Input().GetKeyDown(eng::Key::Space)) {
            // The key does not exist until the first press. A script that never presses Space
            // therefore gets "no such key" from `expect pref int spaces`, while the fixture's own
            // `expect spaces` reads the default and reports 0.
            Prefs().SetInt("spaces", Prefs().GetInt("spaces", 0) + 1);
            // Written once per press, which `expect logcount "space pressed" 1` relies on.
            Log().Info("space pressed");
        }
    }
};

// Shows `reveal` after `delay` seconds.
class Revealer : public eng::Behaviour {
  public:
    // Filled from the path "/Late" in the scene text; it may be unset, so Reveal checks it before
    // use.
    eng::Ref<eng::SceneObject> reveal;
    float delay = 3;
    static void DescribeFields(eng::Fields<Revealer>& f) {
        f.Field("reveal", &Revealer::reveal);
        f.Field("delay", &Revealer::delay);
    }
    // The delay is counted from the start of this object, not from the line of the script that
    // waits for it.
    void OnStart() override { StartRoutine(Reveal()); }
    eng::Routine Reveal() {
        // Suspends the routine while frames go on, so the script can observe /Late as hidden first
        // and as shown later.
        co_await eng::Seconds{delay};
        if (reveal) reveal->SetActive(true);
    }
};

// Operations a script can `call`, one of each argument kind; each call is
// counted in the preference "opcalls", so a refused call can be told apart.
class Counter : public eng::Behaviour {
  public:
    // Each operation is bound to a method whose parameter type decides what a script may pass:
    // int, float, string, bool or nothing. The refusal messages in the fail cases follow these
    // types, so changing a signature here changes the expected texts there.
    static void DescribeFields(eng::Fields<Counter>& f) {
        f.Op("Add", &Counter::Add);
        f.Op("Scale", &Counter::Scale);
        f.Op("Say", &Counter::Say);
        f.Op("Toggle", &Counter::Toggle);
        f.Op("Reset", &Counter::Reset);
    }
    void Add(int n) { Set("count", Prefs().GetInt("count", 0) + n); }
    // Nothing is multiplied: the factor is only stored under "scale". The count is written back
    // unchanged just to pass through Set and be tallied in "opcalls".
    void Scale(float k) { Prefs().SetFloat("scale", k), Set("count", Prefs().GetInt("count", 0)); }
    // Leaves its trace in the log, where the script looks for "counter says hello". Rewriting the
    // count with its own value again serves only the tally.
    void Say(const std::string& w) {
        Log().Info("counter says " + w), Set("count", Prefs().GetInt("count", 0));
    }
    void Toggle(bool on) { Set("on", on ? 1 : 0); }
    void Reset() { Set("count", 0); }

  private:
    // The one place that raises "opcalls". An operation added here has to go through it, or the
    // fail cases could not notice that a refused call had run after all.
    void Set(const std::string& key, int v) {
        Prefs().SetInt(key, v);
        Prefs().SetInt("opcalls", Prefs().GetInt("opcalls", 0) + 1);
    }
};

// The order of Canvas's children matters: Ok is child 0, Title is child 4, and the inactive Gone
// still counts towards the five. Cover comes after Covered, shares its position and is larger (300
// by 200 against 200 by 100), so a tap at (400, 0) lands on Cover. Moving or adding a child breaks
// the count, child and tap checks.
constexpr const char* kScene = R"({"objects": [
    {"name": "Canvas", "rect": {"anchor": "stretch", "size": [0, 0]}, "children": [
        {"name": "Ok", "rect": {"pos": [-400, 0], "size": [200, 100]},
         "behaviours": [{"type": "Image"}, {"type": "TapButton"}]},
        {"name": "Covered", "rect": {"pos": [400, 0], "size": [200, 100]},
         "behaviours": [{"type": "Image"}, {"type": "TapButton"}]},
        {"name": "Cover", "rect": {"pos": [400, 0], "size": [300, 200]}, "behaviours": [{"type": "Image"}]},
        {"name": "Gone", "active": false, "rect": {"pos": [0, 300], "size": [100, 100]},
         "behaviours": [{"type": "Image"}, {"type": "TapButton"}]},
        {"name": "Title", "rect": {"pos": [0, 400], "size": [600, 80]},
         "behaviours": [{"type": "Text", "text": "你好 世界"}]}]},
    {"name": "Mover", "behaviours": [{"type": "KeyMover"}]},
    {"name": "Counter", "behaviours": [{"type": "Counter"}]},
    {"name": "Late", "active": false},
    {"name": "Timer", "behaviours": [{"type": "Revealer", "reveal": "/Late"}]}]})";

class ScriptTest : public CoreTest {
  protected:
    // The base set-up runs first because the lines after it use the world. The types must be
    // registered before a script's `scene ScriptScene` line builds the objects that name them.
    void SetUp() override {
        CoreTest::SetUp();
        eng::RegisterUiBehaviours(world->registry);
        world->Add<eng::UiSystem>();
        world->registry.Register<TapButton>("TapButton");
        world->registry.Register<KeyMover>("KeyMover");
        world->registry.Register<Revealer>("Revealer");
        world->registry.Register<Counter>("Counter");
        WriteScene("ScriptScene", kScene);
        // The runner has no clock of its own here: it advances the game by calling this function,
        // one fixture frame at a time. The lambda holds `this`, so the runner must not outlive the
        // fixture.
        runner = std::make_unique<eng::ScriptRunner>(*world, [this] { Frames(1); });
        // A check of the game's own, as the game adds ("bag" and the like).
        runner->table().Add({"expect spaces",
                             {eng::IntArg("N")},
                             [](eng::ScriptRunner& r, const eng::ScriptArgs& a) -> std::string {
                                 // An empty return means the check passed; other text becomes the
                                 // failure message after "file:line: ". With no press yet, `expect
                                 // spaces 4` gives "spaces: expected 4, found 0".
                                 int have = r.world().prefs().GetInt("spaces", 0);
                                 if (have == a.Int(0)) return {};
                                 return "spaces: expected " + a.Text(0) + ", found " + std::to_string(have);
                             },
                             true});
    }
    void TearDown() override {
        // The runner refers to the world and steps it through the fixture, so it goes before the
        // base class tears things down.
        runner.reset();
        CoreTest::TearDown();
    }
    std::unique_ptr<eng::ScriptRunner> runner;
};

TEST_F(ScriptTest, AScriptUsingEveryCommandPasses) {
    // The lines build on each other, so order matters. taps_Ok goes 1, 2, 3 through the tap, the
    // tapat and finger 1. The count goes 5, then 3 after Add -2, stays 3 through Scale, and is 0
    // after Reset. Time matters too: /Late appears 3 s after the scene starts, and the 1 s hold
    // plus 30 frames use about 1.5 s, so it is still hidden at the second check yet arrives within
    // the 2 s wait. Extra waiting before that check could make it fail.
    const char* script = R"(# every command of the language, against the fixture's scene
scene ScriptScene
expect scene ScriptScene
expect active /Late false
expect exists /Canvas/Ok
expect missing /Canvas/Nope
expect count /Canvas 5
expect child /Canvas 0 Ok
expect child /Canvas 4 Title
expect text /Canvas/Title "你好 世界"
press Space
expect pref int spaces 1
expect spaces 1
spaces 1
expect log "space pressed"
expect logcount "space pressed" 1
expect nolog "never written"
tap /Canvas/Ok
expect pref int taps_Ok 1
tapat -400 0
expect pref int taps_Ok 2
tapat 400 0    # lands on the cover, not on the button under it
expect pref missing taps_Covered
hold Right 1
expect position /Mover x 5 0.1
key down Left
frames 30
key up Left
expect position /Mover x 2.5 0.1
expect position /Mover y 0 0.001
expect active /Late false
wait until active /Late 2
expect active /Late true
wait until active /Late true 0
set pref float volume 0.25
expect pref float volume 0.25
set pref int level 3
expect pref int level 3
seconds 0.5
call /Counter Add 5
call /Counter Add -2
expect pref int count 3
call /Counter Scale 0.5
expect pref float scale 0.5
call /Counter Say hello
expect log "counter says hello"
call /Counter Toggle true
expect pref int on 1
call /Counter Reset
expect pref int count 0
# Fingers, each held on its own. The button counts releases of the primary
# pointer: finger 1, the first down, not the mouse's tap in between.
finger down 1 /Canvas/Ok
finger down 2 at 0 400
frames 1
tap /Canvas/Ok
finger move 2 at 10 400
finger up 2
finger up 1
frames 1
expect pref int taps_Ok 3
app pause
app resume
app blur
app focus
)";
    // The name passed with the text stands in for a file name in failure messages. The failure and
    // the log are printed only when the run does not return 0.
    EXPECT_EQ(runner->RunText(script, "all.jxs"), 0) << runner->failure() << "\n" << LogText();
    EXPECT_EQ(runner->failure(), "");
}

struct FailCase {
    const char* line;  // runs as line 2, after "scene ScriptScene"
    // A part of the failure text, not the whole, so a case may quote only the piece that matters.
    const char* message;
};

// GoogleTest finds this by argument lookup and prints the script line as the parameter, instead of
// the raw bytes of the struct.
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.line;
}

// GoogleTest makes a new fixture object and runs SetUp for each parameter, so every case starts
// with its own world and runner.
class ScriptFailTest : public ScriptTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ScriptFailTest, TheRunStopsAtTheLineWithWhatWasExpectedAndFound) {
    std::string text = std::string("scene ScriptScene\n") + GetParam().line + "\nset pref int after 1\n";
    ::testing::internal::CaptureStderr();
    int rc = runner->RunText(text, "fail.jxs");
    // This also ends the capture, which must happen before another one can begin in the same
    // process.
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    const std::string& f = runner->failure();
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    EXPECT_EQ(f.rfind("fail.jxs:2: ", 0), 0u) << f;
    EXPECT_NE(f.find(GetParam().message), std::string::npos) << f;
    EXPECT_NE(err.find("fail.jxs:2: "), std::string::npos) << err;
    EXPECT_FALSE(world->prefs().HasKey("after")) << "nothing after the failed line runs";
    // Holds trivially for lines that are not calls. For the `call` cases it shows that the
    // argument was rejected before the operation ran.
    EXPECT_FALSE(world->prefs().HasKey("opcalls")) << "a refused call calls nothing";
}

// Each case sees a freshly loaded scene with no key pressed, hence "no such key" and position
// 0.0000. A missing object is an error even when false is expected, as in `expect active /Nope
// false`. Number cases probe both form and range: "0.5s" has trailing text, 1e400 is too large for
// a double, and 2147483648 is one more than a 32-bit int holds. For fingers, both 0 and 11 are
// refused with the usage.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptFailTest,
    ::testing::Values(
        FailCase{"expect active /Canvas/Ok false", "expect active /Canvas/Ok: expected false, found true"},
        FailCase{"expect active /Nope true", "expected true, found no such object"},
        FailCase{"expect active /Nope false", "expected false, found no such object"},
        FailCase{"expect pref int spaces 2", "expect pref int spaces: expected 2, found no such key"},
        FailCase{"expect pref float volume 0.5", "expect pref float volume: expected 0.5, found no such key"},
        FailCase{"expect text /Canvas/Title \"再见\"", "expected \"再见\", found \"你好 世界\""},
        FailCase{"expect text /Canvas/Ok \"x\"", "the object has no text label"},
        FailCase{"expect log \"never written\"", "no log line contains \"never written\""},
        FailCase{"expect count /Canvas 2", "expected 2 children, found 5"},
        FailCase{"expect child /Canvas 0 Title", "expected \"Title\", found \"Ok\""},
        FailCase{"expect position /Mover x 3 0.1", "expected 3 ± 0.1, found 0.0000"},
        FailCase{"expect scene Other", "expected Other, found ScriptScene"},
        FailCase{"expect spaces 4", "spaces: expected 4, found 0"},
        FailCase{"tap /Canvas/Covered", "lands on /Canvas/Cover"},
        FailCase{"tap /Canvas/Gone", "the object is hidden"}, FailCase{"tap /Canvas/Nope", "no such object"},
        FailCase{"wait until active /Late 0.5", "still not active after 0.5 s"},
        FailCase{"wait until active /Late maybe 0.5", "usage: wait until active"},
        FailCase{"jump high", "unknown command \"jump\""},
        FailCase{"expect weather sunny", "unknown check \"weather\""},
        FailCase{"frames many", "usage: frames N"}, FailCase{"seconds -1", "usage: seconds S"},
        FailCase{"press NoKey", "unknown key NoKey"}, FailCase{"key sideways Left", "usage: key down|up KEY"},
        FailCase{"tap \"/Canvas/Ok", "unclosed quote"},
        FailCase{"scene Nowhere", "scene Nowhere did not load"},
        FailCase{"screenshot out.png", "screenshot: no renderer"}, FailCase{"app explode", "usage: app"},
        // Values out of their range, or not numbers at all, are refused with the usage.
        FailCase{"seconds 1e9", "seconds: S must be a number from 0 to 3600, not \"1e9\"; usage: seconds S"},
        FailCase{"seconds inf", "usage: seconds S"}, FailCase{"seconds nan", "usage: seconds S"},
        FailCase{"seconds 1e400", "usage: seconds S"}, FailCase{"seconds 0.5s", "usage: seconds S"},
        FailCase{"frames 99999999999", "usage: frames N"}, FailCase{"frames 216001", "usage: frames N"},
        FailCase{"wait until active /Late true 1e12",
                 "usage: wait until active PATH MAXSECONDS | wait until"},
        FailCase{"wait until active /Late 1e12", "MAXSECONDS must be a number from 0 to 3600"},
        FailCase{"tapat nan nan", "usage: tapat X Y"}, FailCase{"tapat 0 1e5", "usage: tapat X Y"},
        FailCase{"hold Right -5", "usage: hold KEY SECONDS"},
        FailCase{"hold Right", "usage: hold KEY SECONDS"},
        FailCase{"set pref float volume inf", "usage: set pref float KEY VALUE"},
        FailCase{"set pref int level 2147483648", "usage: set pref int KEY VALUE"},
        FailCase{"expect pref bogus level 1", "usage: expect pref missing KEY | expect pref int KEY VALUE"},
        FailCase{"expect count /Canvas", "usage: expect count PATH N"},
        FailCase{"expect count /Canvas -1", "usage: expect count PATH N"},
        FailCase{"expect position /Mover z 0 1", "usage: expect position PATH x|y VALUE TOLERANCE"},
        // "No such object" and "has no X" come from the table, for every row alike.
        FailCase{"expect alpha /Canvas/Ok 1 0", "expect alpha /Canvas/Ok: the object has no CanvasGroup"},
        FailCase{"expect alpha /Nope 1 0", "expect alpha /Nope: no such object"},
        FailCase{"expect color /Mover 1 1 1 1", "expect color /Mover: the object has no Image"},
        FailCase{"expect anim /Mover run true", "expect anim /Mover: the object has no animation controller"},
        FailCase{"set active /Nope true", "set active /Nope: no such object"},
        // A call's argument must be what the operation takes; nothing is called otherwise.
        FailCase{"call /Counter Add abc", "call /Counter Add: the operation takes a whole number"},
        FailCase{"call /Counter Add 99999999999", "the operation takes a whole number from -2147483648"},
        FailCase{"call /Counter Add",
                 "the operation takes a whole number from -2147483648 to 2147483647, and "
                 "none was given"},
        FailCase{"call /Counter Add 1.5", "the operation takes a whole number"},
        FailCase{"call /Counter Scale nan", "the operation takes a number"},
        FailCase{"call /Counter Toggle maybe", "the operation takes true or false"},
        FailCase{"call /Counter Say", "the operation takes a word, and none was given"},
        FailCase{"call /Counter Reset now", "the operation takes no argument, not \"now\""},
        FailCase{"call /Counter Fly", "call /Counter: no behaviour there has the operation Fly"},
        // Fingers.
        FailCase{"finger up 1", "finger up 1: the finger is not down"},
        FailCase{"finger move 3 at 0 0", "finger move 3: the finger is not down"},
        FailCase{"finger down 11 /Canvas/Ok", "usage: finger down FINGER PATH | finger down FINGER at X Y"},
        FailCase{"finger down 0 at 0 0", "usage: finger down"},
        FailCase{"finger down 1 /Canvas/Covered",
                 "finger down 1 /Canvas/Covered: the tap at (400, 0) lands on "
                 "/Canvas/Cover"},
        FailCase{"finger down 1 /Canvas/Gone", "the object is hidden"},
        FailCase{"finger sideways 1",
                 "usage: finger down FINGER PATH | finger down FINGER at X Y | finger move"},
        FailCase{"run nowhere.jxs", "run nowhere.jxs: "}, FailCase{"expect", "usage: expect WHAT ..."},
        FailCase{"finger", "usage: finger down FINGER PATH"}));

TEST_F(ScriptTest, AFailedCheckAfterPassingOnesNamesItsOwnLine) {
    // Blank lines and comments count towards the line number: scene is 1, the blank 2, the comment
    // 3, the press 4, the passing check 5 and the failing one 6.
    const char* script =
        "scene ScriptScene\n\n# a comment\npress Space\nexpect pref int spaces 1\n"
        "expect pref int spaces 7\n";
    EXPECT_EQ(runner->RunText(script, "demo.jxs"), 1);
    EXPECT_EQ(runner->failure(), "demo.jxs:6: expect pref int spaces: expected 7, found 1");
}

TEST_F(ScriptTest, ATapNeedsAnInterfaceLayer) {
    world->Remove<eng::UiSystem>();
    EXPECT_EQ(runner->RunText("scene ScriptScene\ntap /Canvas/Ok\n", "t.jxs"), 1);
    EXPECT_EQ(runner->failure(), "t.jxs:2: no interface layer to tap on");
}

TEST_F(ScriptTest, AScriptFileThatCannotBeOpenedFails) {
    EXPECT_EQ(runner->Run(root() / "missing.jxs"), 1);
    EXPECT_NE(runner->failure().find("cannot open the script"), std::string::npos);
}

// --- Scripts that play other scripts ---

void WriteScript(const std::filesystem::path& file, const std::string& text) {
    // Creates the folders on the way, so a test can write "lib/x.jxs" without preparing anything.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the runner opens the file. Binary mode keeps the line ends exactly as given.
    std::ofstream(file, std::ios::binary) << text;
}

TEST_F(ScriptTest, RunPlaysAnotherScriptFromTheFolderOfTheOneRunningIt) {
    const auto dir = root() / "scripts";
    // Paths are resolved step by step: "lib/press.jxs" from scripts/, then "again.jxs" from
    // scripts/lib/. Were the outermost folder used throughout, the second would be sought as
    // scripts/again.jxs, which does not exist. Each of the two inner scripts presses Space once,
    // giving 2.
    WriteScript(dir / "outer.jxs",
                "scene ScriptScene\nrun lib/press.jxs\nexpect pref int spaces 2\nexpect spaces 2\n");
    WriteScript(dir / "lib/press.jxs", "press Space\nexpect spaces 1\nrun again.jxs\n");  // lib/again.jxs
    WriteScript(dir / "lib/again.jxs", "press Space\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runner->Run(dir / "outer.jxs"), 0) << runner->failure();
    std::string err = ::testing::internal::GetCapturedStderr();
    // The total covers nested scripts as well: one check in press.jxs and two in outer.jxs.
    EXPECT_NE(err.find("script outer.jxs: 3 checks passed"), std::string::npos) << err;
}

TEST_F(ScriptTest, AFailureInsideARunNamesEachScriptAndLine) {
    const auto dir = root() / "scripts";
    WriteScript(dir / "outer.jxs", "scene ScriptScene\n\nrun lib/inner.jxs\nset pref int after 1\n");
    // Both this script and the outer one would set "after" on their next line, so the key stays
    // absent only if the failure stops every level, not just the innermost.
    WriteScript(dir / "lib/inner.jxs", "# presses once\npress Space\nrun deeper.jxs\nset pref int after 1\n");
    WriteScript(dir / "lib/deeper.jxs", "expect pref int spaces 7\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runner->Run(dir / "outer.jxs"), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    // The chain reads from the outermost script inwards, each with the line it had reached, and
    // uses bare file names without the "lib/" folder. The found value 1 comes from the press in
    // inner.jxs.
    const std::string want =
        "outer.jxs:3 > inner.jxs:3 > deeper.jxs:1: expect pref int spaces: expected 7, found 1";
    EXPECT_EQ(runner->failure(), want);
    EXPECT_NE(err.find("FAILED " + want), std::string::npos) << err;
    EXPECT_FALSE(world->prefs().HasKey("after"));
}

TEST_F(ScriptTest, ARunThatCannotBePlayedFailsAtItsLine) {
    const auto dir = root() / "scripts";
    // Runs itself without end, so only the nesting limit can stop it.
    WriteScript(dir / "self.jxs", "run self.jxs\n");
    WriteScript(dir / "lib/empty.jxs", "");
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"run self.jxs", "run self.jxs: scripts nest more than 16 deep (does a script run itself?)"},
        {"run lib", "is a folder, not a script"},
        {"run /dev/null", "/dev/null is not a file, not a script"},
        {"run lib/none.jxs", "cannot open the script"},
        {"run", "usage: run FILE"},
    };
    // One runner serves all the cases, and outer.jxs is rewritten each time, so each pass also
    // shows that an earlier failure does not leak into the next message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteScript(dir / "outer.jxs", std::string("frames 1\n") + c.line + "\n");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runner->Run(dir / "outer.jxs"), 1);
        ::testing::internal::GetCapturedStderr();
        // No colon after the 2, because a failure deeper down continues with " > " and the next
        // script's name, as the self.jxs case does.
        EXPECT_EQ(runner->failure().rfind("outer.jxs:2", 0), 0u) << runner->failure();
        EXPECT_NE(runner->failure().find(c.message), std::string::npos) << runner->failure();
    }
    // An empty script is played and passes.
    WriteScript(dir / "outer.jxs", "run lib/empty.jxs\n");
    ::testing::internal::CaptureStderr();
    // Returns 0 after five failed runs on the same runner, so a failure does not stick.
    EXPECT_EQ(runner->Run(dir / "outer.jxs"), 0) << runner->failure();
    ::testing::internal::GetCapturedStderr();
}

TEST_F(ScriptTest, AFolderGivenAsTheScriptFails) {
    ::testing::internal::CaptureStderr();
    // The path exists, so this must give the folder message rather than the one for a script that
    // cannot be opened.
    EXPECT_EQ(runner->Run(root()), 1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(runner->failure().find("is a folder, not a script"), std::string::npos) << runner->failure();
}

// An empty `error` means the line is well formed. For a bad line `words` is empty too: the words
// read before the unclosed quote are not handed back.
struct TokenCase {
    const char* line;
    Strings words;
    const char* error;
};

// A plain TEST, since Tokenize needs neither a runner nor a world.
TEST(ScriptTokenizer, SplitsWordsQuotesEscapesAndComments) {
    const std::vector<TokenCase> cases = {
        {"tap /A/B", {"tap", "/A/B"}, ""},
        {"  frames\t3\r", {"frames", "3"}, ""},
        {"expect text /L \"你好 世界\"", {"expect", "text", "/L", "你好 世界"}, ""},
        {R"(say "a \"b\" c")", {"say", "a \"b\" c"}, ""},
        {R"(say "two\nlines\tand \\ one")", {"say", "two\nlines\tand \\ one"}, ""},
        {R"(say "")", {"say", ""}, ""},
        {"press Space # a comment", {"press", "Space"}, ""},
        {"# only a comment", {}, ""},
        {"", {}, ""},
        {R"(log "a # in quotes")", {"log", "a # in quotes"}, ""},
        {"log a#b", {"log", "a#b"}, ""},
        {R"(path C:\dir)", {"path", R"(C:\dir)"}, ""},
        {R"(tap "/A)", {}, "unclosed quote"},
        {R"(tap "/A\")", {}, "unclosed quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        auto words = eng::ScriptRunner::Tokenize(c.line, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(words, c.words);
    }
}

}  // namespace
