// Interaction points, the interact relay, the guide line, the message
// indicator and the Luban memory pieces, driven frame by frame in a World of
// their own: which point a press reaches, what a one-shot point does after its
// first close, how a position is measured, what a memory piece point does at
// each stage and with each stored find, and how the picture fade runs.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Camera2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/bamboo_forest/LubanMemoryPieces.h"
#include "game/bamboo_forest/MemoryPieceGet.h"
#include "game/system/GuideManager.h"
#include "game/system/InteractCtrl.h"
#include "game/system/PanelAnim.h"
#include "game/workshop/MsgCtrl.h"
#include "game/workshop/WorkshopGameManager.h"
#include "game/workshop/WorkshopInteract.h"

namespace game {
namespace {

// Frame counts below convert to game time through this step: 40 frames are about 0.67 s, enough
// for a panel's slide, and 90 frames are 1.5 s, the default picture fade.
constexpr float kFrame = 1.0f / 60;

// A fresh data folder per world, so stored keys never leak between tests.
std::filesystem::path FreshDataDir() {
    return jxtest::FreshDataDir("interact_test");
}

// Also used to open a second world on a folder already in use, which is how a later run of the
// game is imitated.
eng::WorldOptions Options(const std::filesystem::path& dir) {
    eng::WorldOptions o;
    o.dataDir = dir;
    o.headless = true;
    return o;
}

// Gives each test a world and a data folder of its own. Behaviours are driven only by the frames a
// test asks for, so a change to input, position or stored keys has no per-frame effect until
// Frames runs.
class InteractWorld : public ::testing::Test {
  protected:
    InteractWorld() : dir(FreshDataDir()), world(Options(dir)) {}
    ~InteractWorld() override { std::filesystem::remove_all(dir); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    eng::PrefsStore& prefs() { return world.prefs(); }

    // Must stay declared before the world: members are initialised in declaration order, and the
    // world's options are built from this path.
    std::filesystem::path dir;
    eng::World world;
};

// --- Interaction points -------------------------------------------------

// A player and points along x, each with a prompt, a button and a sliding
// panel of its own, and the scene's relay.
class PointTest : public InteractWorld {
  protected:
    // The relay exists before any point does. The player carries no tag, so a point knows it only
    // through the reference AddPoint sets, until a test tags it.
    PointTest() {
        relay = world.CreateObject("InteractCtrl")->Add<InteractCtrl>();
        player = world.CreateObject("Player");
    }

    // Plain pointers into the world, which owns the objects; they must not be used once their
    // object is destroyed.
    struct Point {
        eng::SceneObject* obj;
        WorkshopInteract* interact;
        eng::SceneObject *prompt, *button, *panel;
    };
    // Builds one complete point at x. The panel is a root object rather than a child of the point,
    // and a null guide leaves the point without a guide line to hide.
    Point AddPoint(const std::string& name, float x, eng::SceneObject* guide = nullptr) {
        Point p;
        p.obj = world.CreateObject(name);
        p.obj->SetActive(false);  // references first, creation after, as at scene load
        p.obj->localPosition = {x, 0, 0};
        p.prompt = world.CreateObject("Prompt", p.obj);
        p.button = world.CreateObject("InteractBtn", p.obj);
        p.panel = world.CreateObject(name + "Panel");
        // Has to be on the panel before the point is switched on, because the point looks up the
        // panel's animation during its creation.
        p.panel->Add<PanelAnim>();
        p.interact = p.obj->Add<WorkshopInteract>();
        p.interact->promptText.Set(p.prompt);
        p.interact->interactBtn.Set(p.button);
        p.interact->panelUI.Set(p.panel);
        p.interact->player.Set(player);
        p.interact->guideText.Set(guide);
        // Shorter than the class default of 2, so a point at x = 5 reaches from 3.5 to 6.5 along
        // the axis.
        p.interact->interactDistance = 1.5f;
        p.interact->interactionKey.key = eng::Key::E;
        p.obj->SetActive(true);
        return p;
    }
    // Puts the player on the x axis, with y back at 0, and runs one frame so that the points
    // measure the new distance before the test looks at them.
    void MoveTo(float x) {
        player->localPosition = {x, 0, 0};
        Frames(1);
    }
    // The key is held for one frame and released for another; without the frame after the release,
    // a following call could not count as a new press. A press therefore costs two frames of any
    // slide or fade.
    void PressKey() {
        world.input.KeyDown(eng::Key::E);
        Frames(1);
        world.input.KeyUp(eng::Key::E);
        Frames(1);
    }
    // Calling the relay only raises its flag. The frame that follows gives a point in range the
    // chance to take the press and clear it.
    void PressButton() {
        relay->Interact();
        Frames(1);
    }
    // Both conditions matter, because a closing panel clears panelIsDown at once while the object
    // itself is switched off only when its slide out has ended.
    static bool Open(const Point& p) { return p.panel->activeSelf() && p.interact->panelIsDown; }

