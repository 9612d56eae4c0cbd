// The asset check (engine/scene/AssetCheck.h) over small asset folders written
// by each case: every problem is listed, each with its file, object path and
// field, whatever else is broken beside it; and what the code declares it
// needs (effects played, scene names, resources) is held against the scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/AssetCheck.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace {

namespace fs = std::filesystem;

// Offers its clips as the scene's effects and plays one by name.
struct Sounds : eng::Behaviour {
    std::vector<eng::AudioClip> clips;
    void Play(const std::string&) {}
    static void DescribeFields(eng::Fields<Sounds>& f) {
        f.Field("clips", &Sounds::clips);
        // The two calls after Op tie a binding's "arg" to this object's own list: a binding that
        // calls Play with "pong" on an object whose clips hold just "ping" is reported as having
        // no effect of that name. The string given to EffectNameArg repeats the operation's name,
        // so rename both together.
        f.Op("Play", &Sounds::Play).OffersEffects(&Sounds::clips).EffectNameArg("Play");
    }
};
// Plays "ping" always and "pong" when loud.
struct Beeper : eng::Behaviour {
    // Cases that leave "loud" out of their JSON rely on this default: with false, a scene listing
    // "ping" alone has to pass.
    bool loud = false;
    static void DescribeFields(eng::Fields<Beeper>& f) {
        f.Field("loud", &Beeper::loud);
        // The member pointer makes the second need conditional on the value the scene gives that
        // object. With "loud": true and clips ["ping"], "pong" is a problem; without the flag the
        // same list is enough.
        f.PlaysEffect("ping").PlaysEffect("pong", &Beeper::loud);
    }
};
// Changes scenes by the name a binding gives.
struct Loader : eng::Behaviour {
    void Go(const std::string&) {}
    // The binding's "arg" is looked up as a scene file, so "Hmoe" leads to scenes/Hmoe.json. A
    // binding with no "arg" is a problem of its own kind.
    static void DescribeFields(eng::Fields<Loader>& f) { f.Op("Go", &Loader::Go).SceneNameArg("Go"); }
};
// Its code goes to the scene "Home" and shows the resource "sign".
struct HomeGoer : eng::Behaviour {
    // These needs belong to the type, so placing the behaviour in a scene is enough to have them
    // checked; no field or binding has to mention them.
    static void DescribeFields(eng::Fields<HomeGoer>& f) { f.LoadsScene("Home").UsesResource("sign"); }
};
// The other kinds of field the check follows: an object path, a picture,
// bindings and a template copied at run time.
struct Link : eng::Behaviour {
    // Problem lines quote the path as written in the JSON. The cases use paths from the scene's
    // top ("/B"), from a template's own object ("./Missing") and with "~" ("~/B").
    eng::Ref<eng::SceneObject> target;
    eng::Picture picture;
    std::vector<eng::Binding> onClick;
    // What the template needs is held against the scene that makes the copy: with T.json copied
    // into a scene whose Sounds lists just "ping", the loud Beeper inside T is missing "pong".
    eng::Template copy;
    void Poke() {}
    static void DescribeFields(eng::Fields<Link>& f) {
        f.Field("target", &Link::target);
        f.Field("picture", &Link::picture);
        f.Field("onClick", &Link::onClick);
        f.Field("copy", &Link::copy);
        f.Op("Poke", &Link::Poke);
    }
};

// Small but readable as a picture, which matters because the check opens pictures: replacing
// art/a.svg with plain text is a problem although the file is there.
const char* const kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)";

// The scene every case starts from, clean: an effect list with both effects,
// a loud beeper, a loader bound to a real scene, a picture, an object path.
const char* const kHome = R"({"objects": [
  {"name": "S", "behaviours": [{"type": "Sounds", "clips": ["ping", "pong"]}]},
  {"name": "B", "behaviours": [{"type": "Beeper", "loud": true}]},
  {"name": "L", "behaviours": [{"type": "Loader"}]},
  {"name": "C", "behaviours": [{"type": "Link", "target": "/B", "picture": "art/a.svg",
    "onClick": [{"target": "/L", "call": "Go", "arg": "Home"}, {"target": "/S", "call": "Play", "arg": "ping"}]}]}]})";

