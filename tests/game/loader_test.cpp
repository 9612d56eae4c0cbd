// The scene loader and the cover of the scene it opens, on real scene files
// in a scratch asset folder: which picture and caption are drawn and stored,
// how long the panel holds after 90 percent, what the new scene's cover shows,
// how it stops time until a key or tap, and what an unknown scene name does.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/register.h"
#include "game/system/LoadManager.h"
#include "game/system/PanelAnim.h"
#include "game/system/PreviousLoadPanel.h"
#include "tests/game/logic_world.h"

namespace game {
namespace {

// Every test steps the world by this fixed amount, so the frame counts below are times: 60 frames
// make one second and 200 about 3.3 seconds.
constexpr float kFrame = 1.0f / 60;
// The text says that no sound effect named panelOut was found. Its count in the log tells how
// often the cover asked for that effect.
const char* kPanelOutMissing = "未找到名为 panelOut 的音效";

// Notes the game time at which its object was first shown.
class ShownAt : public eng::Behaviour {
  public:
    // The value is static, so it can still be read after a scene switch has taken away the object
    // that wrote it. It also outlives a test, so the fixture puts it back to -1, which means not
    // shown yet.
    static double& When() {
        static double when = -1;
        return when;
    }
    // Only the first enabling counts; a later one finds a time of 0 or more and leaves it alone.
    void OnEnable() override {
        if (When() < 0) When() = world().time.time();
    }
};

// Gives each test a scratch folder holding an asset tree and a data folder. A test writes its
// scene files, makes a world and then loads a scene by name. Worlds made in one test share the
// data folder.
class LoaderTest : public ::testing::Test {
  protected:
    LoaderTest() : dir(jxtest::FreshDataDir("loader_test")) {
        std::filesystem::create_directories(dir / "assets" / "scenes");
        ShownAt::When() = -1;
    }
    ~LoaderTest() override {
        // Members are destroyed only after this body has run, so the world is let go by hand while
        // its data folder still exists.
        world.reset();
        std::filesystem::remove_all(dir);
    }

    void MakeWorld(uint64_t seed = 1) {
        world = gametest::MakeLogicWorld(dir / "data", {dir / "assets", JX_TEST_DATA}, seed);
        // Scene files name ShownAt as a behaviour type, so it has to be registered before any
        // scene is loaded.
        world->registry.Register<ShownAt>("ShownAt");
    }