    InteractCtrl* relay;
    eng::SceneObject* player;
};

// The objects are created active, so it is the point's own creation that hides them. AddPoint
// never sets panelAnim either; the point finds it on its panel.
TEST_F(PointTest, CreationHidesPromptButtonAndPanel) {
    Point p = AddPoint("Bench", 5);
    EXPECT_FALSE(p.prompt->activeSelf());
    EXPECT_FALSE(p.button->activeSelf());
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_EQ(p.interact->panelAnim.Get(), p.panel->Get<PanelAnim>());
}

// The player at 3.4 is 1.6 away and out of range, at 3.5 exactly 1.5 away and in. The values 5,
// 3.5 and 1.5 are exact in binary, so the edge case does not hang on rounding.
TEST_F(PointTest, RangeIsInclusiveAndMeasuredOnXAndYOnly) {
    Point p = AddPoint("Bench", 5);
    p.obj->localPosition.z = 40;  // depth never counts
    MoveTo(3.4f);
    EXPECT_FALSE(p.prompt->activeSelf());
    MoveTo(3.5f);  // exactly 1.5 away
    EXPECT_TRUE(p.prompt->activeSelf());
    EXPECT_TRUE(p.button->activeSelf());
    // Set directly because MoveTo keeps y at 0. Now x matches and the 1.6 of height alone puts the
    // player out of range.
    player->localPosition = {5, 1.6f, 0};
    Frames(1);
    EXPECT_FALSE(p.prompt->activeSelf());
    EXPECT_FALSE(p.button->activeSelf());
}

// Opens by key, closes by key and opens again by button: both kinds of press work on the same open
// or closed state. The cleared relay flag at the end shows that the point took the button press.
TEST_F(PointTest, PressesAlternateOpenAndClose) {
    Point p = AddPoint("Bench", 5);
    MoveTo(5);
    PressKey();
    EXPECT_TRUE(Open(p));
    Frames(40);  // let the slide in finish; presses during a slide are the panel's to drop
    PressKey();
    EXPECT_FALSE(p.interact->panelIsDown);
    Frames(40);
    EXPECT_FALSE(p.panel->activeSelf());
    PressButton();
    EXPECT_TRUE(Open(p));
    EXPECT_FALSE(relay->interact);
}

// The player is 5 away against a reach of 1.5. Unlike a button press, which the relay keeps, a key
// press is judged by the point in the frame it happens.
TEST_F(PointTest, AKeyPressOutOfRangeDoesNothing) {
    Point p = AddPoint("Bench", 5);
    MoveTo(0);
    PressKey();
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_FALSE(p.interact->panelIsDown);
}

// At 5.2 the player is 0.2 from the first point and 0.3 from the second, so both are in range. The
// first point to take the button press clears the shared flag, which leaves nothing for the
// second. The key has no such flag, so each point answers it according to its own state.
TEST_F(PointTest, TheKeyReachesEveryPointInRangeTheButtonOnlyTheFirst) {
    Point a = AddPoint("Bench", 5);
    Point b = AddPoint("Shelf", 5.5f);
    MoveTo(5.2f);
    PressButton();
    EXPECT_TRUE(Open(a));
    EXPECT_FALSE(b.panel->activeSelf());
    EXPECT_FALSE(relay->interact);
    Frames(40);
    PressKey();  // closes a, opens b
    EXPECT_FALSE(a.interact->panelIsDown);
    EXPECT_TRUE(Open(b));
}

TEST_F(PointTest, AButtonPressWithNoPointInRangeWaitsForOne) {
    // The relay only knows that its button was pressed; the press stays until a
    // point in range takes it (the button is only shown in range in a real scene).
    Point p = AddPoint("Bench", 5);
    MoveTo(0);
    PressButton();
    EXPECT_TRUE(relay->interact);
    // The single frame inside MoveTo is enough for the point to come into range, take the waiting
    // press and clear it.
    MoveTo(5);
    EXPECT_TRUE(Open(p));
    EXPECT_FALSE(relay->interact);
}

// Leaving the range closes the panel as a press would and resets panelIsDown, so the first press
// after coming back opens it. An ordinary point stays enabled through this, unlike the one-shot
// points below.
TEST_F(PointTest, WalkingAwayHidesPromptAndClosesAnOpenPanel) {
    Point p = AddPoint("Bench", 5);
    MoveTo(5);
    PressKey();
    Frames(40);
    MoveTo(0);
    EXPECT_FALSE(p.prompt->activeSelf());
    EXPECT_FALSE(p.button->activeSelf());
    EXPECT_FALSE(p.interact->panelIsDown);
    Frames(40);
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_TRUE(p.interact->enabled());
    MoveTo(5);
    PressKey();
    EXPECT_TRUE(Open(p));
}

// A close button slides the panel out without going through the point, which would still count the
// panel as open. CancelDownState clears that record, so the next press opens the panel instead of
// being spent on a close.
TEST_F(PointTest, CancelDownStateMakesTheNextPressOpen) {
    Point p = AddPoint("Bench", 5);
    MoveTo(5);
    PressKey();
    Frames(40);
    p.panel->Get<PanelAnim>()->PlayOutAnim();  // a close button on the panel
    p.interact->CancelDownState();
    Frames(40);
    ASSERT_FALSE(p.panel->activeSelf());
    PressKey();
    EXPECT_TRUE(Open(p));
}

// The second press closes the panel and the third opens it again. Hiding the line is part of every
// opening, not something done once, so a line shown in between is hidden again.
TEST_F(PointTest, TheGuideLineIsHiddenWheneverThePointOpens) {
    eng::SceneObject* guide = world.CreateObject("GuideLine");
    AddPoint("Bench", 5, guide);
    MoveTo(5);
    PressKey();
    EXPECT_FALSE(guide->activeSelf());
    Frames(40);
    PressKey();
    Frames(40);
    guide->SetActive(true);  // shown again by the story
    PressKey();
    EXPECT_FALSE(guide->activeSelf());
}

// The name check is static and needs no world. It matches the whole name: a neighbouring number or
// a "(Clone)" suffix makes an ordinary, reusable point, so renaming these objects in a scene
// changes how they behave.
TEST(WorkshopInteractNames, OnlyTheTwoPiecePointsServeOnce) {
    struct Case {
        const char* name;
        bool oneShot;
    };
    const Case cases[] = {{"oldTree_0", true},
                          {"WoodChips", true},
                          {"oldTree_1", false},
                          {"WoodChips(Clone)", false},
                          {"Bench", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkshopInteract::IsOneShotName(c.name), c.oneShot);
    }
}

// Opening does not use the point up; closing does. The point is disabled while its panel is still
// sliding out, and the panel finishes that slide without it. After that, neither key nor button
// opens anything, although the player has not moved.
TEST_F(PointTest, AOneShotPointSwitchesOffAtItsFirstClose) {
    Point p = AddPoint("oldTree_0", 5);
    MoveTo(5);
    PressKey();
    Frames(40);
    PressKey();
    EXPECT_FALSE(p.interact->enabled());
    EXPECT_FALSE(p.prompt->activeSelf());
    EXPECT_FALSE(p.button->activeSelf());
    Frames(40);
    PressKey();
    PressButton();
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_FALSE(p.prompt->activeSelf());
}

// Closing by distance counts as the first close too. Coming back shows no prompt, since a disabled
// point no longer measures the player.
TEST_F(PointTest, AOneShotPointClosedByWalkingAwayIsSpentToo) {
    Point p = AddPoint("WoodChips", 5);
    MoveTo(5);
    PressKey();
    Frames(40);
    MoveTo(0);
    EXPECT_FALSE(p.interact->enabled());
    MoveTo(5);
    EXPECT_FALSE(p.prompt->activeSelf());
}

// The destroyed relay is gone after one frame and the shared slot reads null, which a point has to
// tolerate. The fixture's relay pointer is dead from here on, so this test must not call
// PressButton.
TEST_F(PointTest, WithoutARelayOnlyTheKeyWorks) {
    world.Destroy(&relay->object());
    Frames(1);
    ASSERT_EQ(InteractCtrl::instance.Get(), nullptr);
    Point p = AddPoint("Bench", 5);
    MoveTo(5);
    PressKey();
    EXPECT_TRUE(Open(p));
}

// The reference is cleared and the tag given after the point was created, so the search by tag has
// to happen while the point runs, not just at its creation.
TEST_F(PointTest, AnUnsetPlayerFallsBackToTheObjectTaggedPlayer) {
    Point p = AddPoint("Bench", 5);
    p.interact->player.Set(nullptr);
    player->tag = "Player";
    MoveTo(5);
    EXPECT_TRUE(p.prompt->activeSelf());
    MoveTo(0);
    EXPECT_FALSE(p.prompt->activeSelf());
}

// A relay claims the slot when it is created, and only if the slot is free. The second one keeps
// its presses to itself and is not promoted when the first is destroyed; the slot stays empty
// until a third is created.
TEST_F(InteractWorld, TheFirstLiveRelayKeepsTheSlot) {
    auto* first = world.CreateObject("A")->Add<InteractCtrl>();
    auto* second = world.CreateObject("B")->Add<InteractCtrl>();
    EXPECT_EQ(InteractCtrl::instance.Get(), first);
    second->Interact();
    EXPECT_FALSE(first->interact);
    world.Destroy(&first->object());
    Frames(1);
    EXPECT_EQ(InteractCtrl::instance.Get(), nullptr);  // the second never registered
    auto* third = world.CreateObject("C")->Add<InteractCtrl>();
    EXPECT_EQ(InteractCtrl::instance.Get(), third);
}

// --- Positions ------------------------------------------------------------

TEST_F(InteractWorld, InterfacePointsArePlacedInTheWorldThroughTheCamera) {
    // Having a rect is what makes this an interface object, placed by its anchored position. At
    // 100 units per world unit, (-400, 270) becomes (-4, 2.7). The tree has no rect and is
    // measured by its own position.
    eng::SceneObject* ui = world.CreateObject("Bench");
    ui->rect = eng::RectPlacement{};
    ui->rect->anchoredPosition = {-400, 270};
    eng::SceneObject* field = world.CreateObject("Tree");
    field->localPosition = {3, -2, 7};

    // No camera: the camera's default scale, 100 canvas units per world unit.
    EXPECT_NEAR(WorkshopInteract::FieldPosition(*ui).x, -4, 1e-4);
    EXPECT_NEAR(WorkshopInteract::FieldPosition(*ui).y, 2.7, 1e-4);

    // The camera's place is added to the scaled offset: 10 - 400/200 = 8 and 1 + 270/200 = 2.35.
    // The tree's position is the same with or without a camera.
    eng::SceneObject* camObj = world.CreateObject("Camera");
    camObj->localPosition = {10, 1, 0};
    camObj->Add<eng::Camera2D>()->size = 2.7f;  // 200 canvas units per world unit
    EXPECT_NEAR(WorkshopInteract::FieldPosition(*ui).x, 8, 1e-4);
    EXPECT_NEAR(WorkshopInteract::FieldPosition(*ui).y, 2.35, 1e-4);
    EXPECT_NEAR(WorkshopInteract::FieldPosition(*field).x, 3, 1e-6);
    EXPECT_NEAR(WorkshopInteract::FieldPosition(*field).y, -2, 1e-6);
}

// --- Key names in scene data ----------------------------------------------

TEST_F(InteractWorld, TheInteractionKeyIsReadByName) {
    // Scene data names its behaviours by type, so the type has to be registered before BuildScene
    // can create one.
    world.registry.Register<WorkshopInteract>("WorkshopInteract");
    // A null error means the scene has to load and give this key; otherwise the load has to fail
    // with a message containing the fragment.
    struct Case {
        nlohmann::json value;
        eng::Key key;       // when it loads
        const char* error;  // a fragment of the message otherwise
    };
    // Names are matched with their case, so "e" is refused where "E" loads. An empty name is an
    // unknown key rather than an unset one, and a number fails for its type.
    const Case cases[] = {
        {"E", eng::Key::E, nullptr},
        {"Space", eng::Key::Space, nullptr},
        {"e", eng::Key::None, "unknown key \"e\""},
        {"", eng::Key::None, "unknown key"},
        {69, eng::Key::None, "expected a key name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // The JSON library turns a braced list of string-keyed pairs into an object and other
        // lists into arrays. The extra brace levels therefore matter: they make "objects" and
        // "behaviours" arrays with one entry each.
        nlohmann::json scene = {
            {"objects",
             {{{"name", "Point"},
               {"behaviours", {{{"type", "WorkshopInteract"}, {"interactionKey", c.value}}}}}}}};
        std::vector<std::unique_ptr<eng::SceneObject>> roots;
        std::vector<std::string> errors;
        world.log.SetEcho(false);
        // The built objects belong to the roots vector, not to the world, so each row's objects
        // are released at the end of its turn. Problems are reported through the errors list and a
        // false result.
        bool ok = world.BuildScene("KeyScene", scene, roots, errors);
        if (!c.error) {
            ASSERT_TRUE(ok);
            ASSERT_EQ(roots.size(), 1u);
            EXPECT_EQ(roots[0]->Get<WorkshopInteract>()->interactionKey.key, c.key);
        } else {
            EXPECT_FALSE(ok);
            // The messages are joined so that the field name and the reason may stand in any of
            // them, and so that a failure prints them all.
            std::string all;
            for (const auto& e : errors) all += e + "\n";
            EXPECT_NE(all.find("interactionKey"), std::string::npos) << all;
            EXPECT_NE(all.find(c.error), std::string::npos) << all;
        }
    }
}

// Made straight from the registry, without an object or scene data, so the values seen are the
// class's own defaults. The cast holds because the name was registered for this very type.
TEST_F(InteractWorld, AnUnsetKeyDefaultsToE) {
    world.registry.Register<WorkshopInteract>("WorkshopInteract");
    auto b = world.registry.Create("WorkshopInteract");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<WorkshopInteract*>(b.get())->interactionKey.key, eng::Key::E);
    EXPECT_FLOAT_EQ(static_cast<WorkshopInteract*>(b.get())->interactDistance, 2.0f);
}

// --- Guide line and message indicator -----------------------------------

TEST_F(InteractWorld, TheBambooForestHintShowsOnceForGood) {
    eng::SceneObject* line = world.CreateObject("GuideLine");
    eng::Text* label = line->Add<eng::Text>();
    auto* guide = line->Add<GuideManager>();
    guide->guideText.Set(label);
    // Switched off so that the call has to show the line itself. The manager sits on the object it
    // shows, so it must work while that object is inactive.
    line->SetActive(false);

    guide->ShowToBambooForestText();
    EXPECT_TRUE(line->activeSelf());
    EXPECT_EQ(label->text(), "去竹林收集材料吧");
    EXPECT_EQ(prefs().GetInt("showedToBamBooForestText"), 1);

    // A different text and a hidden line make a second showing visible: if the stored 1 were
    // ignored, both would change.
    guide->SetGuideText("去工作台看看如何制作鱼灯吧");
    line->SetActive(false);
    guide->ShowToBambooForestText();
    EXPECT_FALSE(line->activeSelf());
    EXPECT_EQ(label->text(), "去工作台看看如何制作鱼灯吧");
}

// The second world reads the folder while the first is still open and with no save call in
// between, so the test relies on SetInt having reached the disk by then.
TEST_F(InteractWorld, TheHintIsSkippedWhenAnEarlierRunShowedIt) {
    prefs().SetInt("showedToBamBooForestText", 1);
    {
        // A new store on the same folder, as the next run of the game reads it.
        eng::World next(Options(dir));
        // The line starts hidden with an older text, so both checks afterwards show that the call
        // left everything as it was.
        eng::SceneObject* line = next.CreateObject("GuideLine");
        eng::Text* label = line->Add<eng::Text>();
        label->SetText("旧的");
        auto* guide = line->Add<GuideManager>();
        guide->guideText.Set(label);
        line->SetActive(false);
        guide->ShowToBambooForestText();
        EXPECT_FALSE(line->activeSelf());
        EXPECT_EQ(label->text(), "旧的");
    }
    // Anything but 1 counts as not shown.
    prefs().SetInt("showedToBamBooForestText", 2);
    eng::SceneObject* line = world.CreateObject("GuideLine");
    eng::Text* label = line->Add<eng::Text>();
    auto* guide = line->Add<GuideManager>();
    guide->guideText.Set(label);
    // With 2 stored the hint appears, and showing it replaces the 2 with a proper 1.
    guide->ShowToBambooForestText();
    EXPECT_EQ(label->text(), "去竹林收集材料吧");
    EXPECT_EQ(prefs().GetInt("showedToBamBooForestText"), 1);
}

// The tip and the door button are opposites, driven by the hub's haveMsg: the tip shows while
// nobody waits, the button while somebody does. A missing hub counts as nobody.
TEST_F(InteractWorld, TheMessagePanelFollowsTheHubEveryFrame) {
    eng::SceneObject* panel = world.CreateObject("MessagePanel");
    eng::SceneObject* tip = world.CreateObject("MsgTipTxt", panel);
    eng::SceneObject* door = world.CreateObject("OutdoorMsgBtn", panel);
    auto* msg = panel->Add<MsgCtrl>();
    msg->msgTipTxt.Set(tip);
    msg->outdoorMsgBtn.Set(door);

    // No hub in the scene: nobody waits.
    Frames(1);
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_FALSE(door->activeSelf());

    prefs().SetInt("gameStageInt", 1);  // past the prologue, so the hub leaves haveMsg alone
    // The hub arrives after the panel has already run a frame. The panel must look it up as it
    // goes instead of keeping what it found at creation.
    auto* hub = world.CreateObject("Hub")->Add<WorkshopGameManager>();
    ASSERT_EQ(WorkshopGameManager::instance.Get(), hub);
    hub->haveMsg = true;
    Frames(1);
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_TRUE(door->activeSelf());
    door->SetActive(false);  // hidden by anything else: back the next frame
    Frames(1);
    EXPECT_TRUE(door->activeSelf());
    hub->haveMsg = false;
    Frames(1);
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_FALSE(door->activeSelf());
}

// --- Memory pieces --------------------------------------------------------

// The memory panel's three pictures and a piece point beside its interaction point.
class MemoryTest : public InteractWorld {
  protected:
    // The first picture starts white and the other two black, so a change in pictures 2 and 3
    // shows what start-up or a fade did. The panel needs its PanelAnim before any point refers to
    // it.
    MemoryTest() {
        panel = world.CreateObject("LubanMemoryPanel");
        panel->Add<PanelAnim>();
        for (int i = 0; i < 3; ++i) {
            pics[i] = world.CreateObject("Piece" + std::to_string(i + 1), panel)->Add<eng::Image>();
            pics[i]->color = i == 0 ? eng::Color{1, 1, 1, 1} : eng::Color{0, 0, 0, 1};
        }
    }
    // Builds the point as the scene would, with the stored keys as they are now.
    MemoryPieceGet* AddPoint(const std::string& name, int index) {
        // Each call replaces the fixture's point and interact, so an earlier point that is still
        // in the world can no longer be reached through them.
        point = world.CreateObject(name);
        point->SetActive(false);  // references first, creation after, as at scene load
        interact = point->Add<WorkshopInteract>();
        // No prompt, button or player is set here. A test that wants to press keys has to set the
        // player itself.
        interact->panelUI.Set(panel);
        auto* piece = point->Add<MemoryPieceGet>();
        // Piece numbers start at 1 and the array at 0. The range check keeps numbers such as 4
        // from reading past the array and leaves such a point without a picture.
        piece->piece.Set(index >= 1 && index <= 3 ? pics[index - 1] : nullptr);
        piece->memoryPanel.Set(panel);
        piece->pieceIndex = index;
        piece->piece2.Set(pics[1]);
        piece->piece3.Set(pics[2]);
        // Start-up runs here and reads the stored stage and finds, so a test must write its keys
        // before calling AddPoint. Start-up may also switch the point straight off again when the
        // stage is not the right one.
        point->SetActive(true);
        return piece;
    }
    // Reads red alone, which is enough while the three channels move together.
    static float Grey(const eng::Image* img) { return img->color.r; }

