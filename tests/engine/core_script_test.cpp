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
    void OnTick() override {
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
    void OnTick() override {
        auto& p = object().localPosition;
        p.x += Input().GetAxisRawHorizontal() * 5 * Time().deltaTime();
        if (Input().GetKeyDown(eng::Key::Space)) {
            Prefs().SetInt("spaces", Prefs().GetInt("spaces", 0) + 1);
            Log().Info("space pressed");
        }
    }
};

// Shows `reveal` after `delay` seconds.
class Revealer : public eng::Behaviour {
  public:
    eng::Ref<eng::SceneObject> reveal;
    float delay = 3;
    static void DescribeFields(eng::Fields<Revealer>& f) {
        f.Field("reveal", &Revealer::reveal);
        f.Field("delay", &Revealer::delay);
    }
    void OnStart() override { StartRoutine(Reveal()); }
    eng::Routine Reveal() {
        co_await eng::Seconds{delay};
        if (reveal) reveal->SetActive(true);
    }
};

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
    {"name": "Late", "active": false},
    {"name": "Timer", "behaviours": [{"type": "Revealer", "reveal": "/Late"}]}]})";

class ScriptTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        eng::RegisterUiBehaviours(world->registry);
        world->Add<eng::UiSystem>();
        world->registry.Register<TapButton>("TapButton");
        world->registry.Register<KeyMover>("KeyMover");
        world->registry.Register<Revealer>("Revealer");
        WriteScene("ScriptScene", kScene);
        runner = std::make_unique<eng::ScriptRunner>(*world, [this] { Frames(1); });
        // A check of the game's own, as the game adds ("bag" and the like).
        runner->AddCommand("spaces", [this](const Strings& args) -> std::string {
            int have = world->prefs().GetInt("spaces", 0);
            if (args.size() != 1) return "usage: spaces N";
            return std::to_string(have) == args[0]
                       ? ""
                       : "spaces: expected " + args[0] + ", found " + std::to_string(have);
        });
    }
    void TearDown() override {
        runner.reset();
        CoreTest::TearDown();
    }
    std::unique_ptr<eng::ScriptRunner> runner;
};

TEST_F(ScriptTest, AScriptUsingEveryCommandPasses) {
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
app pause
app resume
app blur
app focus
)";
    EXPECT_EQ(runner->RunText(script, "all.jxs"), 0) << runner->failure() << "\n" << LogText();
    EXPECT_EQ(runner->failure(), "");
}

struct FailCase {
    const char* line;  // runs as line 2, after "scene ScriptScene"
    const char* message;
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.line;
}

class ScriptFailTest : public ScriptTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ScriptFailTest, TheRunStopsAtTheLineWithWhatWasExpectedAndFound) {
    std::string text = std::string("scene ScriptScene\n") + GetParam().line + "\nset pref int after 1\n";
    ::testing::internal::CaptureStderr();
    int rc = runner->RunText(text, "fail.jxs");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    const std::string& f = runner->failure();
    EXPECT_EQ(f.rfind("fail.jxs:2: ", 0), 0u) << f;
    EXPECT_NE(f.find(GetParam().message), std::string::npos) << f;
    EXPECT_NE(err.find("fail.jxs:2: "), std::string::npos) << err;
    EXPECT_FALSE(world->prefs().HasKey("after")) << "nothing after the failed line runs";
}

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
        FailCase{"screenshot out.png", "screenshot: no renderer"}, FailCase{"app explode", "usage: app"}));

TEST_F(ScriptTest, AFailedCheckAfterPassingOnesNamesItsOwnLine) {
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

struct TokenCase {
    const char* line;
    Strings words;
    const char* error;
};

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