    // A scene with the loader rig and `pictures` paired pictures and captions;
    // with `cover`, also the cover the scene opens under, and a prop that bobs.
    void WriteScene(const std::string& name, int pictures, bool cover) {
        std::string backgrounds, captions;
        for (int i = 0; i < pictures; ++i) {
            // Pictures cycle through three files while captions stay unique. With four pictures,
            // index 3 shows frame0.svg again, just like index 0, and only the caption tells them
            // apart.
            backgrounds += std::string(i ? ", " : "") + "\"art/frame" + std::to_string(i % 3) + ".svg\"";
            captions += std::string(i ? ", " : "") + "\"caption " + std::to_string(i) + "\"";
        }
        // The panel and its Ready child start inactive. Ready carries ShownAt, so the moment the
        // loader switches it on is recorded.
        std::string json = R"({ "objects": [
  { "name": "LoadPanel", "active": false, "rect": { "size": [1920, 1080] },
    "behaviours": [ { "type": "Image" }, { "type": "PanelAnim" } ],
    "children": [
      { "name": "Bar", "rect": { "size": [1200, 40] }, "behaviours": [ { "type": "Slider" } ] },
      { "name": "Caption", "rect": { "size": [1200, 80] }, "behaviours": [ { "type": "Text" } ] },
      { "name": "Ready", "active": false, "rect": { "size": [400, 60] },
        "behaviours": [ { "type": "ShownAt" } ] } ] },
  { "name": "Loader", "behaviours": [ { "type": "LoadManager", "loadPanel": "/LoadPanel",
      "loadSlider": "/LoadPanel/Bar", "loadText": "/LoadPanel/Ready", "bkgDescription": "/LoadPanel/Caption",
      "loadBackgrounds": [)" +
                           backgrounds + R"(], "loadBkgDescriptions": [)" + captions + "] } ] }";
        // The cover finds its pictures through the Loader of its own scene, so both scenes need
        // the same lists for an index to mean the same picture. The Firefly rests at y = 1, and
        // its movement shows whether game time is running.
        if (cover)
            json += R"(,
  { "name": "Cover", "tag": "LoadPanel", "rect": { "size": [1920, 1080] },
    "behaviours": [ { "type": "Image" }, { "type": "PanelAnim" },
                    { "type": "PreviousLoadPanel", "bkgDescription": "/Cover/Caption", "loadManager": "/Loader" } ],
    "children": [ { "name": "Caption", "rect": { "size": [1200, 80] }, "behaviours": [ { "type": "Text" } ] } ] },
  { "name": "Firefly", "position": [0, 1], "behaviours": [ { "type": "ItemFloat" } ] })";
        json += "\n] }\n";
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be loaded at once.
        std::ofstream(dir / "assets" / "scenes" / (name + ".json"), std::ios::binary) << json;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    // Looked up anew on each call, because a scene switch replaces the loader. The current scene
    // must have an object at /Loader.
    LoadManager* Loader() const { return world->Find("/Loader")->Get<LoadManager>(); }
    std::string PictureOf(const std::string& path) const {
        return world->Find(path)->Get<eng::Image>()->picture.file;
    }
    std::string TextOf(const std::string& path) const { return world->Find(path)->Get<eng::Text>()->text(); }
    std::string LogText() const {
        std::string out;
        for (const auto& e : world->log.Entries()) out += e.text + "\n";
        return out;
    }
    // The default of -1 keeps a key that was never stored apart from a stored index of 0.
    int StoredIndex() const { return world->prefs().GetInt(kPreviousLoadPanelIndexKey, -1); }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
};

// The data folder is fresh, so no index has been stored and the cover falls back to 0. No frame is
// run before the checks: picture, caption and stopped time must all be in place when LoadScene
// returns.
TEST_F(LoaderTest, AFirstLaunchOpensUnderPictureZeroWithTimeStopped) {
    WriteScene("Forest", 4, true);
    MakeWorld();
    ASSERT_TRUE(world->LoadScene("Forest"));
    EXPECT_EQ(PictureOf("/Cover"), "art/frame0.svg");
    EXPECT_EQ(TextOf("/Cover/Caption"), "caption 0");
    EXPECT_EQ(world->time.timeScale(), 0);
    // The cover is seen in place from the first frame.
    EXPECT_TRUE(world->Find("/Cover")->activeSelf());
    EXPECT_FLOAT_EQ(world->Find("/Cover")->CanvasPosition().y, 0);
}

TEST_F(LoaderTest, EachLoadDrawsAPairedPictureAndCaptionAndStoresItsIndex) {
    WriteScene("Workshop", 4, false);
    WriteScene("Forest", 4, true);
    MakeWorld(7);
    ASSERT_TRUE(world->LoadScene("Workshop"));
    std::set<int> seen;
    // No frame runs inside the loop, so Workshop stays loaded throughout. With even draws, a given
    // one of the four indices would be missed 60 times with a chance of about 3 in 100 million,
    // and the fixed seed makes the result repeatable.
    for (int i = 0; i < 60; ++i) {
        Loader()->LoadNextScene("Forest");  // each newer load replaces the last
        const int drawn = StoredIndex();
        ASSERT_GE(drawn, 0);
        ASSERT_LT(drawn, 4);
        seen.insert(drawn);
        EXPECT_EQ(PictureOf("/LoadPanel"), "art/frame" + std::to_string(drawn % 3) + ".svg");
        EXPECT_EQ(TextOf("/LoadPanel/Caption"), "caption " + std::to_string(drawn));
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FALSE(world->log.Contains("cannot be loaded"));
}

TEST_F(LoaderTest, AListOfOnePictureAlwaysDrawsZero) {
    WriteScene("Workshop", 1, false);
    WriteScene("Forest", 1, true);
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        MakeWorld(seed);
        // Storing 5 first shows that the 0 read below was written by the load and is not left over
        // from the seed before.
        world->prefs().SetInt(kPreviousLoadPanelIndexKey, 5);
        ASSERT_TRUE(world->LoadScene("Workshop"));
        for (int i = 0; i < 10; ++i) {
            Loader()->LoadNextScene("Forest");
            EXPECT_EQ(StoredIndex(), 0);
        }
    }
}

TEST_F(LoaderTest, TheNewSceneOpensUnderTheSamePictureAndCaption) {
    WriteScene("Workshop", 4, false);
    WriteScene("Forest", 4, true);
    MakeWorld(3);
    ASSERT_TRUE(world->LoadScene("Workshop"));
    Loader()->LoadNextScene("Forest");
    // Picture and caption are copied now, because this panel belongs to Workshop and is replaced
    // when the scene switches.
    const std::string picture = PictureOf("/LoadPanel");
    const std::string caption = TextOf("/LoadPanel/Caption");
    // The limit of 200 frames lets a load that never finishes end in the assertion below instead
    // of looping forever.
    for (int i = 0; i < 200 && world->sceneName() != "Forest"; ++i) Frames(1);
    ASSERT_EQ(world->sceneName(), "Forest");
    EXPECT_EQ(PictureOf("/Cover"), picture);
    EXPECT_EQ(TextOf("/Cover/Caption"), caption);
    EXPECT_EQ(world->time.timeScale(), 0);
}

TEST_F(LoaderTest, AnInstantLoadStillHoldsOneSecondAfterNinetyPercent) {
    WriteScene("Workshop", 2, false);
    WriteScene("Forest", 2, true);
    MakeWorld();
    ASSERT_TRUE(world->LoadScene("Workshop"));
    Loader()->LoadNextScene("Forest");
    EXPECT_TRUE(world->Find("/LoadPanel")->activeSelf());
    double reached = -1;  // game time of the frame whose step first saw 90 percent
    // This pointer is good only while Workshop is loaded, which is why the loop leaves as soon as
    // the scene name changes, before it reads the bar again.
    eng::Slider* bar = world->Find("/LoadPanel/Bar")->Get<eng::Slider>();
    while (world->sceneName() == "Workshop" && world->time.time() < 5) {
        Frames(1);
        if (world->sceneName() != "Workshop") break;
        if (reached < 0 && Loader()->isLoading()) reached = world->time.time();
        if (reached >= 0) {
            EXPECT_FLOAT_EQ(bar->value(), 0.9f);  // the bar shows the held progress
            EXPECT_FALSE(world->Find("/LoadPanel/Ready")->activeSelf());
        }
    }
    ASSERT_EQ(world->sceneName(), "Forest");
    ASSERT_GE(reached, 0);
    // The ready text came up in the frame that allowed the switch, one second
    // (to a frame's rounding) after the step that first saw 90 percent.
    const double shown = ShownAt::When();
    // The step that sees the second completed can fall up to one frame early by this measure, so
    // the accepted span runs from about 0.983 to 1.0001 seconds.
    EXPECT_GE(shown - reached, 1.0 - kFrame - 1e-4);
    EXPECT_LE(shown - reached, 1.0 + 1e-4);
    EXPECT_DOUBLE_EQ(world->time.time(), shown);  // and the scene switched at the end of that frame
}

TEST_F(LoaderTest, AnUnknownSceneIsReportedAndThePanelSlidesOutAgain) {
    WriteScene("Workshop", 3, false);
    MakeWorld();
    ASSERT_TRUE(world->LoadScene("Workshop"));
    Loader()->LoadNextScene("NoSuchScene");
    eng::SceneObject* panel = world->Find("/LoadPanel");
    EXPECT_TRUE(panel->activeSelf());
    // The report is there before any frame has run, while the panel is still showing.
    EXPECT_TRUE(world->log.Contains("LoadManager: the scene NoSuchScene cannot be loaded"));
    // The two slides take 60 frames together, which leaves 10 to spare.
    Frames(70);  // half a second in, half a second out
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(world->sceneName(), "Workshop");
    EXPECT_EQ(world->time.timeScale(), 1);
    // The loader stays usable.
    WriteScene("Forest", 3, true);
    // Forest was written after the world was made and after a failed load, so this also shows that
    // scene files are looked up when a load asks for them.
    Loader()->LoadNextScene("Forest");
    for (int i = 0; i < 200 && world->sceneName() != "Forest"; ++i) Frames(1);
    EXPECT_EQ(world->sceneName(), "Forest");
}

TEST_F(LoaderTest, ASceneThatFailsToBuildAlsoGivesThePlayerTheSceneBack) {
    WriteScene("Workshop", 3, false);
    // The file exists and is valid JSON, but no behaviour called Nope is registered. The load
    // therefore fails while building the scene, not while finding it.
    std::ofstream(dir / "assets" / "scenes" / "Broken.json")
        << R"({ "objects": [ { "name": "X", "behaviours": [ { "type": "Nope" } ] } ] })";
    MakeWorld();
    ASSERT_TRUE(world->LoadScene("Workshop"));
    Loader()->LoadNextScene("Broken");
    // The log is read only after these 1.5 seconds, unlike the unknown name above, which is
    // reported at once.
    Frames(90);
    EXPECT_TRUE(world->log.Contains("LoadManager: the scene Broken cannot be loaded"));
    EXPECT_FALSE(world->Find("/LoadPanel")->activeSelf());
    EXPECT_EQ(world->sceneName(), "Workshop");
}

TEST_F(LoaderTest, ASecondLoadTakesOverWithoutTheFirstSlidingThePanelOut) {
    WriteScene("Workshop", 3, false);
    WriteScene("Forest", 3, true);
    WriteScene("Wetland", 3, true);
    MakeWorld();
    ASSERT_TRUE(world->LoadScene("Workshop"));
    Loader()->LoadNextScene("Forest");
    // Two frames let the first load get under way, so the second one interrupts it.
    Frames(2);
    Loader()->LoadNextScene("Wetland");
    // The loop stops on leaving Workshop for any scene, so a switch to Forest by the replaced load
    // would fail the name check below.
    for (int i = 0; i < 200 && world->sceneName() == "Workshop"; ++i) {
        Frames(1);
        // The new scene has a /LoadPanel of its own that starts inactive, so the panel is checked
        // only while Workshop is still up.
        if (world->sceneName() == "Workshop") {
            ASSERT_TRUE(world->Find("/LoadPanel")->activeSelf());
        }
    }
    EXPECT_EQ(world->sceneName(), "Wetland");
    EXPECT_FALSE(world->log.Contains("cannot be loaded"));
}

TEST_F(LoaderTest, TheCoverHoldsTimeUntilOnePressThenSlidesAwayInThatFrame) {
    WriteScene("Forest", 2, true);
    MakeWorld();
    ASSERT_TRUE(world->LoadScene("Forest"));
    eng::SceneObject* cover = world->Find("/Cover");
    PanelAnim* slide = cover->Get<PanelAnim>();
    eng::SceneObject* firefly = world->Find("/Firefly");
    Frames(120);
    EXPECT_EQ(world->time.time(), 0);  // no game time passes: props stay, routines wait
    EXPECT_FLOAT_EQ(firefly->WorldPosition().y, 1);
    EXPECT_TRUE(cover->activeSelf());

    world->input.KeyDown(eng::Key::Space);
    // This one frame must see the press, set time running, start the slide and ask for the effect
    // once.
    Frames(1);
    world->input.KeyUp(eng::Key::Space);
    EXPECT_EQ(world->time.timeScale(), 1);
    EXPECT_TRUE(slide->isOutAnimating);
    EXPECT_EQ(world->log.Count(kPanelOutMissing), 1);

    Frames(10);
    world->input.PointerDown({0, 0});  // a tap before it is gone: the effect again, the slide goes on
    Frames(1);
    world->input.PointerUp({0, 0});
    EXPECT_EQ(world->log.Count(kPanelOutMissing), 2);
    // From the key press to here is 32 frames, just over the half second a slide takes. From the
    // tap it is only 21, so a slide restarted by the tap would still be running and the cover
    // would still be active.
    Frames(20);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_GT(world->time.time(), 0);
    EXPECT_NE(firefly->WorldPosition().y, 1);
}

TEST_F(LoaderTest, AStoredIndexOutsideTheListShowsPictureZero) {
    WriteScene("Forest", 2, true);
    // With two pictures the valid indices are 0 and 1. The cases are the first index past the end,
    // one far past it and one below zero.
    for (int bad : {2, 17, -1}) {
        SCOPED_TRACE(bad);
        // A new world starts with its own log, so the message found below comes from this index
        // and not from the one before.
        MakeWorld();
        world->prefs().SetInt(kPreviousLoadPanelIndexKey, bad);
        ASSERT_TRUE(world->LoadScene("Forest"));
        EXPECT_EQ(PictureOf("/Cover"), "art/frame0.svg");
        EXPECT_EQ(TextOf("/Cover/Caption"), "caption 0");
        EXPECT_TRUE(world->log.Contains("is not among the 2 loading pictures"));
    }
}

TEST_F(LoaderTest, ListsThatDoNotPairUpAreReported) {
    WriteScene("Workshop", 2, false);
    // Drop the last caption.
    std::filesystem::path file = dir / "assets" / "scenes" / "Workshop.json";
    std::ifstream in(file);
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same file is opened again for writing.
    in.close();
    // The search text has to match the separator WriteScene puts between captions. The list
    // "caption 0", "caption 1" becomes "caption 0" alone, while both pictures stay.
    json.replace(json.find(", \"caption 1\""), std::string(", \"caption 1\"").size(), "");
    std::ofstream(file, std::ios::binary) << json;
    MakeWorld();
    ASSERT_TRUE(world->LoadScene("Workshop"));
    EXPECT_TRUE(world->log.Contains("2 loading pictures and 1 captions; they must pair up"));
    // Index 1 has a picture but no caption, and twenty loads give the draw many chances to land on
    // it.
    for (int i = 0; i < 20; ++i) Loader()->LoadNextScene("Workshop");  // never reads past the captions
}

TEST_F(LoaderTest, ALoaderOrCoverWithoutItsReferencesDoesNotLoad) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Each case leaves out every reference and expects the log to name the given field as
    // behaviour and field, which tells a scene's author what to fill in.
    const Case cases[] = {
        {R"({ "objects": [ { "name": "Loader", "behaviours": [ { "type": "LoadManager" } ] } ] })",
         "LoadManager.loadPanel"},
        {R"({ "objects": [ { "name": "Cover", "behaviours": [ { "type": "PreviousLoadPanel" } ] } ] })",
         "PreviousLoadPanel.loadManager"},
    };
    MakeWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Both cases reuse the name Bare, so the file is overwritten for each. The log is shared
        // between them, but the two field names differ, so one case cannot pass on the other's
        // message.
        std::ofstream(dir / "assets" / "scenes" / "Bare.json", std::ios::binary) << c.json;
        EXPECT_FALSE(world->LoadScene("Bare"));
        EXPECT_TRUE(world->log.Contains(c.field)) << LogText();
    }
}

// The game's one loading screen, included by every scene that changes scenes.
TEST_F(LoaderTest, TheSharedLoadingScreenPairsAtLeastFourPicturesWithCaptions) {
    std::ofstream(dir / "assets" / "scenes" / "Shared.json")
        << R"({ "objects": [ { "include": "templates/system/LoadingScreen.json" } ] })";
    // Built without MakeWorld, because this test needs the game's real asset folder behind the
    // scratch one, and the shipped screen has no use for ShownAt.
    world = gametest::MakeLogicWorld(dir / "data", {dir / "assets", JX_ASSET_DIR});
    ASSERT_TRUE(world->LoadScene("Shared")) << LogText();
    LoadManager* loader = world->Find("/LoadingScreen")->Get<LoadManager>();
    ASSERT_GE(loader->loadBackgrounds.size(), 4u);
    ASSERT_EQ(loader->loadBackgrounds.size(), loader->loadBkgDescriptions.size());
    std::set<std::string> files;
    for (size_t i = 0; i < loader->loadBackgrounds.size(); ++i) {
        files.insert(loader->loadBackgrounds[i].file);
        EXPECT_FALSE(loader->loadBkgDescriptions[i].empty()) << i;
    }
    // The set drops repeats, so the sizes agree only if every picture file is different.
    EXPECT_EQ(files.size(), loader->loadBackgrounds.size());  // no picture twice
    eng::SceneObject* cover = world->Find("/LoadingScreen/Cover");
    EXPECT_EQ(cover->tag, "LoadPanel");
    // Nothing has been stored in this fresh data folder, so the shipped cover must show the first
    // picture and its caption.
    EXPECT_EQ(cover->Get<eng::Image>()->picture.file, loader->loadBackgrounds[0].file);
    EXPECT_EQ(TextOf("/LoadingScreen/Cover/CaptionStrip/Caption"), loader->loadBkgDescriptions[0]);
    EXPECT_EQ(world->time.timeScale(), 0);
    // Messages from the two behaviours begin with their names, so the absence of both prefixes
    // means that neither reported a problem with the shipped data.
    EXPECT_FALSE(world->log.Contains("LoadManager:"));
    EXPECT_FALSE(world->log.Contains("PreviousLoadPanel:"));
}

}  // namespace
}  // namespace game