    eng::SceneObject* panel;
    eng::Image* pics[3];
    eng::SceneObject* point = nullptr;
    WorkshopInteract* interact = nullptr;
};

// Three rules show in the table. A point is visible only at the luBan stage. A stored find of its
// own piece switches its interaction off and whitens its picture, even where the point is hidden.
// The other piece's find changes nothing: with piece 2 found, point 3 stays usable and leaves
// picture 2 black.
TEST_F(MemoryTest, StartUpByStageAndStoredFinds) {
    struct Case {
        const char* what;
        int stage;  // -1: the key is absent
        int second, third, index;
        bool pointShown, interactOn;
        bool piece2White, piece3White;
    };
    const Case cases[] = {
        {"new game, stage absent", -1, 0, 0, 2, false, true, false, false},
        {"fish lamp stage", 1, 0, 0, 2, false, true, false, false},
        {"luBan, nothing found", 2, 0, 0, 2, true, true, false, false},
        {"luBan, piece 2 found, point 2", 2, 1, 0, 2, true, false, true, false},
        {"luBan, piece 2 found, point 3", 2, 1, 0, 3, true, true, false, false},
        {"luBan, piece 3 found, point 3", 2, 0, 1, 3, true, false, false, true},
        {"luBan, both found, point 2", 2, 1, 1, 2, true, false, true, false},
        {"aiCao, piece 2 found: hidden and still white", 3, 1, 0, 2, false, false, true, false},
        {"flag other than 1 counts as not found", 2, 2, 0, 2, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store and the pictures outlast each row's point. Without clearing the keys, the row
        // with an absent stage would read an earlier one, and without the black reset below, a
        // white picture would carry over.
        prefs().DeleteAll();
        if (c.stage >= 0) prefs().SetInt("gameStageInt", c.stage);
        prefs().SetInt("luBanMemSecondPiece", c.second);
        prefs().SetInt("luBanMemThirdPiece", c.third);
        pics[1]->color = pics[2]->color = eng::Color{0, 0, 0, 1};
        AddPoint("oldTree_0", c.index);
        EXPECT_EQ(point->activeSelf(), c.pointShown);
        EXPECT_EQ(interact->enabled(), c.interactOn);
        EXPECT_EQ(pics[1]->color == (eng::Color{1, 1, 1, 1}), c.piece2White);
        EXPECT_EQ(pics[2]->color == (eng::Color{1, 1, 1, 1}), c.piece3White);
        EXPECT_EQ(prefs().HasKey("luBanMemPieces"), false);  // start-up writes nothing
        // The frame lets the destruction take effect before the next row builds a point with the
        // same name.
        world.Destroy(point);
        Frames(1);
    }
}

// Each row starts from a stored count of 1. Pieces 2 and 3 raise it to 2 and write their own key,
// while 1 and 4 leave the count and both keys alone.
TEST_F(MemoryTest, GetPieceRecordsItsPieceAndCountsUp) {
    struct Case {
        int index;
        const char* key;  // null: nothing recorded
        int countAfter;
    };
    const Case cases[] = {
        {2, "luBanMemSecondPiece", 2}, {3, "luBanMemThirdPiece", 2}, {1, nullptr, 1}, {4, nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        prefs().DeleteAll();
        prefs().SetInt("gameStageInt", 2);
        prefs().SetInt("luBanMemPieces", 1);
        AddPoint("WoodChips", c.index)->GetPiece();
        EXPECT_EQ(prefs().GetInt("luBanMemPieces"), c.countAfter);
        // Both keys are checked in every row, so a find recorded under the other piece's key would
        // be caught.
        EXPECT_EQ(prefs().HasKey("luBanMemSecondPiece"),
                  c.key && std::string(c.key) == "luBanMemSecondPiece");
        EXPECT_EQ(prefs().HasKey("luBanMemThirdPiece"), c.key && std::string(c.key) == "luBanMemThirdPiece");
        world.Destroy(point);
        Frames(1);
    }
}

// Each find adds one to the count in the store at that moment, which lets two separate points
// bring it from 1 through 2 to 3.
TEST_F(MemoryTest, BothPiecesBringTheCountFromOneToThree) {
    prefs().SetInt("gameStageInt", 2);
    prefs().SetInt("luBanMemPieces", 1);
    AddPoint("oldTree_0", 2)->GetPiece();
    EXPECT_EQ(prefs().GetInt("luBanMemPieces"), 2);
    AddPoint("WoodChips", 3)->GetPiece();
    EXPECT_EQ(prefs().GetInt("luBanMemPieces"), 3);
    EXPECT_EQ(prefs().GetInt("luBanMemSecondPiece"), 1);
    EXPECT_EQ(prefs().GetInt("luBanMemThirdPiece"), 1);
}

// Goes through the real press instead of calling GetPiece, so it covers the link from the
// interaction point to the piece beside it. The name oldTree_0 makes the point one-shot, which
// keeps later presses from raising the count past 2.
TEST_F(MemoryTest, OpeningThePointCollectsThePieceOnce) {
    prefs().SetInt("gameStageInt", 2);
    prefs().SetInt("luBanMemPieces", 1);
    AddPoint("oldTree_0", 2);
    eng::SceneObject* player = world.CreateObject("Player");
    // Same place as the point, so the distance is 0 and the player is in range from the first
    // frame.
    player->localPosition = point->localPosition;
    interact->player.Set(player);
    for (int i = 0; i < 4; ++i) {  // open, close (spent), then two presses that do nothing
        world.input.KeyDown(eng::Key::E);
        Frames(1);
        world.input.KeyUp(eng::Key::E);
        Frames(40);
    }
    EXPECT_EQ(prefs().GetInt("luBanMemPieces"), 2);
    EXPECT_FALSE(interact->enabled());
}

// The default 1.5 s is 90 frames. The picture turns black within the call, before any frame runs,
// then brightens evenly: after 89 frames it is near 89/90, about 0.99, and still short of white.
TEST_F(MemoryTest, TheFadeGoesFromBlackToWhiteInItsDuration) {
    prefs().SetInt("gameStageInt", 2);
    MemoryPieceGet* piece = AddPoint("oldTree_0", 2);
    EXPECT_FLOAT_EQ(piece->duration, 1.5f);
    piece->GetPiece();
    EXPECT_EQ(pics[1]->color, (eng::Color{0, 0, 0, 1}));
    EXPECT_TRUE(piece->fadeCoroutine.Running());
    float last = 0;
    for (int i = 0; i < 89; ++i) {
        Frames(1);
        float g = Grey(pics[1]);
        ASSERT_GE(g, last);
        ASSERT_LT(g, 1.0f) << "frame " << i;
        EXPECT_EQ(pics[1]->color.g, g);
        EXPECT_EQ(pics[1]->color.a, 1.0f);
        last = g;
    }
    EXPECT_NEAR(Grey(pics[1]), 89.0f / 90, 0.01f);
    // One frame more than the 90 needed leaves room for rounding in the summed steps. The end
    // value is compared exactly, so the fade has to finish on full white and not just close to it.
    Frames(2);
    EXPECT_EQ(pics[1]->color, (eng::Color{1, 1, 1, 1}));
    EXPECT_FALSE(piece->fadeCoroutine.Running());
}

// After 45 frames, 0.75 s, the fade is half done. The 120 paused frames would be 2 s, longer than
// a whole fade, so counting real time would show. The last 50 frames cover the 45 that remain.
TEST_F(MemoryTest, TheFadeCountsGameTimeSoAPausedGameHoldsIt) {
    prefs().SetInt("gameStageInt", 2);
    MemoryPieceGet* piece = AddPoint("oldTree_0", 2);
    piece->GetPiece();
    Frames(45);
    float half = Grey(pics[1]);
    EXPECT_NEAR(half, 0.5f, 0.02f);
    world.time.SetTimeScale(0);
    Frames(120);
    EXPECT_FLOAT_EQ(Grey(pics[1]), half);
    world.time.SetTimeScale(1);
    Frames(50);
    EXPECT_EQ(pics[1]->color, (eng::Color{1, 1, 1, 1}));
}

// A component runs one fade at a time, and starting another stops the first wherever it stands.
// Picture 1 stays at about 60/90, or 0.67, while picture 2 starts from black and reaches the same
// grey 60 frames later.
TEST_F(MemoryTest, ASecondFadeRestartsFromBlack) {
    prefs().SetInt("gameStageInt", 2);
    MemoryPieceGet* piece = AddPoint("oldTree_0", 2);
    piece->FadeToWhite(pics[1]);
    Frames(60);
    ASSERT_GT(Grey(pics[1]), 0.6f);
    piece->FadeToWhite(pics[2]);
    EXPECT_EQ(pics[2]->color, (eng::Color{0, 0, 0, 1}));
    float stopped = Grey(pics[1]);
    Frames(60);
    EXPECT_FLOAT_EQ(Grey(pics[1]), stopped);  // the first fade was stopped, not finished
    EXPECT_NEAR(Grey(pics[2]), 60.0f / 90, 0.02f);
    // Brings the second fade to 100 frames, past its 90.
    Frames(40);
    EXPECT_EQ(pics[2]->color, (eng::Color{1, 1, 1, 1}));
}

// No frame runs between the call and the checks, so the white has to be set within the call
// itself, without leaving a coroutine behind.
TEST_F(MemoryTest, AZeroDurationShowsThePictureAtOnce) {
    prefs().SetInt("gameStageInt", 2);
    MemoryPieceGet* piece = AddPoint("oldTree_0", 2);
    piece->duration = 0;
    piece->GetPiece();
    EXPECT_EQ(pics[1]->color, (eng::Color{1, 1, 1, 1}));
    EXPECT_FALSE(piece->fadeCoroutine.Running());
}

// The point outlives its picture here, so the fade has to notice on a later frame that its target
// is gone and end without touching it.
TEST_F(MemoryTest, APictureDestroyedMidFadeEndsItQuietly) {
    prefs().SetInt("gameStageInt", 2);
    MemoryPieceGet* piece = AddPoint("oldTree_0", 2);
    piece->GetPiece();
    Frames(10);
    world.Destroy(&pics[1]->object());
    Frames(100);
    EXPECT_FALSE(piece->fadeCoroutine.Running());
}

// The panel has a fade of its own that follows the same rule of one at a time. Picture 1 turns
// black, gets 30 of its 90 frames and stops at about 0.33, which is why it is still below 0.5 at
// the end.
TEST_F(MemoryTest, ThePanelFadesItsOwnPicturesByNumber) {
    auto* memory = panel->Add<LubanMemoryPieces>();
    memory->piece1.Set(pics[0]);
    memory->piece2.Set(pics[1]);
    memory->piece3.Set(pics[2]);
    // The panel is already active, so adding the component runs its creation at once, and it finds
    // the PanelAnim on its own object without being given it.
    EXPECT_EQ(memory->memoryPanelAnim.Get(), panel->Get<PanelAnim>());
    memory->FadeToWhitePiece(1);
    EXPECT_EQ(pics[0]->color, (eng::Color{0, 0, 0, 1}));
    Frames(30);
    memory->FadeToWhitePiece(3);  // restarts on another picture
    EXPECT_EQ(pics[2]->color, (eng::Color{0, 0, 0, 1}));
    Frames(100);
    EXPECT_EQ(pics[2]->color, (eng::Color{1, 1, 1, 1}));
    EXPECT_LT(Grey(pics[0]), 0.5f);
    for (int n : {0, 4, -1}) memory->FadeToWhitePiece(n);  // no such piece: nothing starts
    EXPECT_FALSE(memory->fadeCoroutine.Running());
}

}  // namespace
}  // namespace game