struct Case {
    const char* name;
    // Keys are paths below the assets folder. An entry replaces the whole file, so a case that
    // rewrites the scene must repeat every object it still needs.
    std::map<std::string, std::string> files;  // written over the clean folder; "" removes the file
    // Whole lines are compared, so changing a message's wording in the check means changing it
    // here too. Positions in them are exact: list entries count from 0 (in ["ping", "lost",
    // "pong", "gone"] the missing clips are [1] and [3]), while JSON lines and columns count from
    // 1.
    std::vector<std::string> problems;         // exactly these lines, in any order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Case. It makes a failure show the case's name instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Serves both the TEST_P cases and the TEST_F tests further down. The latter have no parameter, so
// nothing in SetUp or TearDown may call GetParam().
class AssetCheckTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        // The process id keeps test processes running side by side apart, and the serial separates
        // tests within one process, so no test sees another's files.
        root_ = fs::temp_directory_path() /
                ("jx-assetcheck-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        Write("scenes/Home.json", kHome);
        Write("art/a.svg", kSvg);
        Write("resources/sign.svg", kSvg);
        // Four bytes are not a playable sound. The clean case still passes, so a clip file needs
        // to exist but not to decode, unlike a picture.
        Write("audio/ping.wav", "RIFF");
        Write("audio/pong.wav", "RIFF");
        // The temporary folder is the sole asset folder, so the check finds just what SetUp and
        // the case wrote. The exact counts in the summary test depend on that.
        eng::WorldOptions options{root_ / "data", 1, true, {root_ / "assets"}};
        world = std::make_unique<eng::World>(options);
        world->log.SetEcho(false);
        // The registered names must equal the "type" strings in the JSON; the expected problem
        // lines use them too, as in "Sounds.clips".
        world->registry.Register<Sounds>("Sounds");
        world->registry.Register<Beeper>("Beeper");
        world->registry.Register<Loader>("Loader");
        world->registry.Register<HomeGoer>("HomeGoer");
        world->registry.Register<Link>("Link");
    }
    void TearDown() override {
        // The world goes first, since it was given folders below the one removed next.
        world.reset();
        std::error_code ec;
        // Passing the error code selects the overload that reports failure without throwing, so a
        // failed cleanup does not fail the test.
        fs::remove_all(root_, ec);
    }
    void Write(const std::string& file, const std::string& text) {
        const fs::path p = root_ / "assets" / file;
        // Because empty text means removal, this helper cannot create an empty file. Removing a
        // file that does not exist does nothing.
        if (text.empty()) {
            fs::remove(p);
            return;
        }
        // Needed for folders SetUp does not make, such as templates.
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the check runs. An existing file is overwritten.
        std::ofstream(p, std::ios::binary) << text;
    }
    std::unique_ptr<eng::World> world;

  private:
    fs::path root_;
};

std::string Lines(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& l : v) out += "  " + l + "\n";
    return out;
}

TEST_P(AssetCheckTest, ListsEveryProblemWithFileObjectAndField) {
    const Case& c = GetParam();
    for (const auto& [file, text] : c.files) Write(file, text);
    eng::AssetCheckReport report = eng::CheckAssets(*world);
    // Copies are sorted so that order does not matter, while the failure message can still show
    // the report's own order. Duplicates do matter: a problem listed twice makes the vectors
    // differ.
    std::vector<std::string> got = report.problems, want = c.problems;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "found:\n" << Lines(report.problems) << "wanted:\n" << Lines(c.problems);
    EXPECT_EQ(report.ok(), c.problems.empty());
}

const char* const kScene = "scenes/Home.json";

// Each name becomes part of a test name through the lambda at the end, so it must be unique and
// hold just letters, digits or underscores. The last case uses the raw string delimiter j because
// its JSON contains a closing parenthesis followed by a quote, which would end a plain raw string
// early. A "faultsOnPurpose" entry may be a fragment of the problem line it excuses; one that
// matches nothing is itself reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetCheckTest,
    ::testing::Values(
        Case{"TheCleanFolderPasses", {}, {}},
        Case{
            "AnEffectTheCodePlaysThatTheListLacks",
            {{kScene, R"({"objects": [{"name": "S", "behaviours": [{"type": "Sounds", "clips": ["ping"]}]},
                 {"name": "B", "behaviours": [{"type": "Beeper", "loud": true}]}]})"}},
            {R"(scenes/Home.json: /B: Beeper: plays the effect "pong", which is not in the scene's effects (Sounds at /S))"}},
        Case{"AnEffectPlayedOnlyWhenAFlagIsSetIsNotNeededWithoutIt",
             {{kScene, R"({"objects": [{"name": "S", "behaviours": [{"type": "Sounds", "clips": ["ping"]}]},
                 {"name": "B", "behaviours": [{"type": "Beeper"}]}]})"}},
             {}},
        Case{
            "ASceneWithoutAnyEffectList",
            {{kScene, R"({"objects": [{"name": "B", "behaviours": [{"type": "Beeper"}]}]})"}},
            {R"(scenes/Home.json: /B: Beeper: plays the effect "ping", but the scene holds no effect list (Sounds))"}},
        Case{
            "ABindingGivesTheLoaderASceneThatDoesNotExist",
            {{kScene, R"({"objects": [{"name": "L", "behaviours": [{"type": "Loader"}]},
                 {"name": "C", "behaviours": [{"type": "Link", "onClick": [{"target": "/L", "call": "Go", "arg": "Hmoe"}]}]}]})"}},
            {R"(scenes/Home.json: /C: Link.onClick: Loader.Go("Hmoe"): no scene named Hmoe (scenes/Hmoe.json not found))"}},
        Case{"ABindingGivesTheLoaderNoName",
             {{kScene, R"({"objects": [{"name": "L", "behaviours": [{"type": "Loader"}]},
                 {"name": "C", "behaviours": [{"type": "Link", "onClick": [{"target": "/L", "call": "Go"}]}]}]})"}},
             {R"(scenes/Home.json: /C: Link.onClick: Loader.Go needs a scene name ("arg"))"}},
        Case{
            "ABindingPlaysAnEffectItsTargetDoesNotList",
            {{kScene, R"({"objects": [{"name": "S", "behaviours": [{"type": "Sounds", "clips": ["ping"]}]},
                 {"name": "C", "behaviours": [{"type": "Link", "onClick": [{"target": "/S", "call": "Play", "arg": "pong"}]}]}]})"}},
            {R"(scenes/Home.json: /C: Link.onClick: Sounds.Play("pong"): no effect named pong in the list of /S)"}},
        Case{
            "TheCodeLoadsASceneAndAResourceThatAreGone",
            {{kScene, ""},
             {"resources/sign.svg", ""},
             {"scenes/Away.json", R"({"objects": [{"name": "G", "behaviours": [{"type": "HomeGoer"}]}]})"}},
            {R"(scenes/Away.json: /G: HomeGoer: the code loads the scene "Home", but there is no scenes/Home.json)",
             R"(scenes/Away.json: /G: HomeGoer: the code loads the picture resource "sign", but there is no resources/sign.svg or .png)"}},
        Case{"APictureThatIsThereButCannotBeRead",
             {{"art/a.svg", "not a picture"}},
             {"scenes/Home.json: /C: Link.picture: the picture art/a.svg cannot be read as an SVG or PNG "
              "image"}},
        Case{
            "EveryFaultOfEveryFileNotJustTheFirst",
            {{kScene,
              R"({"objects": [{"name": "S", "behaviours": [{"type": "Sounds", "clips": ["ping", "lost", "pong", "gone"]}]},
                 {"name": "C", "behaviours": [{"type": "Link", "target": "/Nope", "picture": "art/none.svg",
                   "onClick": [{"target": "/S", "call": "Stop"}, {"target": "/Nada", "call": "Poke"}]}]}]})"},
             {"scenes/Broken.json", "{\"objects\": [\n  {\"name\": }\n]}"},
             {"templates/Broken.json", "{\"name\": \"T\""}},
            {"scenes/Home.json: /S: Sounds.clips: [1]: clip not found: lost",
             "scenes/Home.json: /S: Sounds.clips: [3]: clip not found: gone",
             "scenes/Home.json: /C: Link.picture: picture not found: art/none.svg",
             "scenes/Home.json: /C: Link.target: no object at /Nope",
             "scenes/Home.json: /C: Link.onClick: no behaviour on /S has the operation Stop",
             "scenes/Home.json: /C: Link.onClick: no object at /Nada",
             "scenes/Broken.json: bad JSON syntax at line 2, column 12",
             "templates/Broken.json: bad JSON syntax at line 1, column 13"}},
        Case{
            "ACopyMadeAtRunTimeIsCheckedAgainstTheSceneThatMakesIt",
            {{kScene, R"({"objects": [{"name": "S", "behaviours": [{"type": "Sounds", "clips": ["ping"]}]},
                 {"name": "Spawner", "behaviours": [{"type": "Link", "copy": "templates/T.json"}]}]})"},
             {"templates/T.json", R"({"name": "T", "behaviours": [{"type": "Link", "target": "/S"},
                 {"type": "Beeper", "loud": true}], "children": [{"name": "U", "behaviours": [{"type": "Link", "target": "/Gone"}]}]})"}},
            {"templates/T.json: /T/U: Link.target: no object at /Gone (in the copy made by scenes/Home.json: "
             "/Spawner: Link.copy)",
             R"(scenes/Home.json: templates/T.json /T: Beeper (copied by scenes/Home.json: /Spawner: Link.copy): plays the effect "pong", which is not in the scene's effects (Sounds at /S))"}},
        Case{
            "ATemplateNoFileUsesIsCheckedOnItsOwnAndAnIncludedOneWhereItIsPlaced",
            {{"templates/Alone.json",
              R"({"name": "A", "behaviours": [{"type": "Link", "target": "./Missing"}]})"},
             {"templates/Placed.json", R"({"name": "P", "behaviours": [{"type": "Link", "target": "~/B"}]})"},
             {kScene,
              R"({"objects": [{"name": "Root", "children": [{"include": "templates/Placed.json"}]}]})"}},
            {"templates/Alone.json: /A: Link.target: no object at ./Missing below /A",
             "templates/Placed.json: /Root/P: Link.target: no object at ~/B"}},
        Case{"AFaultOnPurposeIsSetApartAndAStaleOneIsAProblem",
             {{kScene, R"j({"faultsOnPurpose": ["Sounds.Play(\"pong\")", "no such line"], "objects": [
                 {"name": "S", "behaviours": [{"type": "Sounds", "clips": ["ping"]}]},
                 {"name": "C", "behaviours": [{"type": "Link", "onClick": [{"target": "/S", "call": "Play", "arg": "pong"}]}]}]})j"}},
             {R"(scenes/Home.json: faultsOnPurpose: "no such line" names no problem of the scene)"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(AssetCheckTest, TheSummarySaysWhatWasCheckedAndTheFaultsOnPurposeApart) {
    Write(kScene, R"j({"faultsOnPurpose": ["Play(\"pong\")"], "objects": [
        {"name": "S", "behaviours": [{"type": "Sounds", "clips": ["ping"]}]},
        {"name": "C", "behaviours": [{"type": "Link", "target": "/S", "picture": "art/a.svg",
          "onClick": [{"target": "/S", "call": "Play", "arg": "pong"}]}]}]})j");
    // No scene uses this template, yet it counts as checked.
    Write("templates/T.json", R"({"name": "T"})");
    eng::AssetCheckReport report = eng::CheckAssets(*world);
    // A fault listed on purpose moves to onPurpose and leaves ok() true.
    EXPECT_TRUE(report.ok()) << Lines(report.problems);
    ASSERT_EQ(report.onPurpose.size(), 1u);
    // The two references are the paths to /S, one in "target" and one in the binding; the picture
    // is art/a.svg. The clip and the unused resource picture add to neither count.
    EXPECT_EQ(report.Summary(),
              "1 scenes, 1 templates, 2 references, 1 pictures checked: no problems (and 1 on purpose in "
              "test scenes)");
}

TEST_F(AssetCheckTest, NoScenesAtAllAndAMissingFirstSceneAreProblems) {
    Write(kScene, "");
    eng::AssetCheckOptions options;
    // Names a scene that no file in the folder points to, so its absence can be noticed at all.
    options.scenesLoaded = {"Home"};
    eng::AssetCheckReport report = eng::CheckAssets(*world, options);
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(report.problems.size(), 2u) << Lines(report.problems);
    // Nothing is sorted here, so this test also fixes the order: the opening scene's problem comes
    // first.
    EXPECT_EQ(report.problems[0], "the game opens with the scene Home, but there is no scenes/Home.json");
    // Compares the beginning alone, because the rest of the message depends on the temporary
    // folder.
    EXPECT_EQ(report.problems[1].rfind("no scene files (scenes/*.json) in the asset folders (", 0), 0u);
}

TEST_F(AssetCheckTest, LoadingItselfIgnoresTheListOfFaultsOnPurpose) {
    // The check would report "anything" as matching no problem; loading the same file must still
    // succeed.
    Write(kScene, R"({"faultsOnPurpose": ["anything"], "objects": [{"name": "S"}]})");
    EXPECT_TRUE(world->LoadScene("Home"));
}

}  // namespace
